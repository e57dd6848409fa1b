/*
 * Reads the system clock unless an override has stored fixed ticks in one atomic; both readings of
 * the current time go through wallNow, so they follow the same pin.
 */
#include "platform/base/wall_clock.h"

#include <atomic>
#include <ctime>

namespace base {

namespace {

// Ticks of the pinned time, or kUnpinned.
constexpr std::int64_t kUnpinned = INT64_MIN;
std::atomic<std::int64_t> pinnedTicks{kUnpinned};

}  // namespace

WallTime wallNow() {
  const std::int64_t ticks = pinnedTicks.load();
  if (ticks == kUnpinned) return std::chrono::system_clock::now();
  return WallTime(WallTime::duration(ticks));
}

std::int64_t wallSecondsSince1970() {
  // The cast truncates towards zero: 1.9 s gives 1, and -1.5 s gives -1.
  return std::chrono::duration_cast<std::chrono::seconds>(wallNow().time_since_epoch()).count();
}

std::string formatLocal(WallTime time, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[128];
  // strftime returns 0 when the result and its terminator exceed the buffer, which yields an empty
  // string.
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

void setWallClockOverride(std::optional<WallTime> time) {
  pinnedTicks.store(time ? time->time_since_epoch().count() : kUnpinned);
}

}  // namespace base
