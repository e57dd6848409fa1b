#pragma once

#include <functional>
#include <memory>

#include "platform/runloop/clock.h"

namespace runloop {

class RunLoop;

enum class Repeat { once, repeating };

// A timer scheduled on the main run loop. The loop keeps it alive until it is invalidated
// or, for a one-shot timer, until it has fired; holders keep a shared_ptr or a weak_ptr.
// The callback should hold its target weakly.
class Timer {
 public:
  using Callback = std::function<void(Timer&)>;

  Timer(Seconds interval, Repeat repeat, Callback callback);

  // Idempotent; safe inside the timer's own callback. The callback is released.
  void invalidate();
  bool isValid() const { return callback_ != nullptr; }
  Seconds interval() const { return interval_; }
  Seconds fireTime() const { return fireTime_; }

 private:
  friend class RunLoop;

  Seconds interval_;
  Repeat repeat_;
  Seconds fireTime_ = 0;
  std::shared_ptr<Callback> callback_;
};

}  // namespace runloop
