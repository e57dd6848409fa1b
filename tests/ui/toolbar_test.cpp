/*
 * Checks how a toolbar places its items, routes taps to them and paints its styles. The fixture
 * puts a 320 by 44 bar at the window's origin over a red page. Tests hand the bar a list of items
 * and mostly render before reading frames, since the layout is what they check. Because the bar
 * starts at (0, 0), a frame inside it can be used directly as a window position for taps and
 * pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/segmented_control.h"
#include "platform/ui/toolbar.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

// Pure red, so that a bar letting the page through shows more red than its own colour has.
constexpr base::Color kUnderneath{1, 0, 0, 1};

class ToolbarTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    add(std::make_shared<View>(base::Rect{0, 0, 320, 480}))->setBackgroundColor(kUnderneath);
    toolbar = add(std::make_shared<Toolbar>(base::Rect{0, 0, 320, 44}));
  }

  // The action holds taps by reference, so the counter must outlive any tap on the item. The
  // target is passed on weakly: the caller has to keep it alive for the action to run.
  BarButtonItem seeAll(int& taps, std::weak_ptr<void> target) {
    return BarButtonItem::titled("See All", BarButtonItemStyle::bordered, std::move(target), [&taps] { ++taps; });
  }

  std::shared_ptr<Toolbar> toolbar;
};

TEST_F(ToolbarTest, FlexibleSpacesOnBothSidesCentreACustomView) {
  auto segments = std::make_shared<View>(base::Rect{0, 0, 200, 30});
  toolbar->setItems({BarButtonItem::flexibleSpace(), BarButtonItem::customView(segments), BarButtonItem::flexibleSpace()});
  render();
  EXPECT_EQ(segments->superview(), toolbar.get());
  // The two spaces share the free width equally, (320 - 200) / 2 = 60, and the view is centred in
  // the height, (44 - 30) / 2 = 7.
  EXPECT_EQ(segments->frame(), (base::Rect{60, 7, 200, 30}));
  EXPECT_EQ(toolbar->viewForItem(1), segments.get());
  // A space has no view but still takes up an index, which is why the custom view is item 1.
  EXPECT_EQ(toolbar->viewForItem(0), nullptr);
}

TEST_F(ToolbarTest, ATitledItemBeforeAFlexibleSpaceSitsAtTheLeftEnd) {
  int taps = 0;
  auto player = std::make_shared<int>(0);
  toolbar->setItems({seeAll(taps, player), BarButtonItem::flexibleSpace()});
  render();
  View* button = toolbar->viewForItem(0);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->frame().x(), Toolbar::kEdgeMargin);
  EXPECT_EQ(button->frame().height(), 30);
  EXPECT_EQ(button->frame().y(), 7);
  // The width depends on how wide the title is drawn, so only a plausible range is checked, not an
  // exact number.
  EXPECT_GT(button->frame().width(), 40);
  EXPECT_LT(button->frame().width(), 100);
  EXPECT_EQ(button->shownText(), "See All");
  EXPECT_EQ(toolbar->items()[0].title(), "See All");
  EXPECT_EQ(toolbar->items()[0].style(), BarButtonItemStyle::bordered);
}

TEST_F(ToolbarTest, FixedItemsAreSpacedAndTheRestIsShared) {
  auto left = std::make_shared<View>(base::Rect{0, 0, 50, 20});
  auto middle = std::make_shared<View>(base::Rect{0, 0, 60, 20});
  auto right = std::make_shared<View>(base::Rect{0, 0, 40, 20});
  toolbar->setItems({BarButtonItem::customView(left), BarButtonItem::customView(middle), BarButtonItem::flexibleSpace(),
                     BarButtonItem::customView(right)});
  render();
  // Custom views keep their own widths. The first starts at the margin, the second follows after
  // 50 points and one spacing, and the flexible space takes up what is left, which pushes the last
  // against the right margin.
  EXPECT_EQ(left->frame().x(), 6);
  EXPECT_EQ(middle->frame().x(), 6 + 50 + Toolbar::kItemSpacing);
  EXPECT_EQ(right->frame().maxX(), 320 - Toolbar::kEdgeMargin);
  // A view 20 points high is centred at (44 - 20) / 2 = 12.
  EXPECT_EQ(left->frame().y(), 12);
}

TEST_F(ToolbarTest, ATapOnATitledItemCallsItsActionWhileTheTargetLives) {
  int taps = 0;
  // The only strong reference to the target; the item gets a weak one.
  auto player = std::make_shared<int>(0);
  toolbar->setItems({seeAll(taps, player), BarButtonItem::flexibleSpace()});
  render();
  const base::Rect frame = toolbar->viewForItem(0)->frame();
  const base::Point centre{frame.x() + frame.width() / 2, frame.y() + frame.height() / 2};
  tap(centre);
  EXPECT_EQ(taps, 1);
  // The button is less than 100 points wide and sits at the left end, so x 250 falls in the
  // flexible space.
  tap({250, 22});
  EXPECT_EQ(taps, 1) << "the free part of the bar is no button";
  // Dropping the last owner expires the item's target. The button stays in the bar, but a tap on
  // it must no longer run the action.
  player.reset();
  tap(centre);
  EXPECT_EQ(taps, 1);
}

TEST_F(ToolbarTest, NewItemsReplaceTheViewsOfTheOldOnes) {
  auto first = std::make_shared<View>(base::Rect{0, 0, 50, 20});
  auto second = std::make_shared<View>(base::Rect{0, 0, 50, 20});
  toolbar->setItems({BarButtonItem::customView(first)});
  toolbar->setItems({BarButtonItem::flexibleSpace(), BarButtonItem::customView(second)});
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(second->superview(), toolbar.get());
  // Only the custom view counts, as the flexible space adds no subview.
  EXPECT_EQ(toolbar->subviews().size(), 1u);
}

TEST_F(ToolbarTest, EachBarStylePaintsItsColourAndTheTintWinsOverEvery) {
  // One row per style and tint; showsThrough tells whether the red page must be visible through
  // the bar.
  struct Case {
    BarStyle style;
    std::optional<base::Color> tint;
    bool showsThrough;
  };
  const base::Color tint{0.1f, 0.7f, 0.2f, 1};
  // The three styles run first without a tint and then with one, on the same bar, so both
  // properties are set again for each case.
  for (const Case& c : {Case{BarStyle::standard, std::nullopt, false}, Case{BarStyle::blackOpaque, std::nullopt, false},
                        Case{BarStyle::blackTranslucent, std::nullopt, true}, Case{BarStyle::standard, tint, false},
                        Case{BarStyle::blackOpaque, tint, false}, Case{BarStyle::blackTranslucent, tint, true}}) {
    SCOPED_TRACE(static_cast<int>(c.style));
    toolbar->setBarStyle(c.style);
    toolbar->setTintColor(c.tint);
    EXPECT_EQ(toolbar->barStyle(), c.style);
    EXPECT_EQ(toolbar->tintColor(), c.tint);
    // The bottom of the gradient is the bar's colour itself.
    const testsupport::Pixel bottom = render().at(160, 43);
    if (c.showsThrough) {
      // The tint has less red than blue and black has equal amounts, so a surplus of red can only
      // come from the page.
      EXPECT_GT(bottom.red, bottom.blue + 40) << "the red below shows through";
    } else {
      EXPECT_LT(bottom.red, 140) << "opaque: no red from below";
    }
    if (c.tint) {
      // The tint's own green and blue are about 179 and 51. The red page adds neither, so the gap
      // shrinks in a translucent bar but does not vanish.
      EXPECT_GT(bottom.green, bottom.blue + 30);
    } else if (c.style == BarStyle::standard) {
      EXPECT_GT(bottom.blue, bottom.red) << "slate blue";
    } else if (c.style == BarStyle::blackOpaque) {
      EXPECT_LT(bottom.red + bottom.green + bottom.blue, 90) << "black";
    }
  }
}

TEST_F(ToolbarTest, TheBorderedItemIsPaintedInTheBarsTint) {
  int taps = 0;
  auto player = std::make_shared<int>(0);
  toolbar->setTintColor(base::Color{0.1f, 0.2f, 0.8f, 1});
  toolbar->setItems({seeAll(taps, player), BarButtonItem::flexibleSpace()});
  const testsupport::Screen screen = render();
  const base::Rect frame = toolbar->viewForItem(0)->frame();
  // Three points in from the left and four up from the bottom, a spot on the button's bezel away
  // from the middle where the title runs.
  const testsupport::Pixel bezel = screen.at(frame.x() + 3, frame.maxY() - 4);
  // The tint has blue 204 against red of about 26, which leaves ample room for shading.
  EXPECT_GT(bezel.blue, bezel.red + 60);
  // Near-white pixels inside the button can only be its title, as neither the blue tint nor the
  // red page comes close to white.
  EXPECT_TRUE(screen.countPixels(frame, [](const testsupport::Pixel& p) {
    return p.red > 230 && p.green > 230 && p.blue > 230;
  }) > 10) << "a white title";
}

TEST_F(ToolbarTest, ASegmentedControlInTheBarKeepsWorking) {
  auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Most Popular", "Newest"});
  segments->setStyle(SegmentedControlStyle::bar);
  segments->setSelectedSegmentIndex(0);
  toolbar->setItems({BarButtonItem::flexibleSpace(), BarButtonItem::customView(segments), BarButtonItem::flexibleSpace()});
  render();
  // The control was given no frame, so the test checks its centre rather than fixed edges.
  EXPECT_NEAR(segments->frame().x() + segments->frame().width() / 2, 160, 0.5f);
  const base::Rect second = segments->segmentRect(1);
  // segmentRect is relative to the control, so the control's x is added to reach the middle of the
  // second segment; y 22 is half the bar's height.
  tap({segments->frame().x() + second.x() + second.width() / 2, 22});
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);
}

}  // namespace
}  // namespace ui
