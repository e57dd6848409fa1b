#include "platform/runloop/timer.h"

namespace runloop {

namespace {
// A repeating timer of no interval would never let the loop rest.
constexpr Seconds kMinimumInterval = 0.0001;
}  // namespace

Timer::Timer(Seconds interval, Repeat repeat, Callback callback)
    : interval_(interval < kMinimumInterval ? kMinimumInterval : interval),
      repeat_(repeat),
      callback_(std::make_shared<Callback>(std::move(callback))) {}

void Timer::invalidate() { callback_.reset(); }

}  // namespace runloop
