/*
 * Runs posted work and due timers on the loop's thread and decides, when there is none, how long
 * to sleep and how far a virtual clock may jump. Other threads hand work in through queue_,
 * guarded by mutex_, while timers_ is used without a lock and so belongs to the loop's thread. The
 * run functions call runReady until nothing runs, test their own end condition, then call
 * idleUntil. A thread from startThread holds an Activity that keeps the loop from counting as idle
 * until its work returns.
 */
#include "platform/runloop/run_loop.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <future>

namespace runloop {

namespace {

// The idle tests look again at least this often, because an activity can end on another
// thread without posting anything.
constexpr Seconds kPollInterval = 0.01;

std::atomic<RunLoop*> mainLoop{nullptr};

// What startThread gave the tracked thread that runs this code; empty on other threads.
struct TrackedThreadContext {
  std::stop_token stop;
  // Points into the running thread's own closure, so it is valid only while the work runs.
  Activity* activity = nullptr;
};
thread_local TrackedThreadContext trackedThread;

// Counts real time whatever clock the loop has, so real limits still hold under a virtual clock.
class RealStopwatch {
 public:
  Seconds elapsed() const { return clock_.now() - start_; }
  void restart() { start_ = clock_.now(); }

 private:
  RealClock clock_;
  Seconds start_ = clock_.now();
};

}  // namespace


RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)),
      virtualClock_(dynamic_cast<VirtualClock*>(clock_.get())),
      mainThread_(std::this_thread::get_id()) {
  RunLoop* expected = nullptr;
  const bool registered = mainLoop.compare_exchange_strong(expected, this);
  assert(registered && "only one run loop may exist at a time");
  (void)registered;
}

RunLoop::~RunLoop() {
  stop();
  // A background thread may be blocked in postAndWait: keep serving it until every thread
  // has ended, then join them.
  for (;;) {
    {
      // Released before runPosted, because posted work may call startThread, which takes the same
      // mutex.
      std::lock_guard lock(threadsMutex_);
      const bool allFinished = std::all_of(threads_.begin(), threads_.end(),
                                           [](const TrackedThread& tracked) { return tracked.finished->load(); });
      if (allFinished) break;
    }
    runPosted();
    waitForPost(kPollInterval);
  }
  {
    std::lock_guard lock(threadsMutex_);
    // A thread sets finished before its last post, so the join also waits for that post to return.
    // The queue is therefore cleared afterwards.
    for (TrackedThread& tracked : threads_) tracked.thread.join();
    threads_.clear();
  }
  timers_.clear();
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
  }
  // Cleared last, so that work served during shutdown can still call main().
  mainLoop.store(nullptr);
}

RunLoop& RunLoop::main() {
  RunLoop* loop = mainLoop.load();
  assert(loop && "no run loop exists");
  return *loop;
}

bool RunLoop::exists() { return mainLoop.load() != nullptr; }

void RunLoop::post(std::function<void()> work) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    // Copied under the lock but called outside it, so the handler can post without a deadlock.
    wake = wakeHandler_;
  }
  posted_.notify_all();
  if (wake) wake();
}

void RunLoop::postAndWait(std::function<void()> work) {
  // On the loop's own thread, waiting would block the very queue that has to run the work.
  if (isMainThread()) {
    work();
    return;
  }
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  post([&work, &done] {
    work();
    done.set_value();
  });
  finished.wait();
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(Seconds interval, Repeat repeat, Timer::Callback callback) {
  auto timer = std::make_shared<Timer>(interval, repeat, std::move(callback));
  timer->fireTime_ = now() + timer->interval_;
  insertTimer(timer);
  return timer;
}

void RunLoop::insertTimer(const std::shared_ptr<Timer>& timer) {
  // The entry keeps a copy of the fire time. Changing the timer's own time later makes this entry
  // stale without a search for it.
  timers_.insert(TimerEntry{timer->fireTime_, timerOrder_++, timer});
}

void RunLoop::startThread(std::function<void()> work, ActivityKind kind) {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(threadsMutex_);
  // beginActivity runs here on the calling thread, so the work counts as pending before the thread
  // starts. At the end the activity goes before the wake-up post, so the woken loop sees the lower
  // count.
  threads_.push_back(TrackedThread{
      std::thread([this, work = std::move(work), finished, stop = stopSource_.get_token(),
                   activity = beginActivity(kind)]() mutable {
        trackedThread = {stop, &activity};
        work();
        trackedThread = {};
        activity.end();
        finished->store(true);
        // Wakes a loop that waits for this thread in its idle test.
        post([] {});
      }),
      finished});
}

// Outside a tracked thread the token has no stop state and never reports a stop.
std::stop_token RunLoop::stopToken() { return trackedThread.stop; }

void RunLoop::stop() {
  stopSource_.request_stop();
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    wake = wakeHandler_;
  }
  posted_.notify_all();
  if (wake) wake();
}

void RunLoop::setWakeHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  wakeHandler_ = std::move(handler);
}

bool RunLoop::runReady() {
  joinFinishedThreads();
  const bool ranPosted = runPosted();
  const bool ranTimers = runDueTimers();
  return ranPosted || ranTimers;
}

bool RunLoop::runPosted() {
  std::deque<std::function<void()>> turn;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue lets work post more without a deadlock; what it posts waits for the
    // next turn, so timers get theirs.
    turn.swap(queue_);
  }
  for (auto& work : turn) work();
  return !turn.empty();
}

