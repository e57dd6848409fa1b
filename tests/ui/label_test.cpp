/*
 * Checks a label's defaults, its layout within the frame and the pixels it paints. The fixture
 * provides a coloured page and a helper that places clear labels on it, so whatever differs from
 * the page's colour is the label's ink. Tests compare two sources: what the label reports through
 * textRect() and textLayout(), in its own coordinates, and what a render shows, in window
 * coordinates. Later tests cover shadows, render requests and labels that leave the window and
 * return.
 */
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <limits>

#include "platform/graphics/text_layout.h"
#include "platform/ui/label.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

using graphics::Font;
using graphics::LineBreakMode;
using testsupport::Pixel;

// Long enough to need more than two lines at 200 points wide, which the truncation tests depend
// on.
constexpr const char* kLongName = "General knowledge of the seven seas, their famous pirates and the ships they sank";

class LabelTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    page = add(std::make_shared<View>(base::Rect{0, 0, 320, 480}));
    page->setBackgroundColor(kPaper);
  }

  // Clears the background because a label is white by default, and that white would count as ink
  // all over the frame. The page keeps the label alive, so callers may ignore the result.
  std::shared_ptr<Label> label(base::Rect frame, const std::string& text, Font font = Font::named("Helvetica", 16)) {
    auto made = std::make_shared<Label>(frame);
    made->setBackgroundColor(base::Color::clear());
    made->setText(text);
    made->setFont(font);
    page->addSubview(made);
    return made;
  }

  // Low in red and green, so the red and white pixel counts below cannot pick up the page.
  static constexpr base::Color kPaper{0.2f, 0.4f, 0.8f, 1};
  std::shared_ptr<View> page;
};

TEST_F(LabelTest, DefaultsAreThoseOfTheOldPlatform) {
  Label fresh;
  EXPECT_EQ(fresh.text(), "");
  EXPECT_EQ(fresh.font(), Font::system(17));
  EXPECT_EQ(fresh.textColor(), base::Color::black());
  EXPECT_EQ(fresh.shadowColor().alpha, 0);
  EXPECT_EQ(fresh.shadowOffset(), (base::Size{0, -1}));
  EXPECT_EQ(fresh.numberOfLines(), 1);
  // Compared as a number, so renumbering the enum fails here even if the default's name stays the
  // same.
  EXPECT_EQ(static_cast<int>(fresh.lineBreakMode()), 4);
  EXPECT_EQ(fresh.textAlignment(), graphics::TextAlignment::left);
  EXPECT_EQ(fresh.backgroundColor(), base::Color::white());
  EXPECT_FALSE(fresh.isUserInteractionEnabled());
  fresh.setText("Shown");
  EXPECT_EQ(fresh.shownText(), "Shown");
}

TEST_F(LabelTest, AnOpaqueLabelPaintsItsBackgroundAndTheTextInItsColour) {
  auto shown = label({20, 20, 200, 40}, "HHHHHHHH", Font::named("Helvetica-Bold", 30));
  shown->setBackgroundColor(base::Color::white());
  shown->setTextColor({1, 0, 0, 1});
  const testsupport::Screen screen = render();
  // Inside the frame, which ends at x 220, but past the end of the text, so it shows the
  // background.
  EXPECT_TRUE(testsupport::pixelNear(screen.at(215, 25), base::Color::white()));
  EXPECT_TRUE(testsupport::pixelNear(screen.at(10, 10), kPaper));
  // The limit on green keeps the white background out, since white is just as high in red.
  const int red = screen.countPixels({20, 20, 200, 40}, [](const Pixel& p) { return p.red > 200 && p.green < 60; });
  EXPECT_GT(red, 300);
}

TEST_F(LabelTest, TextIsCentredVerticallyInTheFrame) {
  auto centred = label({10, 100, 300, 120}, "Quiz");
  const base::Rect text = centred->textRect();
  // Half of the spare height goes above the text: a text 20 high in this frame would start at 50.
  // The rectangle is in the label's own coordinates, hence the 100 added below.
  EXPECT_NEAR(text.y(), (120 - text.height()) / 2, 0.01);
  const auto ink = render().inkBounds({10, 100, 300, 120}, kPaper);
  ASSERT_TRUE(ink.has_value());
  EXPECT_GT(ink->y(), 100 + text.y());
  EXPECT_LT(ink->maxY(), 100 + text.maxY() + 1);
  // The frame's middle is 100 + 60. The 3 points of slack allow for letters that do not fill their
  // line evenly.
  EXPECT_NEAR(ink->y() + ink->height() / 2, 160, 3);
}

TEST_F(LabelTest, CentredAlignmentPutsTheTextInTheMiddle) {
  auto centred = label({0, 0, 320, 40}, "Try Again?");
  centred->setTextAlignment(graphics::TextAlignment::center);
  const auto ink = render().inkBounds({0, 0, 320, 40}, kPaper);
  ASSERT_TRUE(ink.has_value());
  EXPECT_NEAR(ink->x() + ink->width() / 2, 160, 1.5);
}

