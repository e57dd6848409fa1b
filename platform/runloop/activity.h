#pragma once

#include <atomic>
#include <memory>

namespace runloop {

// What a pending piece of work waits for: something outside the loop (a request, a
// background thread) or only the clock (an animation, an alert's transition). A virtual
// clock jumps ahead only while nothing waits on the outside.
enum class ActivityKind { outside, clock };

struct ActivityCounters {
  std::atomic<int> outside{0};
  std::atomic<int> clock{0};
};

// A token for work that the loop's idle test waits for; the work counts as pending for as
// long as the token lives. Movable, safe to destroy on any thread and after the loop.
class Activity {
 public:
  Activity() = default;
  Activity(std::shared_ptr<ActivityCounters> counters, ActivityKind kind);
  Activity(Activity&& other) noexcept;
  Activity& operator=(Activity&& other) noexcept;
  Activity(const Activity&) = delete;
  Activity& operator=(const Activity&) = delete;
  ~Activity();

  void end();
  bool isPending() const { return counters_ != nullptr; }

 private:
  std::shared_ptr<ActivityCounters> counters_;
  ActivityKind kind_ = ActivityKind::outside;
};

}  // namespace runloop