bool RunLoop::runDueTimers() {
  // One reading serves the whole turn, so slow callbacks cannot make further timers due and keep
  // the loop here.
  const Seconds turnTime = now();
  bool ran = false;
  while (!timers_.empty() && timers_.begin()->fireTime <= turnTime) {
    const TimerEntry entry = *timers_.begin();
    timers_.erase(timers_.begin());
    Timer& timer = *entry.timer;
    // An entry whose timer was invalidated or rescheduled is stale.
    if (!timer.isValid() || entry.fireTime != timer.fireTime_) continue;
    // A second owner keeps the function alive while it runs, whatever the callback does to its
    // timer.
    const std::shared_ptr<Timer::Callback> callback = timer.callback_;
    (*callback)(timer);
    ran = true;
    if (timer.repeat_ == Repeat::once) {
      timer.invalidate();
    } else if (timer.isValid() && entry.fireTime == timer.fireTime_) {
      // Missed firings are dropped and the rhythm is kept: due at 1.0 every 0.5 with the turn at
      // 2.2, missed is 2 and the next time is 2.5. A callback that rescheduled its timer does not
      // get here.
      const Seconds missed = std::floor((turnTime - timer.fireTime_) / timer.interval_);
      timer.fireTime_ += (missed + 1) * timer.interval_;
      insertTimer(entry.timer);
    }
  }
  return ran;
}

// Drops stale entries from the front, so an invalidated timer does not shorten a wait or hold back
// a clock jump.
std::optional<Seconds> RunLoop::nextTimerDeadline() {
  while (!timers_.empty()) {
    const TimerEntry& first = *timers_.begin();
    if (first.timer->isValid() && first.fireTime == first.timer->fireTime_) return first.fireTime;
    timers_.erase(timers_.begin());
  }
  return std::nullopt;
}

void RunLoop::waitForPost(Seconds realSeconds) {
  if (realSeconds <= 0) return;
  std::unique_lock lock(mutex_);
  // The predicate ends the wait at once for work posted just before it. A stop alone leaves the
  // queue empty, so it is noticed when the time runs out.
  posted_.wait_for(lock, std::chrono::duration<Seconds>(realSeconds), [this] { return !queue_.empty(); });
}

bool RunLoop::hasPosted() {
  std::lock_guard lock(mutex_);
  return !queue_.empty();
}

void RunLoop::joinFinishedThreads() {
  std::lock_guard lock(threadsMutex_);
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (it->finished->load()) {
      it->thread.join();
      it = threads_.erase(it);
    } else {
      ++it;
    }
  }
}

// A virtual clock stands still while outside work is pending. With only replies pending it goes no
// further than caughtUp: with a timer at 6.0 and caughtUp at 5.2, it moves to 5.2. After a full
// jump no time is left to wait, so the caller goes straight on to the due timer.
void RunLoop::idleUntil(Seconds limit, std::optional<Seconds> caughtUp) {
  const std::optional<Seconds> deadline = nextTimerDeadline();
  const Seconds until = deadline ? std::min(*deadline, limit) : limit;
  const ActivityCounts pending = activities_->counts();
  if (virtualClock_ && pending.outside == 0) {
    if (pending.reply == 0) {
      virtualClock_->advanceTo(until);
    } else if (caughtUp) {
      virtualClock_->advanceTo(std::min(until, *caughtUp));
    }
  }
  waitForPost(std::min(kPollInterval, until - now()));
}

void RunLoop::runFor(Seconds seconds, Seconds realLimit) {
  const Seconds start = now();
  const Seconds target = start + seconds;
  const RealStopwatch sinceStart;
  RealStopwatch step;
  for (;;) {
    while (runReady()) step.restart();
    // Tested once nothing is ready, so timers due exactly at the target have fired.
    if (now() >= target || isStopping()) return;
    const ActivityCounts pending = activities_->counts();
    const bool waitsOnTheOutside = pending.outside + pending.reply > 0;
    // step restarts whenever something runs, so realLimit bounds each quiet stretch and not the
    // whole call.
    if (virtualClock_ && waitsOnTheOutside && step.elapsed() >= realLimit) {
      // The outside has had its chance; let time go on without it.
      virtualClock_->advanceTo(std::min(nextTimerDeadline().value_or(target), target));
      step.restart();
      continue;
    }
    idleUntil(target, start + sinceStart.elapsed());
  }
}

bool RunLoop::runUntilIdle(Seconds realLimit) {
  RealStopwatch total;
  for (;;) {
    while (runReady()) {
    }
    // The count is read before the queue: work that posts and then ends its activity is caught by
    // one of the two tests. Timers without an activity do not delay idleness.
    if (pendingActivities() == 0 && !hasPosted()) return true;
    if (isStopping() || total.elapsed() >= realLimit) return false;
    idleUntil(nextTimerDeadline().value_or(now() + kPollInterval));
  }
}

bool RunLoop::runUntil(const std::function<bool()>& done, Seconds realLimit) {
  RealStopwatch total;
  for (;;) {
    while (runReady()) {
      // Tested after each turn too, so a condition that a later turn would undo is not missed.
      if (done()) return true;
    }
    if (done()) return true;
    if (isStopping() || total.elapsed() >= realLimit) return false;
    idleUntil(nextTimerDeadline().value_or(now() + kPollInterval));
  }
}

// Does nothing on a thread that startThread did not start. Nested objects work because each
// restores the kind it found: the inner one puts back reply, the outer one the original.
AwaitingReply::AwaitingReply() : activity_(trackedThread.activity) {
  if (activity_ == nullptr) return;
  previous_ = activity_->kind();
  activity_->changeKind(ActivityKind::reply);
}

AwaitingReply::~AwaitingReply() {
  if (activity_ != nullptr) activity_->changeKind(previous_);
}

}  // namespace runloop
