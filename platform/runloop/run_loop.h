#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <thread>

#include "platform/runloop/activity.h"
#include "platform/runloop/clock.h"
#include "platform/runloop/timer.h"

namespace runloop {

// The main run loop: posted work, timers and tracked background threads, on one clock.
// It is made on the main thread and is the process's main loop (RunLoop::main()) for its
// lifetime; only one exists at a time. Everything but post, postAndWait, startThread,
// beginActivity, stop and isStopping must be called on the main thread.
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
  // The thread counts as work of that kind (outside, or reply for a thread that only waits
  // on other machines) while it runs.
  void startThread(std::function<void()> work, ActivityKind kind = ActivityKind::outside);
  // On a thread started by startThread, the token that stop() sets, so that the thread can
  // give up what it waits for; on any other thread, a token that never stops.
  static std::stop_token stopToken();

  // Any thread. The run is ending: runFor, runUntilIdle and runUntil return at once, and
  // every tracked thread's stop token is set, now and for threads started from now on. The
  // destructor stops the loop first, so that it never waits for a reply.
  void stop();
  bool isStopping() const { return stopSource_.stop_requested(); }

  Activity beginActivity(ActivityKind kind) { return Activity(activities_, kind); }
  int pendingActivities() const { return activities_->counts().total(); }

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
  // (for at most realLimit seconds a step); while work waits only on replies, it stands
  // still only until real time since the call catches up with it, so a reply that never
  // comes holds the call up no longer than the same wait in real time.
  void runFor(Seconds seconds, Seconds realLimit = 30);
  // Runs until no posted work and no activity is pending; false when realLimit passes first.
  // A virtual clock stands still while work waits on the outside or on a reply, as if the
  // outside answered at once: what waits for the end of the work sees it in its real order.
  bool runUntilIdle(Seconds realLimit = 30);
  // Runs until done() holds; false when realLimit passes first. The clock as runUntilIdle's.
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
  // Moves a virtual clock to the next deadline up to limit, as far as pending work allows:
  // not at all while a thread works; while work waits only on replies, as far as caughtUp
  // (the virtual time that real time has reached), or not at all without it. Waits in real
  // time otherwise.
  void idleUntil(Seconds limit, std::optional<Seconds> caughtUp = std::nullopt);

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
  std::stop_source stopSource_;
};

// Held by a tracked thread while it waits for a reply from another machine (a fetch): for
// that long the thread counts as waiting on a reply rather than working. Does nothing on
// other threads.
class AwaitingReply {
 public:
  AwaitingReply();
  ~AwaitingReply();
  AwaitingReply(const AwaitingReply&) = delete;
  AwaitingReply& operator=(const AwaitingReply&) = delete;

 private:
  Activity* activity_;
  ActivityKind previous_ = ActivityKind::outside;
};

}  // namespace runloop