TEST_F(LabelTest, ALongTextIsCutAtTheLineCountWithAnEllipsis) {
  auto cut = label({10, 10, 200, 200}, kLongName);
  cut->setNumberOfLines(2);
  graphics::TextLayout& layout = cut->textLayout();
  EXPECT_EQ(layout.lineCount(), 2);
  EXPECT_TRUE(pango_layout_is_ellipsized(layout.pangoLayout()));
  const float line = layout.lineHeight();
  const auto ink = render().inkBounds({10, 10, 200, 200}, kPaper);
  ASSERT_TRUE(ink.has_value());
  EXPECT_LE(ink->height(), 2 * line);
  // More than one line's height of ink shows that the second line was really painted, not just
  // counted.
  EXPECT_GT(ink->height(), 1.2f * line);
  EXPECT_LE(ink->maxX(), 210);

  // Zero lifts the line limit, and a frame 200 high has room for the whole text, so nothing is
  // cut.
  cut->setNumberOfLines(0);
  EXPECT_FALSE(cut->textLayout().isTruncated());
  EXPECT_GT(cut->textLayout().lineCount(), 2);
}

TEST_F(LabelTest, UnlimitedLinesStopAtWhatTheFrameHolds) {
  auto framed = label({10, 10, 200, 45}, kLongName);
  framed->setNumberOfLines(0);
  const float line = framed->textLayout().lineHeight();
  // Only whole lines count: with a line height of 18, 45 / 18 gives 2.5 and so 2 lines.
  EXPECT_EQ(framed->textLayout().lineCount(), static_cast<int>(45 / line));
  EXPECT_TRUE(framed->textLayout().isTruncated());
}

// The catalogue fits its name labels: measured within the frame, then given that height.
// What the label then draws must be what was measured, at every scale.
TEST_F(LabelTest, AFittedLabelDrawsExactlyWhatWasMeasured) {
  const Font font = Font::named("Helvetica-Bold", 17);
  const base::Rect given{80, 40, 180, 70};
  const base::Size measured = graphics::measureText(kLongName, font, given.size, LineBreakMode::tailTruncation);
  auto name = label(given, kLongName, font);
  name->setNumberOfLines(0);
  // The frame shrinks to the measured height, which has to hold as many lines as the taller one
  // did. A height too small by a fraction would cost the last line.
  name->setFrame({given.x(), given.y(), given.width(), measured.height});

  graphics::TextLayout& layout = name->textLayout();
  const float line = layout.lineHeight();
  // Divides the original height of 70, not the fitted one, to show that fitting lost no line.
  EXPECT_EQ(layout.lineCount(), static_cast<int>(given.height() / line));
  EXPECT_TRUE(layout.isTruncated());
  // Frame and text are equally high, so vertical centring leaves no offset and the text starts at
  // 0.
  EXPECT_EQ(name->textRect(), (base::Rect{0, 0, measured.width, measured.height}));

  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    // Searches the whole page rather than the frame, so ink that spilled outside the label would
    // be found.
    const auto ink = render(scale).inkBounds({0, 0, 320, 480}, kPaper);
    ASSERT_TRUE(ink.has_value());
    // The text starts at the top of the frame and ends within the measured height.
    EXPECT_GE(ink->y(), given.y());
    EXPECT_LT(ink->y(), given.y() + 0.4f * line);
    EXPECT_LE(ink->maxY(), given.y() + measured.height + 0.5f);
    EXPECT_GT(ink->maxY(), given.y() + measured.height - 0.5f * line);
    EXPECT_LE(ink->maxX(), given.x() + measured.width + 1);
    // An ellipsized line takes the whole width; its ink stops short of that by a few points.
    EXPECT_GT(ink->maxX(), given.x() + measured.width - 10);
  }
}

TEST_F(LabelTest, TheShadowIsASharpCopyAtItsOffsetUnderTheText) {
  auto shadowed = label({20, 20, 280, 60}, "SHADOW", Font::named("Helvetica-Bold", 40));
  shadowed->setTextColor(base::Color::white());
  // Measured before the shadow is set, as the reference for how far the shadow extends the ink.
  const auto plain = render().inkBounds({0, 0, 320, 100}, kPaper);
  ASSERT_TRUE(plain.has_value());

  shadowed->setShadowColor({1, 0, 0, 1});
  shadowed->setShadowOffset({3, 4});
  EXPECT_TRUE(shadowed->drawsLayeredContent());
  const testsupport::Screen screen = render();
  const auto withShadow = screen.inkBounds({0, 0, 320, 100}, kPaper);
  ASSERT_TRUE(withShadow.has_value());
  // The shadow reaches 3 points further right and 4 further down. The left edge still belongs to
  // the text, so it must not move.
  EXPECT_NEAR(withShadow->maxX(), plain->maxX() + 3, 1);
  EXPECT_NEAR(withShadow->maxY(), plain->maxY() + 4, 1);
  EXPECT_NEAR(withShadow->x(), plain->x(), 1);
  const int red = screen.countPixels(*withShadow, [](const Pixel& p) { return p.red > 200 && p.green < 60; });
  const int white = screen.countPixels(*withShadow, [](const Pixel& p) { return p.red > 220 && p.green > 220; });
  // Both colours must be plentiful: the red shows beside the text, and the white shows that the
  // shadow did not cover it.
  EXPECT_GT(red, 100);
  EXPECT_GT(white, 100);
}

