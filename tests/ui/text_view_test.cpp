/*
 * Checks a text view's defaults, where its text lands on screen and how it scrolls. The fixture
 * lays a 280 by 120 text view at (20, 100) over a coloured page; a test then sets text and, if it
 * looks at pixels, content size or dragging, renders before it checks. Pixel tests work in window
 * coordinates, so the view covers x 20 to 300 and y 100 to 220.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/text_view.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

// Matches neither the view's white default nor the black or white text used here, so what the view
// paints stands out from the page.
constexpr base::Color kPaper{0.2f, 0.3f, 0.2f, 1};

// Has to stay long enough to overflow the 120 point height and to fill more than three lines; the
// scrolling and content size tests rely on both.
const std::string kLongText =
    "Beach, peaks, city lights or the open road? Every answer tells a little more about the trip that suits "
    "you best, so take your time and pick the one that feels right. There is no wrong answer here, only "
    "the holiday you have been dreaming of all year long, waiting at the end of seven quick questions.";

class TextViewTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    // The page goes in first, so that it lies beneath the text view.
    add(std::make_shared<View>(base::Rect{0, 0, 320, 480}))->setBackgroundColor(kPaper);
    textView = add(std::make_shared<TextView>(base::Rect{20, 100, 280, 120}));
  }

  std::shared_ptr<TextView> textView;
};

TEST_F(TextViewTest, DefaultsAreAWhiteBlockOfBlackTextThatNothingEdits) {
  EXPECT_EQ(textView->backgroundColor(), base::Color::white());
  EXPECT_EQ(textView->textColor(), base::Color::black());
  EXPECT_EQ(textView->textAlignment(), graphics::TextAlignment::left);
  EXPECT_FALSE(textView->isEditable());
  EXPECT_TRUE(textView->isScrollEnabled());
  EXPECT_TRUE(textView->clipsToBounds());
  textView->setText("Set Question");
  EXPECT_EQ(textView->shownText(), "Set Question");
}

TEST_F(TextViewTest, CentredTextStartsAtTheTopInsideTheInset) {
  // With a clear background the page shows through inside the view, so the ink below is measured
  // against kPaper.
  textView->setBackgroundColor(base::Color::clear());
  textView->setTextColor(base::Color::white());
  textView->setTextAlignment(graphics::TextAlignment::center);
  textView->setFont(graphics::Font::named("Helvetica-Bold", 16));
  textView->setText("Which planet is largest?");
  const auto ink = render().inkBounds({20, 100, 280, 120}, kPaper);
  ASSERT_TRUE(ink.has_value());
  // Compares the gap on the left with the gap on the right: ink from 100 to 220 would leave 80 on
  // both sides.
  EXPECT_NEAR(ink->x() - 20, 300 - ink->maxX(), 2);
  EXPECT_GE(ink->y(), 100 + TextView::kTextInset);
  EXPECT_LT(ink->y(), 100 + TextView::kTextInset + 8) << "the text is not centred vertically";
}

TEST_F(TextViewTest, LeftAlignedTextStartsAtTheInset) {
  textView->setText("Left");
  // The default white background is kept here, so ink means whatever is not white.
  const auto ink = render().inkBounds({20, 100, 280, 120}, base::Color::white());
  ASSERT_TRUE(ink.has_value());
  EXPECT_NEAR(ink->x(), 20 + TextView::kTextInset, 2);
}

TEST_F(TextViewTest, ALongTextScrollsWhenScrollingIsOnAndIsClipped) {
  textView->setFont(graphics::Font::system(16));
  textView->setText(kLongText);
  const testsupport::Screen screen = render();
  EXPECT_GT(textView->contentSize().height, 120);
  // The view ends at y 220; the strip starts two points lower and must hold nothing but page.
  EXPECT_FALSE(screen.hasInk({20, 222, 280, 60}, kPaper)) << "no text below the view";

  // An upward drag of 80 points, with both ends inside the view, moves the content up and so makes
  // the offset positive.
  drag({160, 200}, {160, 120});
  EXPECT_GT(textView->contentOffset().y, 0);
}

TEST_F(TextViewTest, WithScrollingOffADragMovesNothing) {
  textView->setText(kLongText);
  textView->setScrollEnabled(false);
  render();
  // The same drag as in the scrolling test, so a zero offset shows that the switch took effect.
  drag({160, 200}, {160, 120});
  EXPECT_EQ(textView->contentOffset(), (base::Point{0, 0}));
}

TEST_F(TextViewTest, TheContentSizeFollowsTheText) {
  textView->setText("One line");
  render();
  const float oneLine = textView->contentSize().height;
  textView->setText(kLongText);
  render();
  EXPECT_GT(textView->contentSize().height, oneLine * 3);
  // Text wraps to the view's width, so more of it adds height but no width.
  EXPECT_EQ(textView->contentSize().width, 280);
}

}  // namespace
}  // namespace ui
