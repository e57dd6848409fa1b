/*
 * Gives real time as seconds since the clock was made; virtual time ignores earlier times.
 */
#include "platform/runloop/clock.h"

namespace runloop {

Seconds RealClock::now() const {
  return std::chrono::duration<Seconds>(std::chrono::steady_clock::now() - start_).count();
}

void VirtualClock::advanceTo(Seconds time) {
  if (time > now_.load()) now_.store(time);
}

}  // namespace runloop
