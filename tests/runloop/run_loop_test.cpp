/*
 * Exercises the run loop mostly on a virtual clock, which jumps to the next timer instead of
 * waiting for it. Posted work and timers run on the test's own thread inside the run calls, while
 * other threads hand in work with post or postAndWait. Activities and started threads count as
 * pending: they keep the loop from being idle, and their kind decides whether virtual time may
 * move on. The shutdown tests let the loop's destructor serve, stop and join its threads, and the
 * token tests check the counting by itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/runloop/run_loop.h"

namespace runloop {
namespace {

class RunLoopTest : public testing::Test {
 protected:
  // Declared before the loop, which is built from it; members are initialized in this order.
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  RunLoop loop{clock};
};

TEST_F(RunLoopTest, IsTheProcessMainLoopWhileItLives) {
  EXPECT_TRUE(RunLoop::exists());
  EXPECT_EQ(&RunLoop::main(), &loop);
  EXPECT_TRUE(loop.isMainThread());
}

TEST_F(RunLoopTest, PostedWorkRunsInOrderAndWorkPostedByItWaitsForTheNextTurn) {
  std::vector<int> order;
  loop.post([&] {
    order.push_back(1);
    loop.post([&] { order.push_back(3); });
  });
  loop.post([&] { order.push_back(2); });
  // Takes what was waiting at the start: 1 and 2 run, and the work posted by 1 stays for the next
  // call. Work that keeps posting itself can therefore not hold one turn forever.
  EXPECT_TRUE(loop.runReady());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  loop.runReady();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(loop.runReady());
}

TEST_F(RunLoopTest, PostAndWaitRunsInlineOnTheMainThread) {
  bool ran = false;
  // Waiting for the loop here would never end, as the waiting thread is the one that runs it.
  loop.postAndWait([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, PostAndWaitFromAThreadBlocksUntilTheLoopRunsIt) {
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> threadResumed{false};
  loop.startThread([&] {
    loop.postAndWait([&] { ranOnMain = loop.isMainThread(); });
    threadResumed = true;
  });
  // The started thread counts as pending until it returns, so the loop is idle only after the
  // thread has gone on and set threadResumed.
  EXPECT_TRUE(loop.runUntilIdle(10));
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(threadResumed);
}

TEST_F(RunLoopTest, IdleWaitsForThreadsAndActivities) {
  std::atomic<int> result{0};
  // The thread holds until the count is read, so that it is still pending then.
  std::atomic<bool> counted{false};
  loop.startThread([&] {
    counted.wait(false);
    result = 42;
  });
  Activity animation = loop.beginActivity(ActivityKind::clock);
  loop.scheduleTimer(0.65, Repeat::once, [&](Timer&) { animation.end(); });
  // The thread and the animation; the timer is not counted.
  EXPECT_EQ(loop.pendingActivities(), 2);
  counted = true;
  // The thread may be asleep in counted.wait, and setting the value alone would not wake it.
  counted.notify_one();
  EXPECT_TRUE(loop.runUntilIdle(10));
  EXPECT_EQ(result, 42);
  EXPECT_EQ(loop.pendingActivities(), 0);
  // The virtual clock jumped to the animation's end and no further.
  EXPECT_DOUBLE_EQ(loop.now(), 0.65);
}

TEST_F(RunLoopTest, VirtualTimeStandsStillWhileWorkWaitsOnTheOutsideOrAReply) {
  for (const ActivityKind kind : {ActivityKind::outside, ActivityKind::reply}) {
    SCOPED_TRACE(kind == ActivityKind::outside ? "outside" : "reply");
    Activity request = loop.beginActivity(kind);
    bool timerFired = false;
    loop.scheduleTimer(10, Repeat::once, [&](Timer&) { timerFired = true; });
    const Seconds start = loop.now();
    // The activity moves into the thread, which ends it there; the lambda is mutable because end
    // changes the token.
    std::thread outside([&, activity = std::move(request)]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Posted before the activity ends. The other way round, the loop could find nothing pending
      // in between and jump to the timer first.
      loop.post([&] { EXPECT_FALSE(timerFired) << "the reply came before virtual time moved on"; });
      activity.end();
    });
    loop.runFor(20);
    outside.join();
    EXPECT_TRUE(timerFired);
    EXPECT_DOUBLE_EQ(loop.now(), start + 20);
  }
}

// Ends the work unless the test has gone on by then: long after any wait on the virtual
// clock should have ended, and well before the loop's own limit (30 s) would end it.
class GiveUp {
 public:
  explicit GiveUp(std::function<void()> end)
      : thread_([this, end = std::move(end)] {
          std::unique_lock lock(mutex_);
          // The condition is checked under the lock before and after each wait, so a test that
          // went on early is not missed and a spurious wakeup does not count.
          if (!changed_.wait_for(lock, std::chrono::seconds(15), [this] { return wentOn_; })) {
            gaveUp_ = true;
            // Runs with mutex_ held, so end must not call gaveUp on this object, as the mutex
            // cannot be locked twice by one thread.
            end();
          }
        }) {}
  ~GiveUp() {
    {
      std::lock_guard lock(mutex_);
      wentOn_ = true;
    }
    changed_.notify_all();
    // The thread uses the members, so it must be over before they go; thanks to wentOn_ it returns
    // without sitting out the 15 seconds.
    thread_.join();
  }
  // Whether the work had to be ended for the test to go on.
  bool gaveUp() {
    std::lock_guard lock(mutex_);
    return gaveUp_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool wentOn_ = false;
  bool gaveUp_ = false;
  // Declared last: the thread starts during construction and uses the members above, which must
  // exist by then.
  std::thread thread_;
};

// A reply that never comes holds virtual time up only until real time catches up with it:
// a wait ends as the same wait on the real clock would, with the reply still pending.
TEST_F(RunLoopTest, AReplyThatNeverComesHoldsAWaitUpNoLongerThanRealTime) {
  const struct {
    const char* name;
    bool onATrackedThread;
  } cases[] = {{"a reply activity", false}, {"a tracked thread awaiting a reply", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> replied{false};
    std::optional<Activity> request;
    std::mutex mutex;
    std::condition_variable replyCame;
    if (c.onATrackedThread) {
      loop.startThread([&] {
        // For as long as this object lives, the thread counts as waiting on a reply instead of on
        // the outside.
        const AwaitingReply awaiting;
        std::unique_lock lock(mutex);
        replyCame.wait(lock, [&] { return replied.load(); });
      });
    } else {
      request = loop.beginActivity(ActivityKind::reply);
    }
    int ticks = 0;
    // Fires at 0.125, 0.25, 0.375 and 0.5, the end of the run included, so four times. These
    // numbers are exact in binary and add up without rounding.
    const auto timer = loop.scheduleTimer(0.125, Repeat::repeating, [&](Timer&) { ++ticks; });
    const Seconds start = loop.now();
    {
      GiveUp giveUp([&] {
        std::lock_guard lock(mutex);
        // Set under the mutex: otherwise the thread could check the flag, miss the notice and then
        // sleep on.
        replied = true;
        replyCame.notify_all();
      });
      loop.runFor(0.5);
      EXPECT_FALSE(giveUp.gaveUp());
    }
    EXPECT_DOUBLE_EQ(loop.now(), start + 0.5);
    EXPECT_EQ(ticks, 4);
    // The timer's function refers to ticks, which ends with this round while the loop lives on.
    timer->invalidate();
    {
      std::lock_guard lock(mutex);
      replied = true;
      replyCame.notify_all();
    }
    request.reset();
    // In the second case the thread still uses the mutex and the condition of this round, so it
    // has to finish before they are destroyed.
    EXPECT_TRUE(loop.runUntilIdle());
  }
}

// On a thread the loop started: returns once the loop stops.
void sleepUntilTheStop() {
  std::mutex mutex;
  // The _any kind can wait with a stop token. Nobody notifies it and the condition stays false, so
  // just the stop ends the wait.
  std::condition_variable_any never;
  std::unique_lock lock(mutex);
  never.wait(lock, RunLoop::stopToken(), [] { return false; });
}

TEST_F(RunLoopTest, StopEndsTheRunCallsAndStopsTheThreads) {
  std::atomic<bool> sawStop{false};
  const auto waitForStop = [&] {
    sleepUntilTheStop();
    sawStop = RunLoop::stopToken().stop_requested();
  };
  loop.startThread(waitForStop);
  // The token belongs to the calling thread, and the test's own thread has none that could be
  // stopped.
  EXPECT_FALSE(RunLoop::stopToken().stop_possible()) << "a thread the loop did not start";
  // The stop comes from another thread because this one is busy inside runFor.
  std::thread stopper([&] { loop.stop(); });
  // Stands still for the thread until the stop.
  loop.runFor(1000);
  stopper.join();
  EXPECT_TRUE(loop.isStopping());
  EXPECT_LT(loop.now(), 1000);
  {
    // Keeps the loop from being idle, so the false below comes from the stop. The condition after
    // it never holds and would otherwise wait without end.
    const Activity stuck = loop.beginActivity(ActivityKind::outside);
    EXPECT_FALSE(loop.runUntilIdle());
    EXPECT_FALSE(loop.runUntil([] { return false; }));
  }

  std::atomic<bool> stoppedAtOnce{false};
  // A thread started after the stop gets a token that is already stopped. The run calls end at
  // once by now, so the loop below waits for the threads with waitForPost.
  loop.startThread([&] { stoppedAtOnce = RunLoop::stopToken().stop_requested(); });
  while (loop.pendingActivities() > 0) loop.waitForPost(0.01);
  EXPECT_TRUE(sawStop);
  EXPECT_TRUE(stoppedAtOnce);
}

TEST_F(RunLoopTest, IdleGivesUpAfterItsRealLimit) {
  // Nothing ends this activity during the first wait, so the 0.05 seconds must be real time.
  Activity stuck = loop.beginActivity(ActivityKind::outside);
  EXPECT_FALSE(loop.runUntilIdle(0.05));
  stuck.end();
  EXPECT_TRUE(loop.runUntilIdle(1));
}

TEST_F(RunLoopTest, WakeHandlerHearsPostsFromOtherThreads) {
  std::atomic<int> wakes{0};
  loop.setWakeHandler([&] { ++wakes; });
  // The count is read right after the join, before the loop has run, so the handler is called on
  // the posting thread. This is why wakes is atomic.
  std::thread([&] { loop.post([] {}); }).join();
  EXPECT_EQ(wakes, 1);
  loop.setWakeHandler({});
  loop.runReady();
}

TEST(RunLoopShutdown, ServesAThreadBlockedInPostAndWaitBeforeJoiningIt) {
  std::atomic<bool> served{false};
  {
    RunLoop loop(std::make_shared<VirtualClock>());
    loop.startThread([&] {
      // Gives the destructor time to begin, so that the thread asks for the main thread while the
      // loop is already shutting down. A join without serving it would block both.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      RunLoop::main().postAndWait([&] { served = true; });
    });
  }
  EXPECT_TRUE(served);
  EXPECT_FALSE(RunLoop::exists());
}

TEST(RunLoopShutdown, StopsItsThreadsBeforeJoiningThem) {
  std::atomic<bool> stopped{false};
  {
    RunLoop loop(std::make_shared<VirtualClock>());
    loop.startThread([&] {
      // Returns on the stop alone, so a destructor that joined first would hang here.
      sleepUntilTheStop();
      stopped = true;
    });
  }
  EXPECT_TRUE(stopped);
}

TEST(ActivityToken, CountsWhileAliveAndEndsOnce) {
  auto counters = std::make_shared<ActivityCounters>();
  {
    Activity first(counters, ActivityKind::outside);
    Activity moved = std::move(first);
    // Moving hands the count over: it stays 1, and the emptied token must not take it away again
    // when it is destroyed.
    EXPECT_EQ(counters->counts().outside, 1);
    moved.end();
    // A second end has no effect, or the count would fall to -1.
    moved.end();
    EXPECT_EQ(counters->counts().outside, 0);
    Activity second(counters, ActivityKind::clock);
    EXPECT_EQ(counters->counts().clock, 1);
  }
  EXPECT_EQ(counters->counts().clock, 0);
}

TEST(ActivityToken, ChangingItsKindMovesItsCount) {
  auto counters = std::make_shared<ActivityCounters>();
  Activity thread(counters, ActivityKind::outside);
  Activity animation(counters, ActivityKind::clock);
  // Moves one count from outside to reply and leaves the other activity's clock count alone.
  thread.changeKind(ActivityKind::reply);
  EXPECT_EQ(counters->counts().outside, 0);
  EXPECT_EQ(counters->counts().reply, 1);
  EXPECT_EQ(counters->counts().clock, 1);
  EXPECT_EQ(thread.kind(), ActivityKind::reply);
  thread.changeKind(ActivityKind::outside);
  EXPECT_EQ(counters->counts().outside, 1);
  EXPECT_EQ(counters->counts().reply, 0);
  thread.end();
  animation.end();
  EXPECT_EQ(counters->counts().total(), 0);
}

// A thread around each of its fetches waits on a reply, then goes on with its own work: seen
// from another thread at any moment, it is pending, and waiting on the outside or a reply.
TEST(ActivityToken, WorkThatChangesItsKindIsNeverSeenAsEnded) {
  auto counters = std::make_shared<ActivityCounters>();
  Activity thread(counters, ActivityKind::outside);
  std::atomic<bool> changing{true};
  std::atomic<int> seenEnded{0};
  std::vector<std::thread> lookers;
  for (int looker = 0; looker < 3; ++looker) {
    lookers.emplace_back([&] {
      while (changing) {
        // One snapshot of all counts. Read one after the other, they could both show 0 while the
        // token changes its kind between the reads.
        const ActivityCounts counts = counters->counts();
        if (counts.outside + counts.reply == 0) ++seenEnded;
      }
    });
  }
  // A gap between taking a count away and adding it elsewhere would be very short; the many
  // changes give the three lookers a chance to hit it.
  for (int fetch = 0; fetch < 1'000'000; ++fetch) {
    thread.changeKind(ActivityKind::reply);
    thread.changeKind(ActivityKind::outside);
  }
  // Must come before the joins, as the lookers run until they see it.
  changing = false;
  for (std::thread& looker : lookers) looker.join();
  EXPECT_EQ(seenEnded, 0);
}

}  // namespace
}  // namespace runloop
