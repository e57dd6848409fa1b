#pragma once

#include <ctime>

#include "tests/support/scoped_environment.h"

namespace testsupport {

// The process's time zone for the life of the object: a test that expects a local day from a
// fixed moment names the zone, so it passes on a machine set to any other.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : environment_("TZ", zone) { ::tzset(); }

 private:
  // Destroyed after the environment is put back, so the zone read last is the old one.
  struct ZoneReread {
    ZoneReread() = default;
    ZoneReread(const ZoneReread&) = delete;
    ZoneReread& operator=(const ZoneReread&) = delete;
    ~ZoneReread() { ::tzset(); }
  };
  ZoneReread reread_;
  ScopedEnvironment environment_;
};

}  // namespace testsupport