// A skin may give any float; the text is drawn where it belongs whatever the shadow's is.
TEST_F(LabelTest, AShadowOffsetFarAwayOrNotANumberLeavesTheTextInPlace) {
  // The first two are close to the largest float, so doubling them for a scale of 2 would overflow
  // to infinity. NaN compares false with every number, so a plain range check can let it through.
  const base::Size offsets[] = {{3.4e38f, 1},
                                {0, -3.4e38f},
                                {1e10f, 1e10f},
                                {std::numeric_limits<float>::infinity(), 0},
                                {std::numeric_limits<float>::quiet_NaN(), 4}};
  for (const base::Size offset : offsets) {
    SCOPED_TRACE(testing::Message() << offset.width << " " << offset.height);
    auto shadowed = label({20, 20, 280, 60}, "SHADOW", Font::named("Helvetica-Bold", 40));
    shadowed->setTextColor(base::Color::white());
    shadowed->setShadowColor({1, 0, 0, 1});
    shadowed->setShadowOffset(offset);
    const testsupport::Screen screen = render();
    const int white = screen.countPixels({20, 20, 280, 60}, [](const Pixel& p) { return p.red > 220 && p.green > 220; });
    EXPECT_GT(white, 100);
    // Otherwise this label's white text would still be there on the next pass and satisfy the
    // count for it.
    shadowed->removeFromSuperview();
  }
}

TEST_F(LabelTest, ColoursOutsideZeroToOneAreClampedWhenPainted) {
  auto bright = label({20, 20, 200, 40}, "HHHHHHHH", Font::named("Helvetica-Bold", 30));
  bright->setBackgroundColor({2, -1, 0.5f, 3});
  // The stored colour stays as given; only painting brings it into range, turning 2, -1, 0.5, 3
  // into 1, 0, 0.5, 1.
  EXPECT_EQ(bright->backgroundColor().red, 2);
  EXPECT_TRUE(testsupport::pixelNear(render().at(215, 22), {1, 0, 0.5f, 1}, 2));
}

TEST_F(LabelTest, ChangingTheTextAsksForARender) {
  auto changing = label({0, 0, 100, 30}, "One");
  // Uses up the request left by adding the label, so the flag seen after setText comes from the
  // new text alone.
  render();
  EXPECT_FALSE(window().needsRender());
  changing->setText("Two");
  EXPECT_TRUE(window().needsRender());
}

// A label lets its layout go when it leaves its window: back in one, it lays its text out
// again, also after changes made while it was away.
TEST_F(LabelTest, ALabelThatLeftItsWindowDrawsAsBeforeWhenItComesBack) {
  // Walks the first screen's size, so both screens must come from the same window at the same
  // scale. It stops at the first difference and reports where that is.
  const auto samePixels = [](const testsupport::Screen& a, const testsupport::Screen& b) {
    for (int y = 0; y < a.pixelHeight(); ++y) {
      for (int x = 0; x < a.pixelWidth(); ++x) {
        if (!(a.pixel(x, y) == b.pixel(x, y))) return testing::AssertionFailure() << "differs at " << x << ", " << y;
      }
    }
    return testing::AssertionSuccess();
  };
  auto travelling = label({20, 20, 200, 60}, kLongName, Font::named("Helvetica-Bold", 15));
  travelling->setNumberOfLines(2);
  travelling->setShadowColor({1, 1, 1, 0.8f});
  travelling->setShadowOffset({0, 1});
  const testsupport::Screen before = render();

  travelling->removeFromSuperview();
  // Confirms that the label is really gone, so the match after its return is not just a picture
  // left over.
  EXPECT_FALSE(render().hasInk({0, 0, 320, 480}, kPaper));
  page->addSubview(travelling);
  EXPECT_TRUE(samePixels(render(), before));

  travelling->removeFromSuperview();
  // Changed while outside a window: text and font have to reach the layout built on return, while
  // the line limit and shadow set earlier must persist.
  travelling->setText("Short");
  travelling->setFont(Font::named("Helvetica", 20));
  page->addSubview(travelling);
  const testsupport::Screen changed = render();
  // Taken off before its twin is added, because two labels in one place would paint the text
  // twice. The twin has the same settings but never left the window, so it shows the expected
  // picture.
  travelling->removeFromSuperview();
  auto fresh = label({20, 20, 200, 60}, "Short", Font::named("Helvetica", 20));
  fresh->setNumberOfLines(2);
  fresh->setShadowColor({1, 1, 1, 0.8f});
  fresh->setShadowOffset({0, 1});
  EXPECT_TRUE(samePixels(render(), changed));
}

TEST_F(LabelTest, AnEmptyLabelDrawsOnlyItsBackground) {
  // The background is clear here, so an empty text must leave the page without a single differing
  // pixel.
  label({0, 0, 100, 30}, "");
  EXPECT_FALSE(render().hasInk({0, 0, 320, 480}, kPaper));
}

}  // namespace
}  // namespace ui
