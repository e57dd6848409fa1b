#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/graphics/text_engine.h"
#include "platform/graphics/text_layout.h"
#include "tests/support/watchdog.h"

namespace graphics {
namespace {

// Sixty characters, which the list test relies on when it cuts prefixes by index % 60.
constexpr const char* kName = "General knowledge of the seven seas and their famous pirates";

TEST(MeasureText, ALineThatFitsTakesItsOwnWidthAndOneLine) {
  const Font font = Font::named("Helvetica-Bold", 16);
  const base::Size size = measureText("Capitals", font, {280, 100}, LineBreakMode::tailTruncation);
  EXPECT_GT(size.width, 40);
  EXPECT_LT(size.width, 100);
  // One line at 16 points is 16 * 1.117 = 17.87 high, far below the limit of 100: the height
  // follows the text, not the frame.
  EXPECT_NEAR(size.height, 16 * 1.117, 0.05);
}

TEST(MeasureText, WrapsToTheWidthAndIsNeverTallerThanTheLimit) {
  const Font font = Font::named("Helvetica", 16);
  const float line = measureText("A", font, {100, 100}, LineBreakMode::wordWrap).height;
  // A limit of 10000 is out of reach, so this is the full height. It must come to at least three
  // lines, or the cases below would have nothing to cut.
  const float all = measureText(kName, font, {160, 10000}, LineBreakMode::wordWrap).height;
  ASSERT_GE(all, 3 * line);
  const struct {
    float limit;
    float expected;
  } cases[] = {
      {1000, all},
      {3 * line, 3 * line},
      {3 * line - 0.1f, 2 * line},  // whole lines only
      {line, line},
      {line / 2, line / 2},  // not even one line fits: the limit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const base::Size size = measureText(kName, font, {160, c.limit}, LineBreakMode::tailTruncation);
    EXPECT_NEAR(size.height, c.expected, 0.01);
    // The comparison above tolerates 0.01 either way; this one keeps the height from passing the
    // limit by even that much.
    EXPECT_LE(size.height, c.limit);
    EXPECT_LE(size.width, 160);
  }
}

TEST(MeasureText, EveryBreakModeWrapsTheSameWhenNothingIsLeftOver) {
  const Font font = Font::named("Arial", 14);
  const base::Size wrapped = measureText(kName, font, {150, 1000}, LineBreakMode::wordWrap);
  for (LineBreakMode mode : {LineBreakMode::clip, LineBreakMode::headTruncation, LineBreakMode::tailTruncation,
                             LineBreakMode::middleTruncation}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(measureText(kName, font, {150, 1000}, mode), wrapped);
  }
}

// A list long enough to be shared out among threads measures as each text alone does here,
// in the list's order; so does a short one.
TEST(MeasureText, AListMeasuresAsEachTextAlone) {
  const Font font = Font::named("Helvetica-Bold", 15);
  const base::Size frame{204, 35};
  std::vector<std::string> texts;
  for (int index = 0; index < 6000; ++index) {
    // Three kinds take turns: a short text, a prefix of 1 to 58 characters (index % 60 runs 1, 4,
    // 7 and so on here), and a long text with two-byte UTF-8 letters.
    texts.push_back(index % 3 == 0   ? "Quiz " + std::to_string(index)
                    : index % 3 == 1 ? std::string(kName).substr(0, static_cast<std::size_t>(index % 60))
                                     : "\xC3\x89t\xC3\xA9 " + std::to_string(index) + " " + kName);
  }
  texts.emplace_back();
  // The views point into the strings, so they are made after the last text is added; growing the
  // list later could move the strings and leave the views dangling.
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  for (const std::size_t count : {std::size_t{0}, std::size_t{3}, views.size()}) {
    SCOPED_TRACE(count);
    const std::vector<base::Size> sizes =
        measureTexts(std::span(views).first(count), font, frame, LineBreakMode::tailTruncation);
    ASSERT_EQ(sizes.size(), count);
    for (std::size_t index = 0; index < count; ++index) {
      ASSERT_EQ(sizes[index], measureText(views[index], font, frame, LineBreakMode::tailTruncation)) << views[index];
    }
  }
}

// Each thread measures with a text engine of its own: one shared engine breaks Pango's
// caches as the threads fill them, and may also deadlock inside Pango, which the watchdog
// ends. They are cold here, as at a long catalogue's first showing: the list is the first
// thing the test measures, in a face no other test asks for, and each size is a new font that
// every thread asks for at once. The test starts the threads itself, as many as a long list
// is shared out among at most, so that they are as many on a machine of few cores.
TEST(MeasureText, AHundredThousandTextsOnAColdEngineMeasureAsEachAlone) {
  constexpr std::size_t kThreads = 8;
  constexpr std::size_t kTexts = 100000;
  constexpr std::size_t kShare = kTexts / kThreads;
  static_assert(kTexts % kThreads == 0);
  testsupport::Watchdog watchdog(std::chrono::seconds(60), "no text was measured, the measuring threads are stuck");
  const base::Size frame{204, 35};
  std::vector<std::string> texts;
  for (std::size_t index = 0; index < kTexts; ++index) {
    texts.push_back(std::to_string(index) + " " + std::string(kName).substr(0, index % 61));
  }
  for (const float points : {13.0f, 14.0f, 15.0f, 16.0f}) {
    SCOPED_TRACE(points);
    const Font font = Font::named("Courier-Oblique", points);
    std::vector<base::Size> sizes(kTexts);
    std::latch allThere(kThreads);
    {
      std::vector<std::jthread> threads;
      for (std::size_t first = 0; first < kTexts; first += kShare) {
        threads.emplace_back([&, first] {
          allThere.arrive_and_wait();
          for (std::size_t index = first; index < first + kShare; ++index) {
            sizes[index] = measureText(texts[index], font, frame, LineBreakMode::tailTruncation);
            watchdog.kick();
          }
        });
      }
    }
    for (std::size_t index = 0; index < kTexts; index += 97) {
      ASSERT_EQ(sizes[index], measureText(texts[index], font, frame, LineBreakMode::tailTruncation)) << texts[index];
    }
  }
}

// The measure above sees a shared engine break only where threads run at once: on a single
// processor they seldom meet inside Pango. Whatever the machine, no two threads share one.
TEST(MeasureText, NoTwoThreadsShareATextEngine) {
  const PangoContext* const context = textContext();
  const PangoFontMap* const fontMap = textFontMap();
  const PangoContext* otherContext = nullptr;
  const PangoFontMap* otherFontMap = nullptr;
  std::jthread([&] {
    otherContext = textContext();
    otherFontMap = textFontMap();
  }).join();
  EXPECT_NE(otherContext, context);
  EXPECT_NE(otherFontMap, fontMap);
}

TEST(MeasureText, EmptyTextIsZero) {
  EXPECT_EQ(measureText("", Font::system(17), {100, 100}, LineBreakMode::tailTruncation), (base::Size{0, 0}));
}

TEST(MeasureText, LimitsThatAreNoNumbersOrHugeMeanNoLimit) {
  const Font font = Font::named("Helvetica", 16);
  const base::Size oneLine = measureText(kName, font, {1e9f, 1e9f}, LineBreakMode::wordWrap);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (base::Size limit : {base::Size{nan, 100}, base::Size{inf, 100}, base::Size{1e30f, 100}}) {
    SCOPED_TRACE(limit.width);
    EXPECT_EQ(measureText(kName, font, limit, LineBreakMode::tailTruncation), oneLine);
  }
  // A negative width still counts as a limit, the narrowest one, so the text breaks into more than
  // ten lines' height.
  const base::Size narrow = measureText(kName, font, {-5, inf}, LineBreakMode::wordWrap);
  EXPECT_GT(narrow.height, oneLine.height * 10);
}

TEST(MeasureText, MatchesTheLayoutThatDrawsTheSameText) {
  const Font font = Font::named("MarkerFelt-Thin", 18);
  const base::Size measured = measureText(kName, font, {200, 60}, LineBreakMode::tailTruncation);
  TextLayout layout;
  layout.setText(kName);
  layout.setFont(font);
  layout.setWidth(200);
  // The layout gets the measured height instead of the 60 that was asked for, so a measurement
  // rounded down too far would lose a line here.
  layout.setMaxHeight(measured.height);
  layout.setLineBreakMode(LineBreakMode::tailTruncation);
  EXPECT_EQ(layout.size(), measured);
  EXPECT_TRUE(layout.isTruncated());
}

}  // namespace
}  // namespace graphics
