#pragma once

#include <optional>
#include <string>

#include "tests/support/scoped_environment.h"

namespace testsupport {

// While alive, curl sends every request through the server at that origin, as the proxy
// that the environment names, in this process and in children started meanwhile: the
// server sees whatever is sent, whatever its host.
class ThroughProxy {
 public:
  explicit ThroughProxy(const std::string& origin)
      : environment_({{"http_proxy", origin},
                      {"https_proxy", origin},
                      {"all_proxy", std::nullopt},
                      {"ALL_PROXY", std::nullopt},
                      {"no_proxy", std::nullopt},
                      {"NO_PROXY", std::nullopt}}) {}

 private:
  ScopedEnvironment environment_;
};

}  // namespace testsupport
