/*
 * Taps a two-segment SegmentedControl at points worked out from its own segment rectangles, and
 * checks its size, selection, change events and painted colours. The fixture builds the control
 * from titles, moves it to a known place over white paper, and records the selected index whenever
 * the control reports a change. A test can thus tell a selection made by touch, which is reported,
 * from one made in code, which is not.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/segmented_control.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

constexpr base::Color kPaper{1, 1, 1, 1};
constexpr base::Color kTint{0.8f, 0.1f, 0.1f, 1};

class SegmentedControlTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    add(std::make_shared<View>(base::Rect{0, 0, 320, 480}))->setBackgroundColor(kPaper);
    control = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"Most Popular", "Newest"}));
    // Only the place is changed. The width and height are those the control chose for its titles,
    // and the probes below rely on the origin at 40, 100.
    control->setFrame({40, 100, control->frame().width(), control->frame().height()});
    // Reads the index while the event is being sent, so the list also shows that the selection is
    // already updated by then.
    control->addTarget(listener, [this] { changes.push_back(control->selectedSegmentIndex()); },
                       ControlEvent::valueChanged);
  }

  base::Point centreOf(int segment) const {
    // The segment's rectangle is relative to the control, so the control's origin is added to get
    // a window point.
    const base::Rect rect = control->segmentRect(segment);
    return {40 + rect.x() + rect.width() / 2, 100 + rect.height() / 2};
  }

  std::shared_ptr<SegmentedControl> control;
  std::shared_ptr<int> listener = std::make_shared<int>(0);
  std::vector<int> changes;
};

TEST_F(SegmentedControlTest, MadeFromTitlesItFitsThemInEqualSegments) {
  EXPECT_EQ(control->numberOfSegments(), 2);
  EXPECT_EQ(control->titleForSegment(0), "Most Popular");
  EXPECT_EQ(control->titleForSegment(1), "Newest");
  // An index past the last segment gives an empty title.
  EXPECT_EQ(control->titleForSegment(2), "");
  EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
  const float width = control->frame().width();
  // The room of 1000 points is far wider than the title, so the measured width is that of the
  // uncut text.
  const float widest = graphics::measureText("Most Popular", graphics::Font::boldSystem(13), {1000, 100},
                                             graphics::LineBreakMode::clip)
                           .width;
  // Half of the control belongs to one segment, so the longer title must fit with space to spare.
  EXPECT_GT(width / 2, widest);
  EXPECT_EQ(control->segmentRect(0).width(), control->segmentRect(1).width());
  EXPECT_EQ(control->frame().height(), 44);

  // The style decides the height, 44 or 30, and leaves the width alone.
  control->setStyle(SegmentedControlStyle::bar);
  EXPECT_EQ(control->frame().height(), 30);
  EXPECT_EQ(control->frame().width(), width);
  EXPECT_EQ(control->shownText(), "Most Popular | Newest");
}

TEST_F(SegmentedControlTest, ATapThatChangesTheSelectionSendsValueChangedOnce) {
  control->setSelectedSegmentIndex(0);
  EXPECT_TRUE(changes.empty()) << "setting the index in code sends nothing";

  tap(centreOf(1));
  EXPECT_EQ(control->selectedSegmentIndex(), 1);
  EXPECT_EQ(changes, std::vector<int>{1});

  // The segment is already selected, so the list must still hold the single entry from the first
  // tap.
  tap(centreOf(1));
  EXPECT_EQ(changes, std::vector<int>{1}) << "the selected segment again changes nothing";

  tap(centreOf(0));
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
}

TEST_F(SegmentedControlTest, ATouchThatEndsOutsideOrIsCancelledSelectsNothing) {
  control->setSelectedSegmentIndex(0);
  press(centreOf(1));
  // 300 is well below the control, which ends at 144, so the release falls outside and the press
  // has no effect.
  move({centreOf(1).x, 300});
  release({centreOf(1).x, 300});
  press(centreOf(1));
  window().cancelTouch();
  EXPECT_EQ(control->selectedSegmentIndex(), 0);
  EXPECT_TRUE(changes.empty());
}

TEST_F(SegmentedControlTest, AnIndexOutOfRangeSelectsNone) {
  // Valid indices here are 0 and 1. Anything above or below is turned into no selection and not
  // moved to the nearest segment.
  control->setSelectedSegmentIndex(5);
  EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
  control->setSelectedSegmentIndex(-3);
  EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(SegmentedControlTest, TheBarStylePaintsInTheTintWithTheSelectedSegmentDarker) {
  control->setStyle(SegmentedControlStyle::bar);
  control->setTintColor(kTint);
  control->setSelectedSegmentIndex(0);
  const testsupport::Screen screen = render();
  // Near the bottom edge, below the titles, where the gradient reaches the tint.
  const testsupport::Pixel selected = screen.at(42 + 4, 127);
  // The bar style is 30 high and ends at 130, so 127 is three points above its bottom edge. Both
  // probes stay 6 points in from the control's outer sides.
  const testsupport::Pixel other = screen.at(control->segmentRect(1).maxX() + 40 - 6, 127);
  EXPECT_GT(other.red, 150);
  EXPECT_LT(other.green, 80);
  // The tint's red is about 204 of 255. The selected segment must be at least 40 levels darker, a
  // difference that the eye can see.
  EXPECT_LT(selected.red, other.red - 40);
  EXPECT_GT(selected.red, selected.green + 40) << "still in the tint's hue";
  // White titles over the tint.
  EXPECT_GT(screen.countPixels({40, 100, control->frame().width(), 30},
                               [](const testsupport::Pixel& p) { return p.red > 230 && p.green > 230 && p.blue > 230; }),
            20);
}

TEST_F(SegmentedControlTest, ThePlainStyleShowsTheSelectedSegmentInBlue) {
  control->setSelectedSegmentIndex(1);
  const testsupport::Screen screen = render();
  // Four points below the top edge, above the titles, so the probe meets the segment's fill and no
  // letters.
  const testsupport::Pixel selected = screen.at(centreOf(1).x, 104);
  const testsupport::Pixel other = screen.at(centreOf(0).x, 104);
  EXPECT_GT(selected.blue, 180);
  EXPECT_LT(selected.red, 60);
  EXPECT_TRUE(testsupport::pixelNear(other, base::Color::white()));
}

}  // namespace
}  // namespace ui
