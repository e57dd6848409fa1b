/*
 * Plays each bundled quiz from its catalogue entry through the start page, all questions and the
 * result page, and back to the catalogue. What the screen shows is compared with the bundled XML
 * and background image, and label texts are checked for being cut off. The steps depend on each
 * other, as each page is reached only by finishing the one before.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/toolbar.h"
#include "tests/app/quiz_fixture.h"

namespace quiztest {
namespace {

// Each name is a catalogue identity and also the stem of file names such as dog_breed_quiz and
// dog_breed_background.png, so both have to exist for a quiz added here.
const std::vector<std::string> kBundledQuizzes = {"animal_facts", "dog_breed", "dream_holiday", "solar_system",
                                                  "world_capitals"};

// A missing file is parsed as empty text instead of reading an empty optional; the test then stops
// at its isEmpty check.
xml::XMLNode bundledDocument(const std::string& file, std::string_view root) {
  const std::optional<base::Bytes> bytes = store::resources().bytes(file, "xml");
  return xml::XMLNode::parseString(bytes ? std::string(bytes->begin(), bytes->end()) : std::string(), root);
}

// What a person can read on a label: the text fits its frame, nothing is cut.
void expectFits(ui::Label& label) { EXPECT_FALSE(label.textLayout().isTruncated()) << "cut: " << label.text(); }

class QuizBundledTest : public QuizTest, public testing::WithParamInterface<std::string> {};

TEST_P(QuizBundledTest, PlaysFromTheCatalogueToItsResultAndBack) {
  const std::string identity = GetParam();
  const xml::XMLNode quiz = bundledDocument(identity + "_quiz", "quiz");
  ASSERT_FALSE(quiz.isEmpty());
  UIViewMenuCell& entry = bundledEntry(identity);
  ASSERT_TRUE(entry.isReadyToPlay());
  ASSERT_NE(open(entry), nullptr);

  // The start page: title, introduction and button as the documents lay them out.
  EXPECT_EQ(player().labelTitle()->text(), quiz.childNode("title").attributeValue(0));
  expectFits(*player().labelTitle());
  // The introduction is expected to be the first subview of the start page. The cast gives null
  // for any other kind of view, which the next line turns into a failure.
  auto* introduction = dynamic_cast<ui::Label*>(player().viewStart()->subviews().front().get());
  ASSERT_NE(introduction, nullptr);
  EXPECT_EQ(introduction->text(), quiz.childNode("introduction").attributeValue(0));
  expectFits(*introduction);
  expectFits(*player().viewStart()->labelNormal());
  testsupport::Screen start = render();
  const graphics::Image background = graphics::Image::fromFile(std::filesystem::path(MINDLARK_SOURCE_DIR) /
                                                               "resources" / (identity + "_background.png"));
  const graphics::RgbaPixels pixels = background.rgba();
  // Reads one pixel of the image file, stored row by row with four bytes each. At a width of 320,
  // the point (4, 470) starts at byte (470 * 320 + 4) * 4 = 601616. Dividing by 255 brings the
  // channels into the range 0 to 1.
  const auto backgroundAt = [&pixels](int x, int y) {
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) + static_cast<std::size_t>(x)) * 4;
    return base::Color{pixels.rgba[at] / 255.f, pixels.rgba[at + 1] / 255.f, pixels.rgba[at + 2] / 255.f, 1};
  };
  EXPECT_TRUE(testsupport::pixelNear(start.at(4, 470), backgroundAt(4, 470)));
  // Ink is whatever differs from the background colour, so this fails if the introduction has the
  // right text but is not drawn.
  EXPECT_TRUE(start.hasInk(introduction->frame(), backgroundAt(160, 200)));

  startRun();
  std::set<std::string> asked;
  const std::int32_t perRun = player().maximumQuestionToAsk();
  for (std::int32_t position = 0; position < perRun; ++position) {
    SCOPED_TRACE("run position " + std::to_string(position));
    UIViewQuestion& page = questionPage();
    EXPECT_EQ(page.index(), position);
    // The insertion reports false for a text already in the set, which means that the run repeated
    // a question.
    EXPECT_TRUE(asked.insert(page.textViewQuestion()->text()).second) << "asked twice";
    ASSERT_FALSE(page.arrayAnswers().empty());
    // Every answer can be read, and can be reached within the scroll area.
    const base::Size content = page.scrollViewQuestions()->contentSize();
    for (std::size_t i = 0; i < page.arrayAnswers().size(); ++i) {
      expectFits(*page.arrayLabelNormal()[i]);
      EXPECT_FALSE(page.arrayLabelNormal()[i]->text().empty());
      const base::Rect frame = page.arrayAnswers()[i]->frame();
      // Half a point of tolerance absorbs rounding in the layout.
      EXPECT_LE(frame.maxY(), content.height + 0.5f);
    }
    answer(0);
    // A fatal failure inside a helper only leaves that helper, so the loop has to stop here itself
    // or it would go on with a page that may not exist.
    ASSERT_FALSE(HasFatalFailure());
  }

  // The result: one of the quiz's results, its score written in.
  ASSERT_NE(player().viewResult(), nullptr);
  EXPECT_EQ(resultPage().alpha(), 1);
  EXPECT_EQ(player().imageViewResultBanner()->alpha(), 1);
  const std::string title = resultPage().labelResult()->text();
  // The documents mark the place of the score with this token; finding it on screen means that it
  // was not replaced.
  EXPECT_FALSE(base::contains(title, "#score#"));
  EXPECT_FALSE(base::contains(resultPage().textViewDescription()->text(), "#score#"));
  expectFits(*resultPage().labelResult());
  expectFits(*resultPage().labelNormalTryAgain());
  expectFits(*resultPage().labelNormalTryAnother());
  EXPECT_EQ(app_->feedTemplateApplication(), player().labelTitle()->text());
  EXPECT_EQ(app_->feedTemplateResult(), title);
  declinePublishing();

  tap(*resultPage().buttonTryAnother());
  wait(1);
  // The player ends one screen width to the right, out of view, and the catalogue is back at 0.
  EXPECT_EQ(player().frame().x(), 320);
  EXPECT_EQ(app_->viewMenu()->frame().x(), 0);
  EXPECT_TRUE(app_->viewMenu()->isUserInteractionEnabled());
}

INSTANTIATE_TEST_SUITE_P(EveryQuiz, QuizBundledTest, testing::ValuesIn(kBundledQuizzes));

}  // namespace
}  // namespace quiztest
