#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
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
    add(std::make_shared<View>(base::Rect{0, 0, 320, 480}))->setBackgroundColor(kPaper);
    scroll = add(std::make_shared<ScrollView>(base::Rect{0, 100, 320, 200}));
    scroll->setContentSize({320, 500});
  }

  // A button inside the content that names the events it sends.
  std::shared_ptr<Button> addButton(base::Rect frame) {
    auto button = std::make_shared<Button>(ButtonType::roundedRect, frame);
    const std::vector<std::pair<ControlEvent, std::string>> names = {
        {ControlEvent::touchDown, "down"},         {ControlEvent::touchDragExit, "exit"},
        {ControlEvent::touchUpInside, "up inside"}, {ControlEvent::touchUpOutside, "up outside"},
        {ControlEvent::touchCancel, "cancel"},
    };
    for (const auto& [event, name] : names) {
      button->addTarget(listener, [this, name = name] { events.push_back(name); }, event);
    }
    scroll->addSubview(button);
    return button;
  }

  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<int> listener = std::make_shared<int>(0);
  std::vector<std::string> events;
};

TEST_F(ScrollViewTest, TheContentFollowsTheFingerAndStopsAtItsEdges) {
  // Eight moves of 10 points; the drag begins with the first, and the content follows the
  // finger from there on, without a jump.
  drag({160, 250}, {160, 170});
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 70}));
  EXPECT_FALSE(scroll->isDragging());

  drag({160, 280}, {160, 110});
  drag({160, 280}, {160, 110});
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 300})) << "held at content height less bounds height";

  drag({160, 110}, {160, 290});
  drag({160, 110}, {160, 290});
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 0}));
}

TEST_F(ScrollViewTest, ContentThatFitsDoesNotScroll) {
  scroll->setContentSize({320, 150});
  drag({160, 250}, {100, 120});
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 0}));
}

TEST_F(ScrollViewTest, AMoveShorterThanTheThresholdIsNoDrag) {
  drag({160, 250}, {160, 250 - ScrollView::kDragThreshold + 1}, 2);
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 0}));
}

TEST_F(ScrollViewTest, ADragThatBeginsOnAButtonIsTakenOverAndCancelsTheButton) {
  auto button = addButton({20, 20, 280, 40});
  press({160, 140});
  EXPECT_TRUE(button->isHighlighted());
  move({160, 135});
  EXPECT_TRUE(button->isHighlighted()) << "not a drag yet";
  move({160, 110});
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_TRUE(scroll->isDragging());
  move({160, 90});
  release({160, 90});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
  // From where the drag was taken over, the content follows the finger.
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 20}));
}

TEST_F(ScrollViewTest, ATapOnAButtonInsideStillReachesIt) {
  addButton({20, 20, 280, 40});
  press({160, 140});
  move({163, 144});
  release({163, 144});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 0}));
}

TEST_F(ScrollViewTest, WithoutScrollingTheButtonKeepsItsTouch) {
  addButton({20, 20, 280, 40});
  scroll->setScrollEnabled(false);
  drag({160, 140}, {160, 260});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "up outside"}));
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 0}));
}

TEST_F(ScrollViewTest, AMoveAcrossADirectionThatCannotScrollIsLeftToTheButton) {
  addButton({20, 20, 280, 40});
  press({160, 140});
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

  testsupport::Screen before = render();
  EXPECT_TRUE(testsupport::pixelNear(before.at(160, 110), kRed));
  // The blue band lies at 350 in the window, below the scroll view's bottom at 300.
  EXPECT_TRUE(testsupport::pixelNear(before.at(160, 360), kPaper));

  scroll->setContentOffset({0, 200});
  testsupport::Screen after = render();
  EXPECT_TRUE(testsupport::pixelNear(after.at(160, 160), kBlue));
  EXPECT_TRUE(testsupport::pixelNear(after.at(160, 110), kPaper));
  EXPECT_TRUE(testsupport::pixelNear(after.at(160, 90), kPaper)) << "nothing above the view";
}

TEST_F(ScrollViewTest, TheOffsetSetInCodeIsTakenAsGiven) {
  scroll->setContentOffset({0, 1000});
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 1000}));
  EXPECT_EQ(scroll->maximumContentOffset(), (base::Point{0, 300}));
}

}  // namespace
}  // namespace ui
