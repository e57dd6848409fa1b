#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/runloop/run_loop.h"

namespace runloop {
namespace {

class RunLoopTest : public testing::Test {
 protected:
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
  EXPECT_TRUE(loop.runReady());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  loop.runReady();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(loop.runReady());
}

TEST_F(RunLoopTest, PostAndWaitRunsInlineOnTheMainThread) {
  bool ran = false;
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
  EXPECT_EQ(loop.pendingActivities(), 2);
  counted = true;
  counted.notify_one();
  EXPECT_TRUE(loop.runUntilIdle(10));
  EXPECT_EQ(result, 42);
  EXPECT_EQ(loop.pendingActivities(), 0);
  // The virtual clock jumped to the animation's end and no further.
  EXPECT_DOUBLE_EQ(loop.now(), 0.65);
}

TEST_F(RunLoopTest, VirtualTimeStandsStillWhileWorkWaitsOnTheOutside) {
  Activity request = loop.beginActivity(ActivityKind::outside);
  bool timerFired = false;
  loop.scheduleTimer(1, Repeat::once, [&](Timer&) { timerFired = true; });
  std::thread outside([&, activity = std::move(request)]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    loop.post([&] { EXPECT_FALSE(timerFired) << "the reply came before virtual time moved on"; });
    activity.end();
  });
  loop.runFor(2);
  outside.join();
  EXPECT_TRUE(timerFired);
  EXPECT_DOUBLE_EQ(loop.now(), 2);
}

TEST_F(RunLoopTest, IdleGivesUpAfterItsRealLimit) {
  Activity stuck = loop.beginActivity(ActivityKind::outside);
  EXPECT_FALSE(loop.runUntilIdle(0.05));
  stuck.end();
  EXPECT_TRUE(loop.runUntilIdle(1));
}

TEST_F(RunLoopTest, WakeHandlerHearsPostsFromOtherThreads) {
  std::atomic<int> wakes{0};
  loop.setWakeHandler([&] { ++wakes; });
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
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      RunLoop::main().postAndWait([&] { served = true; });
    });
  }
  EXPECT_TRUE(served);
  EXPECT_FALSE(RunLoop::exists());
}

TEST(ActivityToken, CountsWhileAliveAndEndsOnce) {
  auto counters = std::make_shared<ActivityCounters>();
  {
    Activity first(counters, ActivityKind::outside);
    Activity moved = std::move(first);
    EXPECT_EQ(counters->outside.load(), 1);
    moved.end();
    moved.end();
    EXPECT_EQ(counters->outside.load(), 0);
    Activity second(counters, ActivityKind::clock);
    EXPECT_EQ(counters->clock.load(), 1);
  }
  EXPECT_EQ(counters->clock.load(), 0);
}

}  // namespace
}  // namespace runloop
