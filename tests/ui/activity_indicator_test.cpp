/*
 * Tests the activity indicator by its state and by what it draws on the harness's virtual clock.
 * The fixture lays a spinner over a full-screen dark view, so pixels that differ from that colour
 * count as the spinner's ink. Tests start or stop it, let time pass with wait, and render again to
 * compare pictures or to see whether the window asks for a new frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/activity_indicator.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

constexpr base::Color kDark{0, 0, 0.2f, 1};
constexpr base::Color kLight{1, 1, 1, 1};

class ActivityIndicatorTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    // Added before the spinner so that it lies beneath it and gives the ink probes one known
    // colour.
    background = add(std::make_shared<View>(base::Rect{0, 0, 320, 480}));
    background->setBackgroundColor(kDark);
    spinner = add(std::make_shared<ActivityIndicator>(base::Rect{145, 315, 30, 30}, ActivityIndicatorStyle::white));
  }

  // How many pixels of the spinner's frame differ between two screens.
  static int changedPixels(const testsupport::Screen& a, const testsupport::Screen& b) {
    int changed = 0;
    for (int y = 315; y < 345; ++y) {
      for (int x = 145; x < 175; ++x) {
        // The half-point offsets probe the middle of each point. A difference of 30 or less in the
        // strongest channel is not counted as a change.
        changed += testsupport::distance(a.at(x + 0.5f, y + 0.5f), b.at(x + 0.5f, y + 0.5f)) > 30 ? 1 : 0;
      }
    }
    return changed;
  }

  std::shared_ptr<View> background;
  std::shared_ptr<ActivityIndicator> spinner;
};

TEST_F(ActivityIndicatorTest, HiddenUntilStartedAndHiddenAgainWhenStopped) {
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_FALSE(spinner->isAnimating());
  EXPECT_TRUE(spinner->hidesWhenStopped());
  EXPECT_FALSE(render().hasInk({145, 315, 30, 30}, kDark));

  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  EXPECT_TRUE(spinner->isAnimating());
  const auto ink = render().inkBounds({145, 315, 30, 30}, kDark);
  ASSERT_TRUE(ink.has_value());
  // The small styles draw 20 points across, centred in the frame.
  EXPECT_NEAR(ink->x(), 150, 1.5f);
  EXPECT_NEAR(ink->maxX(), 170, 1.5f);
  // The frame is 30 points high, so a drawing of 20 leaves 5 above it: 315 + 5 = 320.
  EXPECT_NEAR(ink->y(), 320, 1.5f);

  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_FALSE(spinner->isAnimating());
}

TEST_F(ActivityIndicatorTest, WithoutHidingWhenStoppedItStaysShownButStill) {
  spinner->setHidesWhenStopped(false);
  EXPECT_FALSE(spinner->isHidden());
  // Not hidden and yet without ink: here the empty picture comes from being stopped, not from the
  // view being hidden.
  EXPECT_FALSE(render().hasInk({145, 315, 30, 30}, kDark)) << "a stopped spinner draws nothing";
  spinner->startAnimating();
  spinner->stopAnimating();
  EXPECT_FALSE(spinner->isHidden());
  spinner->setHidesWhenStopped(true);
  EXPECT_TRUE(spinner->isHidden());
}

TEST_F(ActivityIndicatorTest, ItTurnsWithTheClockAndAsksForFramesWhileRunning) {
  spinner->startAnimating();
  const testsupport::Screen first = render();
  // Rendering has to come first: it settles the request for a frame made by starting, so the
  // request seen after the wait comes from the passing time.
  EXPECT_FALSE(window().needsRender());
  wait(0.25);
  EXPECT_TRUE(window().needsRender());
  // A quarter of a second is a quarter turn, three of the twelve steps, so the two pictures must
  // differ.
  const testsupport::Screen later = render();
  EXPECT_GT(changedPixels(first, later), 10);

  // A whole turn later the spinner stands where it stood.
  wait(0.75);
  EXPECT_EQ(changedPixels(first, render()), 0);

  spinner->stopAnimating();
  // Uses up the frame that stopping may have asked for. A request after the next wait would then
  // mean that the spinner is still running.
  render();
  wait(0.5);
  EXPECT_FALSE(window().needsRender());
}

TEST_F(ActivityIndicatorTest, TheLeadingSpokeStepsTwelveTimesATurn) {
  EXPECT_EQ(ActivityIndicator::leadingSpoke(0), 0);
  // The extra 0.001 puts the time just past the step's edge, away from rounding. Further down,
  // 0.999 * 12 is 11.988 and gives spoke 11, and 2.5 keeps just its half turn, which gives spoke
  // 6.
  EXPECT_EQ(ActivityIndicator::leadingSpoke(1.0 / 12 + 0.001), 1);
  EXPECT_EQ(ActivityIndicator::leadingSpoke(0.999), 11);
  EXPECT_EQ(ActivityIndicator::leadingSpoke(2.5), 6);
}

TEST_F(ActivityIndicatorTest, TheGrayStyleShowsOnALightBackground) {
  background->setBackgroundColor(kLight);
  spinner->setStyle(ActivityIndicatorStyle::gray);
  spinner->startAnimating();
  const testsupport::Screen screen = render();
  // The paper has red 255, so a red below 140 can only come from the darker spokes.
  EXPECT_GT(screen.countPixels({145, 315, 30, 30}, [](const testsupport::Pixel& p) { return p.red < 140; }), 10);

  spinner->setStyle(ActivityIndicatorStyle::white);
  EXPECT_FALSE(render().hasInk({145, 315, 30, 30}, kLight, 40)) << "white on white";
}

TEST_F(ActivityIndicatorTest, TheLargeStyleIsLarger) {
  spinner->setFrame({140, 300, 40, 40});
  spinner->setStyle(ActivityIndicatorStyle::whiteLarge);
  spinner->startAnimating();
  const auto ink = render().inkBounds({140, 300, 40, 40}, kDark);
  ASSERT_TRUE(ink.has_value());
  // The limit lies well above the 20 points of the small styles, and the frame grew to 40 so that
  // the larger drawing has room.
  EXPECT_GT(ink->width(), 33);
}

TEST_F(ActivityIndicatorTest, ARunningSpinnerDoesNotKeepTheLoopBusy) {
  spinner->startAnimating();
  // Settling must succeed although the spinner never ends by itself; an animation counted as
  // pending work would keep the loop from becoming idle.
  EXPECT_TRUE(settle());
  spinner->removeFromSuperview();
  spinner.reset();
  // Runs whatever the spinner may have left in the loop, now that the window and the fixture have
  // both let go of it.
  wait(1);
}

}  // namespace
}  // namespace ui
