/*
 * Exercises TextLayout, which breaks text into lines through Pango, under varying widths, break
 * modes, line and height limits and alignments. The fixture's layoutOf sets text, font, width and
 * mode, and each test then adds its limits and reads back size, line count and truncation.
 * Expected heights are multiples of lineHeight(), so the tests do not depend on exact glyph
 * metrics. The last test checks that setting equal values again causes no new layout.
 */
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <string>

#include "platform/graphics/text_layout.h"

namespace graphics {
namespace {

// Long enough to need at least four lines at a width of 150, so that limits of two or three lines
// really cut something.
constexpr const char* kSentence = "The quick brown fox jumps over the lazy dog while the quiz master counts to ten";

class TextLayoutTest : public testing::Test {
 protected:
  TextLayout layoutOf(const std::string& text, float width, LineBreakMode mode = LineBreakMode::wordWrap) {
    TextLayout layout;
    layout.setText(text);
    layout.setFont(font);
    layout.setWidth(width);
    layout.setLineBreakMode(mode);
    return layout;
  }

  // The relayout test builds an equal font of its own, so a change of name or size here has to be
  // made there too.
  Font font = Font::named("Helvetica", 16);
};

TEST_F(TextLayoutTest, WrapsWordsToTheWidth) {
  TextLayout layout = layoutOf(kSentence, 150);
  EXPECT_GE(layout.lineCount(), 4);
  EXPECT_LE(layout.size().width, 150);
  EXPECT_NEAR(layout.size().height, layout.lineCount() * layout.lineHeight(), 0.01);
  EXPECT_FALSE(layout.isTruncated());

  TextLayout unlimited = layoutOf(kSentence, TextLayout::kUnlimited);
  EXPECT_EQ(unlimited.lineCount(), 1);
  EXPECT_GT(unlimited.size().width, 150 * 3);
}

TEST_F(TextLayoutTest, AWordLongerThanTheWidthBreaksInside) {
  // One word offers no place to break between words, so even word wrap has to split it rather than
  // exceed 80.
  TextLayout layout = layoutOf("Supercalifragilisticexpialidocious", 80);
  EXPECT_GT(layout.lineCount(), 1);
  EXPECT_LE(layout.size().width, 80);
}

TEST_F(TextLayoutTest, CharacterWrapFillsLinesUpToTheWidth) {
  TextLayout words = layoutOf(kSentence, 150, LineBreakMode::wordWrap);
  TextLayout characters = layoutOf(kSentence, 150, LineBreakMode::characterWrap);
  EXPECT_LE(characters.lineCount(), words.lineCount());
  // size().width is that of the widest line. Breaking at characters should fill lines at least as
  // well as breaking at words, give or take one unit.
  EXPECT_GT(characters.size().width, words.size().width - 1);
}

TEST_F(TextLayoutTest, TruncationModesEndTheLastKeptLineWithAnEllipsis) {
  for (LineBreakMode mode : {LineBreakMode::tailTruncation, LineBreakMode::headTruncation,
                             LineBreakMode::middleTruncation}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TextLayout layout = layoutOf(kSentence, 150, mode);
    layout.setMaxLines(2);
    EXPECT_EQ(layout.lineCount(), 2);
    EXPECT_TRUE(layout.isTruncated());
    EXPECT_TRUE(pango_layout_is_ellipsized(layout.pangoLayout()));
    EXPECT_LE(layout.size().width, 150);
    EXPECT_NEAR(layout.size().height, 2 * layout.lineHeight(), 0.01);
  }
}

TEST_F(TextLayoutTest, TheOtherModesCutWithoutAnEllipsis) {
  for (LineBreakMode mode : {LineBreakMode::wordWrap, LineBreakMode::characterWrap, LineBreakMode::clip}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TextLayout layout = layoutOf(kSentence, 150, mode);
    layout.setMaxLines(2);
    EXPECT_EQ(layout.lineCount(), 2);
    EXPECT_TRUE(layout.isTruncated());
    // Pango reports no ellipsis here although the text is cut, so isTruncated() cannot rest on
    // Pango's answer alone; the kept lines come from cutLines().
    EXPECT_FALSE(pango_layout_is_ellipsized(layout.pangoLayout()));
    // An assertion rather than an expectation, because the next line dereferences the pointer.
    ASSERT_NE(layout.cutLines(), nullptr);
    EXPECT_EQ(layout.cutLines()->size(), 2u);
  }
}

TEST_F(TextLayoutTest, TheHeightLimitKeepsWholeLinesAndAtLeastOne) {
  TextLayout layout = layoutOf(kSentence, 150, LineBreakMode::tailTruncation);
  // Read before a limit is set, so it is the full count that the 1000 high case must bring back.
  const int all = layout.lineCount();
  ASSERT_GE(all, 4);
  const float line = layout.lineHeight();
  const struct {
    float height;
    int lines;
  } cases[] = {{line * 3, 3}, {line * 3 - 0.5f, 2}, {line * 2 + 0.5f, 2}, {line * 0.5f, 1}, {0, 1}, {1000, all}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    // The same layout is used throughout, so each limit must replace the previous one: after the
    // cases cut to one line, 1000 has to restore all of them.
    layout.setMaxHeight(c.height);
    EXPECT_EQ(layout.lineCount(), c.lines);
  }
  layout.setMaxHeight(line * 4);
  // With both limits set the tighter one wins: the height leaves room for four lines, the line
  // limit for two.
  layout.setMaxLines(2);
  EXPECT_EQ(layout.lineCount(), 2);
}

TEST_F(TextLayoutTest, LineCountCountsAcrossParagraphs) {
  // Each paragraph fits on one line. Pango's own line limit counts within each paragraph and would
  // let all four through, so the limit has to be counted over the whole text.
  TextLayout layout = layoutOf("First\nSecond\nThird\nFourth", 150, LineBreakMode::tailTruncation);
  EXPECT_EQ(layout.lineCount(), 4);
  layout.setMaxLines(2);
  EXPECT_EQ(layout.lineCount(), 2);
  EXPECT_TRUE(layout.isTruncated());
  EXPECT_NEAR(layout.size().height, 2 * layout.lineHeight(), 0.01);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesWithinTheWidth) {
  TextLayout left = layoutOf("Quiz", 200);
  TextLayout centred = layoutOf("Quiz", 200);
  centred.setAlignment(TextAlignment::center);
  TextLayout right = layoutOf("Quiz", 200);
  right.setAlignment(TextAlignment::right);
  // The width of the text itself. Were it 30, the centred line would start at 85 and the
  // right-aligned one at 170.
  const float width = left.size().width;
  EXPECT_EQ(left.linesRect().x(), 0);
  // Pango puts aligned lines on whole points.
  EXPECT_NEAR(centred.linesRect().x(), (200 - width) / 2, 0.5);
  EXPECT_NEAR(right.linesRect().x(), 200 - width, 1);
  EXPECT_NEAR(centred.size().width, width, 0.01);
}

TEST_F(TextLayoutTest, EmptyTextTakesNoRoom) {
  TextLayout layout = layoutOf("", 100);
  // Pango gives an empty layout the height of one line, so zero size and zero lines are
  // TextLayout's own rule; lineHeight() still answers from the font.
  EXPECT_EQ(layout.size(), (base::Size{0, 0}));
  EXPECT_EQ(layout.lineCount(), 0);
  EXPECT_GT(layout.lineHeight(), 0);
}

TEST_F(TextLayoutTest, RelayoutOnlyWhenAnInputChanges) {
  TextLayout layout = layoutOf(kSentence, 150);
  PangoLayout* pango = layout.pangoLayout();
  // Pango changes a layout's serial whenever the layout is altered, so an equal serial later shows
  // that nothing was set anew.
  const int serial = static_cast<int>(pango_layout_get_serial(pango));
  layout.setText(kSentence);
  layout.setWidth(150);
  layout.setFont(Font::named("Helvetica", 16));
  // Asking for the size carries out any layout still pending, so that the serial read next would
  // show it.
  layout.size();
  EXPECT_EQ(static_cast<int>(pango_layout_get_serial(layout.pangoLayout())), serial);
  layout.setWidth(100);
  layout.size();
  EXPECT_NE(static_cast<int>(pango_layout_get_serial(layout.pangoLayout())), serial);
  // A changed width updates the existing PangoLayout instead of replacing it, so the pointer stays
  // the same.
  EXPECT_EQ(layout.pangoLayout(), pango);
}

}  // namespace
}  // namespace graphics
