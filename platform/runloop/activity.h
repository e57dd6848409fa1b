#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace runloop {

// What a pending piece of work waits for: work outside the loop (a background thread's),
// a reply from another machine (a request), or only the clock (an animation, an alert's
// transition). A virtual clock jumps ahead only while nothing waits on the outside or a
// reply; in a wait of a given time it stands still for a reply only until real time catches
// up with it, since a reply may never come.
enum class ActivityKind { outside, reply, clock };

// How many pieces of pending work wait for each kind of thing.
struct ActivityCounts {
  int outside = 0;
  int reply = 0;
  int clock = 0;

  int total() const { return outside + reply + clock; }
};

// The counts of a loop's pending work, from any thread. They share one word, so that a
// reading is of one moment and work that changes what it waits for (a thread around each of
// its fetches) moves its count in one step: read count by count, such work could be seen
// as ended, or as waiting on nothing, while it goes on.
class ActivityCounters {
 public:
  ActivityCounts counts() const;
  void add(ActivityKind kind);
  void remove(ActivityKind kind);
  void move(ActivityKind from, ActivityKind to);

 private:
  std::atomic<std::uint64_t> packed_{0};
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
