/*
 * Drives a ScrollView with simulated touches, wheel steps and waits, then checks its offset, the
 * events a button inside it hears, and the rendered pixels. The base fixture puts the view at 100
 * to 300 down the window with content 500 high, so the offset rests between 0 and 300, and content
 * point y shows at window point y + 100 - offset. The gliding tests build on that fixture with
 * much longer content, and place their checks by the time since the finger let go. Those checks
 * must run in rising order of time, because the clock is only moved on by waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/scroll_indicator.h"
#include "platform/ui/scroll_view.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

constexpr base::Color kPaper{1, 1, 1, 1};
constexpr base::Color kRed{1, 0, 0, 1};
constexpr base::Color kBlue{0, 0, 1, 1};

class ScrollViewTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    // A white view behind everything, so that pixel checks can tell painted content and the
    // indicator from bare background.
    add(std::make_shared<View>(base::Rect{0, 0, 320, 480}))->setBackgroundColor(kPaper);
    scroll = add(std::make_shared<ScrollView>(base::Rect{0, 100, 320, 200}));
    // The content is as wide as the view, so there is nothing to scroll sideways. Downwards the
    // largest resting offset is 500 - 200 = 300, the end that the tests below count on.
    scroll->setContentSize({320, 500});
  }

  // A button inside the content that names the events it sends.
  std::shared_ptr<Button> addButton(base::Rect frame) {
    // The frame is in content coordinates. {20, 20, 280, 40} covers 120 to 160 down the window
    // while the offset is 0.
    auto button = std::make_shared<Button>(ButtonType::roundedRect, frame);
    const std::vector<std::pair<ControlEvent, std::string>> names = {
        {ControlEvent::touchDown, "down"},         {ControlEvent::touchDragExit, "exit"},
        {ControlEvent::touchUpInside, "up inside"}, {ControlEvent::touchUpOutside, "up outside"},
        {ControlEvent::touchCancel, "cancel"},
    };
    for (const auto& [event, name] : names) {
      // The init-capture gives the closure its own copy of the name. That copy is needed: the
      // closure runs long after this loop has ended, and C++17 does not let a lambda capture a
      // structured binding directly.
      button->addTarget(listener, [this, name = name] { events.push_back(name); }, event);
    }
    scroll->addSubview(button);
    return button;
  }

  std::shared_ptr<ScrollView> scroll;
  // Passed to addTarget as the target of the actions. The number itself is never read.
  std::shared_ptr<int> listener = std::make_shared<int>(0);
  std::vector<std::string> events;
};

TEST_F(ScrollViewTest, TheContentFollowsTheFingerAndSpringsBackToItsEdges) {
  // Eight moves of 10 points; the drag begins with the first, and the content follows the
  // finger from there on, without a jump.
  drag({160, 250}, {160, 170});
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 70}));
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_FALSE(scroll->isMovingOnItsOwn()) << "let go without speed";

  // Each drag is eight moves of 21.25 points, of which seven move the content, 148.75 points.
  // Starting from 70, two drags would reach 367.5 at full share, so the second one surely pulls
  // past 300.
  drag({160, 280}, {160, 110});
  drag({160, 280}, {160, 110});
  EXPECT_GT(scroll->contentOffset().y, 300) << "pulled beyond the end";
  wait(scroll_motion::kSpringDuration);
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 300})) << "back at content height less bounds height";

  // Back down in moves of 22.5 points, 157.5 of them followed per drag. From 300 that is 15 points
  // more than the way to the top, so the second drag ends above it.
  drag({160, 110}, {160, 290});
  drag({160, 110}, {160, 290});
  EXPECT_LT(scroll->contentOffset().y, 0);
  wait(scroll_motion::kSpringDuration);
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 0}));
}

TEST_F(ScrollViewTest, BeyondAnEndTheContentFollowsTheFingerLessAndLessAndSpringsBack) {
  // Where the drag begins: at the top, dragging down; at the bottom, dragging up.
  for (const float end : {0.0f, 300.0f}) {
    // Starts again for each end. The first pull only has to give a share below 1, and each later
    // one a share below that of the pull before it.
    float lastFraction = 1;
    for (const float beyond : {20.0f, 80.0f, 200.0f}) {
      SCOPED_TRACE(testing::Message() << "end " << end << ", finger " << beyond << " beyond");
      // Puts the content exactly on the end, so the whole way of the finger after the threshold
      // counts as overshoot.
      scroll->setContentOffset({0, end});
      const float direction = end == 0 ? 1.0f : -1.0f;
      // The drag begins with the first move, and the finger goes `beyond` on from there.
      const float start = 200 - direction * 90;
      // At the top the finger starts at 110 and moves down, at the bottom at 290 and moves up.
      // Either way it starts inside the view, with room for 200 points of travel beyond the
      // threshold.
      press({160, start});
      move({160, start + direction * ScrollView::kDragThreshold});
      move({160, start + direction * (ScrollView::kDragThreshold + beyond)});
      release({160, start + direction * (ScrollView::kDragThreshold + beyond)});
      // The share of the finger's way that the content went along with, without its sign so that
      // one check serves both ends. With the finger 200 beyond, a share over 0.25 means that the
      // content moved more than 50 points.
      const float fraction = std::fabs(scroll->contentOffset().y - end) / beyond;
      EXPECT_LE(fraction, scroll_motion::kRubberBandFraction);
      EXPECT_GT(fraction, 0.25f);
      EXPECT_LT(fraction, lastFraction) << "the further the finger, the smaller the share";
      lastFraction = fraction;

      const float pulled = scroll->contentOffset().y;
      // The spring is quick at first: after a third of its time less than half of the pull is
      // left, yet the content has not arrived.
      wait(scroll_motion::kSpringDuration / 3);
      window().displayPass();
      EXPECT_LT(std::fabs(scroll->contentOffset().y - end), std::fabs(pulled - end) / 2);
      EXPECT_NE(scroll->contentOffset().y, end);
      // Together with the first third this stops 5 ms short of the full duration, and the last
      // wait completes it. The two checks thus pin the end of the spring to within 5 ms.
      wait(scroll_motion::kSpringDuration * 2 / 3 - 0.005);
      window().displayPass();
      EXPECT_NE(scroll->contentOffset().y, end) << "not before its time";
      EXPECT_TRUE(scroll->isMovingOnItsOwn());
      wait(0.005);
      EXPECT_EQ(scroll->contentOffset().y, end);
      EXPECT_FALSE(scroll->isMovingOnItsOwn());
    }
  }
}

TEST_F(ScrollViewTest, ContentThatFitsDoesNotScroll) {
  // 150 points of content in a view 200 high leave no way to scroll. The drag goes sideways as
  // well, to show that neither axis gives.
  scroll->setContentSize({320, 150});
  drag({160, 250}, {100, 120});
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 0}));
}

TEST_F(ScrollViewTest, AMoveShorterThanTheThresholdIsNoDrag) {
  // The whole way is one point short of the threshold and is split into two moves, so neither a
  // single move nor their sum may begin a drag.
  drag({160, 250}, {160, 250 - ScrollView::kDragThreshold + 1}, 2);
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 0}));
}

TEST_F(ScrollViewTest, ADragThatBeginsOnAButtonIsTakenOverAndCancelsTheButton) {
  auto button = addButton({20, 20, 280, 40});
  // Window point 140 is content point 40, the middle of the button, which lies at 120 to 160.
  press({160, 140});
  EXPECT_TRUE(button->isHighlighted());
  // 5 points from the press is still under the threshold, so the touch remains the button's.
  move({160, 135});
  EXPECT_TRUE(button->isHighlighted()) << "not a drag yet";
  // 30 points from the press begins the drag. The scroll view takes the touch and the button is
  // cancelled, which also ends its highlight.
  move({160, 110});
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_TRUE(scroll->isDragging());
  move({160, 90});
  // The button has already had its cancel, so this release must not reach it as an up event. The
  // content moved from 110 to 90, the 20 points checked below.
  release({160, 90});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
  // From where the drag was taken over, the content follows the finger.
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 20}));
}

TEST_F(ScrollViewTest, ATapOnAButtonInsideStillReachesIt) {
  addButton({20, 20, 280, 40});
  press({160, 140});
  // 3 across and 4 down is a way of 5 points, under the threshold and still on the button, so the
  // touch ends as a tap.
  move({163, 144});
  release({163, 144});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 0}));
}

TEST_F(ScrollViewTest, WithoutScrollingTheButtonKeepsItsTouch) {
  addButton({20, 20, 280, 40});
  scroll->setScrollEnabled(false);
  // The finger ends 100 points below the button's lower edge at 160. With scrolling off nothing
  // takes the touch away, so the button follows it out and hears an ordinary release outside
  // instead of a cancel.
  drag({160, 140}, {160, 260});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "up outside"}));
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 0}));
}

TEST_F(ScrollViewTest, AMoveAcrossADirectionThatCannotScrollIsLeftToTheButton) {
  addButton({20, 20, 280, 40});
  press({160, 140});
  // 130 points sideways is far over the threshold, but the content is no wider than the view and
  // cannot follow. The finger is still on the button, whose right edge is at 300, so the release
  // counts as inside.
  move({290, 140});
  EXPECT_FALSE(scroll->isDragging());
  release({290, 140});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));
}

TEST_F(ScrollViewTest, TheContentIsClippedAndDrawnAtTheOffset) {
  auto red = std::make_shared<View>(base::Rect{0, 0, 320, 50});
  red->setBackgroundColor(kRed);
  auto blue = std::make_shared<View>(base::Rect{0, 250, 320, 50});
  blue->setBackgroundColor(kBlue);
  scroll->addSubview(red);
  scroll->addSubview(blue);

  // At offset 0 the red band covers 100 to 150 in the window, and the probe at 110 falls inside
  // it.
  testsupport::Screen before = render();
  EXPECT_TRUE(testsupport::pixelNear(before.at(160, 110), kRed));
  // The blue band lies at 350 in the window, below the scroll view's bottom at 300.
  EXPECT_TRUE(testsupport::pixelNear(before.at(160, 360), kPaper));

  // Everything moves up by 200: blue now covers 150 to 200 and red would lie at -100 to -50,
  // outside the window. The probe at 110 is content point 210, between the bands, where the
  // background shows through.
  scroll->setContentOffset({0, 200});
  testsupport::Screen after = render();
  EXPECT_TRUE(testsupport::pixelNear(after.at(160, 160), kBlue));
  EXPECT_TRUE(testsupport::pixelNear(after.at(160, 110), kPaper));
  EXPECT_TRUE(testsupport::pixelNear(after.at(160, 90), kPaper)) << "nothing above the view";
}

TEST_F(ScrollViewTest, TheOffsetSetInCodeIsTakenAsGiven) {
  // Setting the offset does not clamp it to the end at 300; the two values are reported
  // independently.
  scroll->setContentOffset({0, 1000});
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 1000}));
  EXPECT_EQ(scroll->maximumContentOffset(), (base::Point{0, 300}));
  const std::shared_ptr<ScrollView> kept = scroll;
  // Content at rest keeps its offset when the view leaves the window, even one beyond the end.
  // Content in motion is treated differently, as the test of leaving the window during a glide
  // shows.
  scroll->removeFromSuperview();
  EXPECT_EQ(kept->contentOffset(), (base::Point{0, 1000})) << "also out of the window";
}

TEST_F(ScrollViewTest, ABarAlongTheRightEdgeShowsThePartInSightWhileTheContentMoves) {
  // The strip of the window along the view's right edge. No test content reaches into it here, so
  // whatever differs from paper is the bar.
  const base::Rect edge{300, 100, 20, 200};
  EXPECT_FALSE(render().hasInk(edge, kPaper)) << "no bar while nothing moved";
  press({160, 290});
  // The first move only begins the drag. The second carries the content along by 60 points, the
  // offset that the bar's place is worked out from.
  move({160, 280});
  move({160, 220});
  const testsupport::Screen dragging = render();
  const std::optional<base::Rect> bar = dragging.inkBounds(edge, kPaper);
  ASSERT_TRUE(bar.has_value());
  // 200 of the 500 points are in sight: the bar fills 2/5 of its 196-point way down the
  // edge, and lies 60/300 of the rest of the way down, as the content does.
  EXPECT_NEAR(bar->x(), 320 - ScrollIndicator::kInset - ScrollIndicator::kThickness, 0.5f);
  EXPECT_NEAR(bar->width(), ScrollIndicator::kThickness, 0.5f);
  EXPECT_NEAR(bar->height(), 196 * 2.0f / 5, 1);
  // The bar is 78.4 long, which leaves 117.6 of its way free. A fifth of that is 23.52, so its top
  // lies at 100 + 2 + 23.52 = 125.52.
  EXPECT_NEAR(bar->y(), 100 + 2 + (196 - 196 * 2.0f / 5) * 60 / 300, 1);
  // Taken once, while dragging. The content stands still after the release, so the same point
  // serves to follow the bar's fading.
  const base::Point middle{bar->x() + bar->width() / 2, bar->y() + bar->height() / 2};
  EXPECT_TRUE(testsupport::pixelNear(dragging.at(middle), {0.5f, 0.5f, 0.5f, 1}, 6)) << dragging.at(middle);

  release({160, 220});
  wait(ScrollIndicator::kHoldDuration - 0.01);
  EXPECT_TRUE(testsupport::pixelNear(render().at(middle), {0.5f, 0.5f, 0.5f, 1}, 6)) << "it holds a moment";
  // Completes the hold and half of the fade. The bar's grey of 0.5 is then halfway to the white
  // behind it: 0.75.
  wait(0.01 + ScrollIndicator::kFadeDuration / 2);
  EXPECT_TRUE(testsupport::pixelNear(render().at(middle), {0.75f, 0.75f, 0.75f, 1}, 6)) << "then fades";
  wait(ScrollIndicator::kFadeDuration / 2);
  EXPECT_FALSE(render().hasInk(edge, kPaper));
  // Once the bar is gone nothing may go on asking for frames.
  EXPECT_FALSE(window().needsRender());

  // Pulled beyond the top, the bar stays at the top and shortens by as much.
  drag({160, 110}, {160, 190});
  // The drag carried the content 70 points back from 60, so it passed the top by 10 at full share
  // and by less after the pull's resistance.
  const std::optional<base::Rect> pulled = render().inkBounds(edge, kPaper);
  ASSERT_TRUE(pulled.has_value());
  EXPECT_NEAR(pulled->y(), 102, 1);
  // The offset is negative here, so adding it takes the overshoot off the bar's usual 78.4.
  EXPECT_NEAR(pulled->height(), 196 * 2.0f / 5 + scroll->contentOffset().y, 1);
}

TEST_F(ScrollViewTest, TheBarIsSizedByTheFractionOfTheContentInSight) {
  const struct {
    float contentHeight;
    // 196 × 200 / contentHeight, for example 196 × 200 / 2000 = 19.6. For 100000 that would be
    // 0.39, so the minimum length takes over.
    float barLength;
  } cases[] = {{400, 98}, {500, 78.4f}, {2000, 19.6f}, {100000, ScrollIndicator::kMinimumLength}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.contentHeight);
    scroll->setContentSize({320, test.contentHeight});
    scroll->setContentOffset({0, 0});
    // One wheel step brings up the bar without a touch. It moves the content too, which changes
    // the bar's place but not its length.
    window().wheelScroll({160, 200}, {0, 1});
    const std::optional<base::Rect> bar = render(2).inkBounds({300, 100, 20, 200}, kPaper);
    ASSERT_TRUE(bar.has_value());
    EXPECT_NEAR(bar->height(), test.barLength, 0.5f);
    // Lets the bar fade completely, so that the next case starts without one from this case.
    ASSERT_TRUE(settle());
  }
}

TEST_F(ScrollViewTest, TheWheelScrollsTheViewUnderThePointerWithinItsEnds) {
  const struct {
    float from;
    // A step is worth 40 points and a positive one raises the offset. From 280 a step would lead
    // to 320 and is held at 300; half a step back from there gives 280.
    float steps;
    float to;
  } cases[] = {
      {0, -1, 0},         // up at the top: nothing
      {0, 2, 80},         // two steps of a mouse wheel
      {0, 0.25f, 10},     // a touchpad's fraction of a step
      {280, 1, 300},      // down to the bottom end, no further
      {300, 3, 300},      // down at the bottom: nothing
      {300, -0.5f, 280},  // and back up
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.steps);
    scroll->setContentOffset({0, test.from});
    window().wheelScroll({160, 200}, {0, test.steps});
    EXPECT_EQ(scroll->contentOffset(), (base::Point{0, test.to}));
    // The wheel moves the content at once, with no glide or spring to follow.
    EXPECT_FALSE(scroll->isMovingOnItsOwn());
  }
  EXPECT_TRUE(render().hasInk({300, 100, 20, 200}, kPaper)) << "the bar shows";
  wait(ScrollIndicator::kHoldDuration + ScrollIndicator::kFadeDuration);
  EXPECT_FALSE(render().hasInk({300, 100, 20, 200}, kPaper)) << "and fades";

  // Over a button, or over a scroll view inside whose content fits, the scroll view beneath
  // scrolls; outside it, nothing does.
  scroll->setContentOffset({0, 0});
  // At offset 0 the button covers 120 to 160 in the window, so a wheel turned at 140 is over it.
  addButton({20, 20, 280, 40});
  auto inner = std::make_shared<ScrollView>(base::Rect{0, 100, 320, 60});
  inner->setContentSize({320, 60});
  scroll->addSubview(inner);
  window().wheelScroll({160, 140}, {0, 1});
  window().wheelScroll({160, 230}, {0, 1});
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 80}));
  // Window point 50 lies above the scroll view, which begins at 100.
  window().wheelScroll({160, 50}, {0, 1});
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 80}));
  EXPECT_EQ(events, std::vector<std::string>{}) << "the button heard no touch";
}

// A long content, flicked upwards at a speed by a finger that moves every frame and lets go
// still moving.
class GlideTest : public ScrollViewTest {
 protected:
  static constexpr runloop::Seconds kFrame = 1.0 / 60;
  static constexpr int kMoves = 6;

  void SetUp() override {
    // Must come first, because it creates the scroll view that the next line changes. The new end
    // is 10000 - 200 = 9800, far enough away for a flick from the top to die out before it.
    ScrollViewTest::SetUp();
    scroll->setContentSize({320, 10000});
  }

  // Returns the offset at release; the content has followed the finger from its first move.
  float flick(float speed, float fromY = 290) {
    // The way per frame at the given speed. At 1200 points a second it is 20, so six moves cover
    // 120 points and the content follows the last five, 100 points. The step must be long enough
    // for the first move to begin the drag; 10 points, from a speed of 600, are enough.
    const float step = speed * static_cast<float>(kFrame);
    drag({160, fromY}, {160, fromY - step * kMoves}, kMoves, kFrame);
    // The zero of all later times. It has to be read before anything waits again.
    released = now();
    return scroll->contentOffset().y;
  }

  // The offset that shows that long after the release.
  float offsetAfter(runloop::Seconds seconds) {
    // Waits for what is left until that moment, so repeated calls do not add up. A moment earlier
    // than one already asked for would make the wait negative.
    wait(released + seconds - now());
    window().displayPass();
    return scroll->contentOffset().y;
  }

  float speedAfter(runloop::Seconds seconds) {
    // The speed is the way covered in the 4 ms around the asked moment, divided by that time.
    const runloop::Seconds half = 0.002;
    // Read in a statement of its own, because the earlier offset must be taken before the clock
    // moves on; the order of two calls within one subtraction is not fixed.
    const float before = offsetAfter(seconds - half);
    return (offsetAfter(seconds + half) - before) / static_cast<float>(2 * half);
  }

  runloop::Seconds released = 0;
};

// The glide keeps 0.998 of its speed a millisecond, so it covers speed / (1000 ln(1 / 0.998))
// in all, less the slow tail below the speed at which it stops.
const double kDecayPerSecond = -1000 * std::log(scroll_motion::kDecelerationRate);

// With 0.998 kept per millisecond the decay is about 2.002 a second. Half a second leaves 36.8 per
// cent of the speed and a full second 13.5, so a flick at 2400 still moves at about 324 after one
// second.
TEST_F(GlideTest, AFlickGlidesOnAtItsSpeedAndSlowsByTheRateOfThePhone) {
  for (const float speed : {600.0f, 1200.0f, 2400.0f}) {
    SCOPED_TRACE(speed);
    scroll->setContentOffset({0, 0});
    const float releasedAt = flick(speed);
    EXPECT_NEAR(releasedAt, speed * kFrame * (kMoves - 1), 0.01f) << "the drag itself";
    EXPECT_TRUE(scroll->isMovingOnItsOwn());
    EXPECT_NEAR(speedAfter(0.01), speed * std::pow(0.998, 10), speed * 0.005);
    EXPECT_NEAR(speedAfter(0.5), speed * std::pow(0.998, 500), speed * 0.005);
    EXPECT_NEAR(speedAfter(1), speed * std::pow(0.998, 1000), speed * 0.005);

    // Solves speed × exp(-decay × t) = stop speed for t, the moment at which the glide is slow
    // enough to end.
    const runloop::Seconds stops = std::log(speed / scroll_motion::kStopSpeed) / kDecayPerSecond;
    offsetAfter(stops - 0.02);
    EXPECT_TRUE(scroll->isMovingOnItsOwn());
    const float end = offsetAfter(stops);
    EXPECT_FALSE(scroll->isMovingOnItsOwn());
    // The way is the integral of the falling speed up to that moment. At 1200 the full decay would
    // cover about 599 points, less the stop speed divided by the decay.
    EXPECT_NEAR(end - releasedAt, (speed - scroll_motion::kStopSpeed) / kDecayPerSecond, 0.5);
    // Two seconds later the content has not crept any further.
    EXPECT_EQ(offsetAfter(stops + 2), end);
  }
}

TEST_F(GlideTest, TheGlideDoesNotDependOnHowOftenItIsLookedAt) {
  flick(1200);
  const float atOnce = offsetAfter(0.8);
  // Ends the first glide and puts the content back, so that the second flick starts from the same
  // state.
  scroll->setContentOffset({0, 0});
  flick(1200);
  // Looks at the glide once per frame. If each look added a rounding or timing error, the sum
  // would show against the single look above.
  for (runloop::Seconds time = kFrame; time < 0.8; time += kFrame) {
    offsetAfter(time);
  }
  EXPECT_NEAR(offsetAfter(0.8), atOnce, 0.01f);
}

TEST_F(GlideTest, AFingerThatStopsBeforeLettingGoLeavesTheContentStill) {
  press({160, 290});
  for (int move = 1; move <= kMoves; ++move) {
    wait(kFrame);
    // The loop counter hides the fixture's method of the same name, hence this->. Twenty points a
    // frame is the pace of a flick at 1200, so only the pause that follows can take away the
    // glide.
    this->move({160, 290 - 20.0f * move});
  }
  wait(0.2);
  release({160, 290 - 20.0f * kMoves});
  EXPECT_FALSE(scroll->isMovingOnItsOwn());
}

TEST_F(GlideTest, ATouchDuringTheGlideStopsItAndIsNoTapOnWhatLiesBelow) {
  // A button under every point of the content.
  addButton({20, 0, 280, 10000});
  flick(1200);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"})) << "the flick took the touch over";
  // Drops the events of the flick, so that the list shows only what the stopping touch sends.
  events.clear();
  const float before = offsetAfter(0.2);
  press({160, 200});
  EXPECT_FALSE(scroll->isMovingOnItsOwn());
  EXPECT_EQ(scroll->contentOffset().y, before) << "stopped where it showed";
  // The finger stays down for half a second; the glide must not resume under it.
  wait(0.5);
  window().displayPass();
  EXPECT_EQ(scroll->contentOffset().y, before);
  release({160, 200});
  EXPECT_EQ(events, std::vector<std::string>{}) << "the button heard nothing";

  // Once still, the next touch is a tap again; a drag goes on from where the glide stopped.
  tap({160, 200});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));
  flick(1200);
  const float gliding = offsetAfter(0.1);
  // Four moves of 10 points: the touch stops the glide, the first move begins the drag and the
  // other three carry the content 30 points.
  drag({160, 200}, {160, 160}, 4);
  EXPECT_NEAR(scroll->contentOffset().y, gliding + 30, 0.01f) << "from the first move of 10 points on";
}

TEST_F(GlideTest, AWheelDuringTheGlideStopsItAndScrolls) {
  flick(1200);
  const float gliding = offsetAfter(0.1);
  window().wheelScroll({160, 200}, {0, 1});
  EXPECT_FALSE(scroll->isMovingOnItsOwn());
  // One step on from the offset at which the glide was caught, and still there later: the glide
  // does not continue after the wheel.
  EXPECT_EQ(offsetAfter(1), gliding + ScrollView::kWheelStep);
}

TEST_F(GlideTest, AGlideThatReachesAnEndSpringsBackToItInAboutAThirdOfASecond) {
  scroll->setContentSize({320, 500});
  scroll->setContentOffset({0, 100});
  // The drag itself takes the content from 100 to 200. At 1200 points a second the remaining 100
  // to the end take about 0.09 seconds.
  flick(1200);
  // Frame by frame until the content passes its end.
  runloop::Seconds reached = 0;
  while (offsetAfter(reached) <= 300) {
    // Keeps the loop from running for ever if the content never passes its end.
    ASSERT_LT(reached, 1) << "never reached the end";
    reached += 0.001;
  }
  float furthest = 0;
  // The search went in steps of 1 ms, so `reached` may be up to that much later than the crossing.
  // Stopping 10 ms before the spring's end keeps the loop clear of this error.
  for (runloop::Seconds time = reached; time < reached + scroll_motion::kSpringDuration - 0.01; time += 0.005) {
    const float offset = offsetAfter(time);
    EXPECT_GT(offset, 300) << "not back before its time, and never short of the end";
    furthest = std::max(furthest, offset);
  }
  EXPECT_GT(furthest, 305);
  EXPECT_LT(furthest, 330) << "a bounce, not a throw";
  EXPECT_TRUE(scroll->isMovingOnItsOwn());
  EXPECT_EQ(offsetAfter(reached + scroll_motion::kSpringDuration), 300);
  EXPECT_FALSE(scroll->isMovingOnItsOwn());
}

TEST_F(GlideTest, ContentThatShrinksUnderAGlideBringsItBackToTheNewEnd) {
  flick(1200);
  EXPECT_GT(offsetAfter(0.2), 200);
  // The new end is 400 - 200 = 200, while the glide has already reached about 298. The content is
  // suddenly beyond its end, and its spring is timed from this moment.
  scroll->setContentSize({320, 400});
  EXPECT_GT(offsetAfter(0.2 + scroll_motion::kSpringDuration / 2), 200);
  EXPECT_EQ(offsetAfter(0.2 + scroll_motion::kSpringDuration), 200);
  EXPECT_FALSE(scroll->isMovingOnItsOwn());
}

TEST_F(GlideTest, AnOffsetSetInCodeStopsTheGlideThere) {
  flick(1200);
  // Called only to move the clock into the glide; its result is not needed.
  offsetAfter(0.1);
  scroll->setContentOffset({0, 42});
  EXPECT_FALSE(scroll->isMovingOnItsOwn());
  EXPECT_EQ(offsetAfter(1), 42);
}

TEST_F(GlideTest, LeavingTheWindowBringsTheContentToRestAtOnce) {
  scroll->setContentOffset({0, 9750});
  // The drag would carry the content from 9750 to 9850, past the end at 9800, so it is let go
  // beyond the end and still moving.
  flick(1200);
  offsetAfter(0.1);
  EXPECT_GT(scroll->contentOffset().y, 9800) << "beyond the end when it leaves";
  const std::shared_ptr<ScrollView> kept = scroll;
  scroll->removeFromSuperview();
  EXPECT_FALSE(kept->isMovingOnItsOwn());
  // The way back is not played out without a window: the content is placed on its end at once.
  EXPECT_EQ(kept->contentOffset().y, 9800);
  EXPECT_TRUE(settle());
  // Nothing scheduled for the spring or the bar may be left behind in the loop.
  EXPECT_EQ(loop().pendingActivities(), 0);
}

TEST_F(GlideTest, SettleWaitsForTheGlideAndItsIndicator) {
  flick(1200);
  const runloop::Seconds stops = std::log(1200 / scroll_motion::kStopSpeed) / kDecayPerSecond;
  ASSERT_TRUE(settle());
  // The times add up because the bar begins its hold only when the glide has ended.
  EXPECT_NEAR(now() - released, stops + ScrollIndicator::kHoldDuration + ScrollIndicator::kFadeDuration, 0.001);
  EXPECT_FALSE(scroll->isMovingOnItsOwn());
}

// A host that paints a frame whenever the window asks, sixty times a second.
TEST_F(GlideTest, AGlidePaintsEveryFrameAndAStillScreenPaintsNone) {
  // Paints what the setup asked for, so that the frames counted below come from the flick alone.
  render();
  flick(600);
  const runloop::Seconds stops = std::log(600 / scroll_motion::kStopSpeed) / kDecayPerSecond;
  const runloop::Seconds fadeEnds = stops + ScrollIndicator::kHoldDuration + ScrollIndicator::kFadeDuration;
  std::vector<runloop::Seconds> painted;
  for (int frame = 1; frame <= 6 * 60; ++frame) {
    // Waits for the frame's own time since the release, so rounding does not pile up over the 360
    // frames.
    wait(released + frame * kFrame - now());
    if (window().needsRender()) {
      render();
      painted.push_back(frame * kFrame);
    }
  }
  int glideFrames = 0;
  int stillFrames = 0;
  for (const runloop::Seconds time : painted) {
    glideFrames += time < stops ? 1 : 0;
    // One frame is allowed after the stop to show the final position. After it the bar neither
    // moves nor changes until the hold ends.
    EXPECT_FALSE(time > stops + kFrame && time < stops + ScrollIndicator::kHoldDuration)
        << "a frame at " << time << " while the bar holds still";
    stillFrames += time > fadeEnds + kFrame ? 1 : 0;
  }
  // Counts the frame times strictly before the stop. A glide of 100.4 frames has 100 of them,
  // ceil(100.4) - 1, and one of exactly 100 frames has 99.
  EXPECT_EQ(glideFrames, static_cast<int>(std::ceil(stops / kFrame)) - 1) << "every frame of the glide";
  EXPECT_EQ(stillFrames, 0) << "a still screen paints nothing";
  EXPECT_FALSE(window().needsRender());
}

}  // namespace
}  // namespace ui
