#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace base {

// The wall clock, for dates and time stamps. Intervals and timers read the run loop's clock
// instead, so that they can be virtual.
using WallTime = std::chrono::system_clock::time_point;

WallTime wallNow();
std::int64_t wallSecondsSince1970();

// Formats a wall time in the local time zone with strftime's directives.
std::string formatLocal(WallTime time, const char* format);

// Tests pin the wall clock; nullopt gives the real one back.
void setWallClockOverride(std::optional<WallTime> time);

}  // namespace base
