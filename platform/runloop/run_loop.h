#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/runloop/activity.h"
#include "platform/runloop/clock.h"
#include "platform/runloop/timer.h"

namespace runloop {

// The main run loop: posted work, timers and tracked background threads, on one clock.
// It is made on the main thread and is the process's main loop (RunLoop::main()) for its
// lifetime; only one exists at a time. Everything but post, postAndWait, startThread,
// beginActivity and wake must be called on the main thread.
class RunLoop {
 public:
  explicit RunLoop(std::shared_ptr<Clock> clock);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  static RunLoop& main();
  static bool exists();

  Seconds now() const { return clock_->now(); }
  const Clock& clock() const { return *clock_; }
  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // Runs work on the main thread on a later turn of the loop, in the order posted.
  void post(std::function<void()> work);
  // Inline on the main thread; from another thread, queues the work and blocks until the
  // loop has run it.
  void postAndWait(std::function<void()> work);

  // The first tick comes one interval after scheduling; a late repeating timer ticks once
  // and then keeps to its schedule, it never catches up in a burst.
  std::shared_ptr<Timer> scheduleTimer(Seconds interval, Repeat repeat, Timer::Callback callback);

  // Runs work on a thread of its own; the loop waits for it in its idle test and joins it.
  void startThread(std::function<void()> work);

  Activity beginActivity(ActivityKind kind) { return Activity(activities_, kind); }
  int pendingActivities() const { return activities_->outside.load() + activities_->clock.load(); }

  // Called from any thread after work is posted, so that a host blocked elsewhere (an SDL
  // event wait) can turn the loop.
  void setWakeHandler(std::function<void()> handler);

  // One turn: the work posted before the turn began, then the timers due now. Returns
  // whether anything ran.
  bool runReady();
  std::optional<Seconds> nextTimerDeadline();
  // Blocks until work is posted or the given real time has passed.
  void waitForPost(Seconds realSeconds);

  // Lets that much of the clock's time pass, running everything that falls due. A virtual
  // clock stands still while work waits on the outside, as if the outside answered at once
  // (for at most realLimit seconds a step).
  void runFor(Seconds seconds, Seconds realLimit = 30);
  // Runs until no posted work and no activity is pending; false when realLimit passes first.
  bool runUntilIdle(Seconds realLimit = 30);
  // Runs until done() holds; false when realLimit passes first.
  bool runUntil(const std::function<bool()>& done, Seconds realLimit = 30);

 private:
  struct TimerEntry {
    Seconds fireTime;
    std::uint64_t order;
    std::shared_ptr<Timer> timer;
    bool operator<(const TimerEntry& other) const {
      return fireTime != other.fireTime ? fireTime < other.fireTime : order < other.order;
    }
  };
  struct TrackedThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  bool runPosted();
  bool runDueTimers();
  void insertTimer(const std::shared_ptr<Timer>& timer);
  void joinFinishedThreads();
  bool hasPosted();
  // Moves a virtual clock to the next deadline up to limit; waits in real time otherwise.
  void idleUntil(Seconds limit, Seconds realWait);

  std::shared_ptr<Clock> clock_;
  VirtualClock* virtualClock_ = nullptr;
  std::thread::id mainThread_;

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
  std::function<void()> wakeHandler_;

  std::set<TimerEntry> timers_;
  std::uint64_t timerOrder_ = 0;

  std::mutex threadsMutex_;
  std::list<TrackedThread> threads_;

  std::shared_ptr<ActivityCounters> activities_ = std::make_shared<ActivityCounters>();
};

}  // namespace runloop
