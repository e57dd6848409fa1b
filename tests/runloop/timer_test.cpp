/*
 * Runs timers on a clock the tests move themselves, so that tick times can be stated exactly; the
 * last test uses real time instead. Time moves in two ways: runFor lets timers fire on the way,
 * while advanceTo followed by runReady makes them late. The callbacks record what fired and when,
 * and each test compares that record with the schedule.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/runloop/run_loop.h"

namespace runloop {
namespace {

class TimerTest : public testing::Test {
 protected:
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  RunLoop loop{clock};
};

TEST_F(TimerTest, FirstTickComesOneIntervalAfterScheduling) {
  std::vector<Seconds> ticks;
  clock->advanceTo(10);
  loop.scheduleTimer(2, Repeat::repeating, [&](Timer&) { ticks.push_back(loop.now()); });
  // From 10, this ends at 11.9, just short of the first tick at 12. The 4.2 that follow end at
  // 16.1 and take in 12, 14 and 16.
  loop.runFor(1.9);
  EXPECT_TRUE(ticks.empty());
  loop.runFor(4.2);
  EXPECT_EQ(ticks, (std::vector<Seconds>{12, 14, 16}));
}

TEST_F(TimerTest, ALateRepeatingTimerTicksOnceAndKeepsItsSchedule) {
  std::vector<Seconds> ticks;
  loop.scheduleTimer(2, Repeat::repeating, [&](Timer&) { ticks.push_back(loop.now()); });
  clock->advanceTo(7.5);  // three ticks missed
  loop.runReady();
  EXPECT_EQ(ticks, (std::vector<Seconds>{7.5}));
  // 7.5 + 0.6 = 8.1, which passes the tick at 8 on the original grid of 2, 4, 6, 8. A timer that
  // counted anew from its late tick would wait until 9.5.
  loop.runFor(0.6);
  EXPECT_EQ(ticks, (std::vector<Seconds>{7.5, 8}));
}

TEST_F(TimerTest, OneShotFiresOnceAndIsThenInvalid) {
  int fired = 0;
  auto timer = loop.scheduleTimer(0.5, Repeat::once, [&](Timer&) { ++fired; });
  loop.runFor(5);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, InvalidateIsIdempotentAndSafeInsideItsOwnCallback) {
  int fired = 0;
  struct Target {
    int calls = 0;
  };
  auto target = std::make_shared<Target>();
  std::weak_ptr<Target> weakTarget = target;
  auto timer = loop.scheduleTimer(1, Repeat::repeating, [&fired, weakTarget](Timer& self) {
    ++fired;
    self.invalidate();
    self.invalidate();
    // The captured state outlives the callback's own run even though invalidate released it.
    if (auto alive = weakTarget.lock()) ++alive->calls;
  });
  loop.runFor(5);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(target->calls, 1);
  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, TimersDueTogetherFireInOrderOfTheirDeadlines) {
  std::vector<int> order;
  loop.scheduleTimer(3, Repeat::once, [&](Timer&) { order.push_back(3); });
  loop.scheduleTimer(1, Repeat::once, [&](Timer&) { order.push_back(1); });
  loop.scheduleTimer(2, Repeat::once, [&](Timer&) { order.push_back(2); });
  // Has the same deadline as the timer that records 1, and must fire after it: equal deadlines
  // keep the order of scheduling.
  loop.scheduleTimer(1, Repeat::once, [&](Timer&) { order.push_back(11); });
  clock->advanceTo(5);
  loop.runReady();
  EXPECT_EQ(order, (std::vector<int>{1, 11, 2, 3}));
}

TEST(RealClockTimer, FiresAfterRealTime) {
  RunLoop loop(std::make_shared<RealClock>());
  bool fired = false;
  loop.scheduleTimer(0.02, Repeat::once, [&](Timer&) { fired = true; });
  EXPECT_TRUE(loop.runUntil([&] { return fired; }, 5));
}

}  // namespace
}  // namespace runloop
