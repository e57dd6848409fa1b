#pragma once

#include <atomic>
#include <memory>

namespace runloop {

// What a pending piece of work waits for: work outside the loop (a background thread's),
// a reply from another machine (a request), or only the clock (an animation, an alert's
// transition). A virtual clock jumps ahead only while nothing waits on the outside or a
// reply; in a wait of a given time it stands still for a reply only until real time catches
// up with it, since a reply may never come.
enum class ActivityKind { outside, reply, clock };

struct ActivityCounters {
  std::atomic<int> outside{0};
  std::atomic<int> reply{0};
  std::atomic<int> clock{0};

  int total() const { return outside.load() + reply.load() + clock.load(); }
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
  ActivityKind kind() const { return kind_; }
  // The work now waits for something else; it never counts as ended on the way.
  void changeKind(ActivityKind kind);

 private:
  std::shared_ptr<ActivityCounters> counters_;
  ActivityKind kind_ = ActivityKind::outside;
};

}  // namespace runloop
