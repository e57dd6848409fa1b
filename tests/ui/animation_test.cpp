/*
 * Tests animation blocks: what is recorded between begin and commit, what is shown while time
 * passes, and when the did-stop arrives. A view's model value changes at once, while its
 * presentation value travels there on the virtual clock. Most tests commit a block through the
 * fixture, move the clock with wait, and compare the two or read the contexts that the listener
 * collected. The tests at the end need no fixture: one runs without a loop, the other checks the
 * curves as plain functions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/ui/animation.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

class Listener : public AnimationDelegate {
 public:
  // Keeps the contexts in the order of arrival, but the finished flag of the latest stop alone.
  void animationDidStop(const std::string& context, bool finished) override {
    stops.push_back(context);
    lastFinished = finished;
  }
  std::vector<std::string> stops;
  bool lastFinished = false;
};

class AnimationTest : public testsupport::UiTest {
 protected:
  // Runs the changes between begin and commit, so that they are recorded in the block. The
  // listener is read at the time of the call; a test that resets it does so after committing.
  void commitBlock(const std::string& context, runloop::Seconds duration, const std::function<void()>& changes) {
    Animation::begin(context);
    Animation::setDuration(duration);
    Animation::setDelegate(listener);
    changes();
    Animation::commit();
  }

  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
  // The harness is a base class and is complete before this member is initialised, so the view can
  // join the window here.
  std::shared_ptr<View> view = add(std::make_shared<View>(base::Rect{0, 0, 100, 100}));
};

TEST_F(AnimationTest, ModelValuesChangeAtOnceAndOnlyTheDrawingMoves) {
  commitBlock("slide", 1, [&] {
    view->setFrame({200, 0, 100, 100});
    view->setAlpha(0);
  });
  EXPECT_EQ(view->frame(), (base::Rect{200, 0, 100, 100}));
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(view->presentationFrame(), (base::Rect{0, 0, 100, 100}));
  EXPECT_FLOAT_EQ(view->presentationAlpha(), 1);

  wait(0.5);
  // Ease in and out: halfway in time is halfway in value, a quarter in is well short of it.
  EXPECT_NEAR(view->presentationFrame().x(), 100, 0.5);
  EXPECT_NEAR(view->presentationAlpha(), 0.5, 0.01);
  // The argument is a moment on the clock, not a fraction, and may lie before now. At a steady
  // speed x would be 50 here and 150 at 0.75, so the limits of 40 and 160 show the easing at both
  // ends.
  EXPECT_LT(view->presentationFrame(0.25).x(), 40);
  EXPECT_GT(view->presentationFrame(0.75).x(), 160);
  EXPECT_TRUE(view->isAnimating(now()));

  wait(0.5);
  EXPECT_EQ(view->presentationFrame(), view->frame());
  EXPECT_FALSE(view->isAnimating(now()));
}

TEST_F(AnimationTest, DidStopComesOnceAfterTheDuration) {
  commitBlock("fade", 0.65, [&] { view->setAlpha(0); });
  wait(0.6);
  EXPECT_TRUE(listener->stops.empty());
  EXPECT_EQ(Animation::blocksInFlight(), 1);
  // Brings the clock from 0.6 to 0.65, just to the end of the duration.
  wait(0.05);
  EXPECT_EQ(listener->stops, std::vector<std::string>{"fade"});
  EXPECT_TRUE(listener->lastFinished);
  wait(5);
  EXPECT_EQ(listener->stops.size(), 1u);
  EXPECT_EQ(Animation::blocksInFlight(), 0);
}

TEST_F(AnimationTest, DidStopComesAlsoWhenNothingChanged) {
  commitBlock("nothing", 0.65, [] {});
  wait(0.64);
  EXPECT_TRUE(listener->stops.empty());
  wait(0.01);
  EXPECT_EQ(listener->stops, std::vector<std::string>{"nothing"});
}

TEST_F(AnimationTest, ZeroDurationStopsOnALaterTurnNeverInsideCommit) {
  commitBlock("instant", 0, [&] { view->setAlpha(0.5f); });
  // Even with no duration the callback waits for the loop, so code that commits a block is never
  // re-entered by its own did-stop. One turn delivers it without moving the clock.
  EXPECT_TRUE(listener->stops.empty());
  EXPECT_FLOAT_EQ(view->presentationAlpha(), 0.5f);
  turn();
  EXPECT_EQ(listener->stops, std::vector<std::string>{"instant"});
  EXPECT_EQ(now(), 0);
}

TEST_F(AnimationTest, DidStopComesWhenTheViewsWereRemoved) {
  commitBlock("gone", 0.3, [&] { view->setFrame({0, 400, 100, 100}); });
  // Takes the view out of the window and drops the fixture's reference; the did-stop must depend
  // on the block's duration, not on the views it changed.
  view->removeFromSuperview();
  view.reset();
  wait(0.3);
  EXPECT_EQ(listener->stops, std::vector<std::string>{"gone"});
}

TEST_F(AnimationTest, ADestroyedDelegateIsNotCalled) {
  commitBlock("orphan", 0.3, [&] { view->setAlpha(0); });
  std::weak_ptr<Listener> watched = listener;
  listener.reset();
  // Makes sure that the pending block does not keep the delegate alive. If it did, the rest would
  // not test a destroyed one.
  ASSERT_TRUE(watched.expired());
  wait(1);
  EXPECT_EQ(Animation::blocksInFlight(), 0);
}

TEST_F(AnimationTest, ADidStopActionRunsWhileItsTargetLives) {
  std::vector<std::string> calls;
  auto owner = std::make_shared<int>(0);
  // The first round ends its wait while the owner still lives, so its action runs. The owner is
  // then reset, and the second block is set up with an empty one, so its action must stay silent.
  for (const char* context : {"kept", "dropped"}) {
    Animation::begin(context);
    Animation::setDuration(0.2);
    Animation::setDidStop(owner, [&](const std::string& name, bool) { calls.push_back(name); });
    Animation::commit();
    wait(0.2);
    owner.reset();
  }
  EXPECT_EQ(calls, std::vector<std::string>{"kept"});
}

TEST_F(AnimationTest, SettleWaitsForTheDidStop) {
  commitBlock("slide", 0.65, [&] { view->setFrame({320, 0, 100, 100}); });
  // A block in flight counts as pending activity until its did-stop. That is why settling moves
  // the clock to 0.65 and not less.
  EXPECT_EQ(loop().pendingActivities(), 1);
  EXPECT_TRUE(settle());
  EXPECT_EQ(listener->stops.size(), 1u);
  EXPECT_DOUBLE_EQ(now(), 0.65);
  EXPECT_EQ(loop().pendingActivities(), 0);
}

TEST_F(AnimationTest, TheDurationAndCurveSetLastInTheBlockApply) {
  Animation::begin("late settings");
  view->setFrame({100, 0, 100, 100});
  // Set after the change and still in force: with two seconds and a linear curve, half a second is
  // a quarter of the way, which puts x at 25.
  Animation::setDuration(2);
  Animation::setCurve(AnimationCurve::linear);
  Animation::commit();
  wait(0.5);
  EXPECT_NEAR(view->presentationFrame().x(), 25, 0.01);
}

TEST_F(AnimationTest, ANewAnimationStartsFromWhatIsShown) {
  commitBlock("out", 1, [&] { view->setFrame({100, 0, 100, 100}); });
  wait(0.5);
  // Begins at the 50 shown at this moment, not at the model's 100. Half of its second later it is
  // midway from 50 to 0, at 25. The first block still reports its own stop at 1 second, ahead of
  // this one at 1.5.
  commitBlock("back", 1, [&] { view->setFrame({0, 0, 100, 100}); });
  EXPECT_NEAR(view->presentationFrame().x(), 50, 0.5);
  wait(0.5);
  EXPECT_NEAR(view->presentationFrame().x(), 25, 0.5);
  wait(0.5);
  EXPECT_EQ(view->presentationFrame().x(), 0);
  EXPECT_EQ(listener->stops, (std::vector<std::string>{"out", "back"}));
}

TEST_F(AnimationTest, AChangeOutsideABlockShowsAtOnce) {
  commitBlock("fade", 1, [&] { view->setAlpha(0); });
  wait(0.5);
  // Ends the running fade for this value, so 0.8 shows without any travel. The block itself goes
  // on to its one did-stop.
  view->setAlpha(0.8f);
  EXPECT_FLOAT_EQ(view->presentationAlpha(), 0.8f);
  wait(1);
  EXPECT_EQ(listener->stops.size(), 1u);
}

TEST_F(AnimationTest, NestedBlocksEachStopOnce) {
  Animation::begin("outer");
  Animation::setDuration(1);
  Animation::setDelegate(listener);
  view->setAlpha(0);
  // Committed while the outer block is still open. Each keeps its own duration: at 0.5 seconds the
  // inner has arrived and reported, while the outer is halfway.
  commitBlock("inner", 0.25, [&] { view->setFrame({50, 0, 100, 100}); });
  Animation::commit();
  wait(0.5);
  EXPECT_EQ(listener->stops, std::vector<std::string>{"inner"});
  EXPECT_EQ(view->presentationFrame().x(), 50);
  EXPECT_GT(view->presentationAlpha(), 0.1f);
  wait(0.5);
  EXPECT_EQ(listener->stops, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(AnimationTest, ACommitWithoutBeginIsIgnored) {
  Animation::commit();
  // A stray commit must neither start a block nor leave the recording state open for later
  // changes.
  EXPECT_EQ(Animation::blocksInFlight(), 0);
  EXPECT_FALSE(Animation::isRecording());
}

// Uses no fixture, so no harness creates a run loop. With no clock to move it, the change shows in
// full at once, and the log says that the did-stop will not come.
TEST(AnimationWithoutLoop, ChangesShowAtOnceAndTheBlockIsDropped) {
  View view({0, 0, 10, 10});
  base::LogCapture log;
  Animation::begin("early");
  Animation::setDuration(1);
  view.setFrame({50, 0, 10, 10});
  Animation::commit();
  EXPECT_EQ(view.presentationFrame(), view.frame());
  EXPECT_EQ(Animation::blocksInFlight(), 0);
  EXPECT_TRUE(log.contains("Animation committed without a run loop: no did-stop will come."));
}

TEST(AnimationCurve, EaseInOutIsSymmetricAndMonotonic) {
  float previous = 0;
  for (int step = 0; step <= 20; ++step) {
    const float t = static_cast<float>(step) / 20;
    const float value = curveProgress(AnimationCurve::easeInOut, t);
    EXPECT_GE(value, previous);
    // Symmetry means that the values at t and at 1 - t add up to 1, for instance those at 0.25 and
    // 0.75.
    EXPECT_NEAR(value, 1 - curveProgress(AnimationCurve::easeInOut, 1 - t), 1e-4);
    previous = value;
  }
  EXPECT_FLOAT_EQ(curveProgress(AnimationCurve::easeInOut, 0), 0);
  EXPECT_NEAR(curveProgress(AnimationCurve::easeInOut, 1), 1, 1e-5);
  EXPECT_LT(curveProgress(AnimationCurve::easeIn, 0.5f), 0.5f);
  EXPECT_GT(curveProgress(AnimationCurve::easeOut, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(curveProgress(AnimationCurve::linear, 0.3f), 0.3f);
}

}  // namespace
}  // namespace ui
