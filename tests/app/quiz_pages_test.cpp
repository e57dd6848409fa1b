/*
 * Checks the geometry, texts and touch response of the start, question and result pages that a
 * player builds from a stored quiz. A test writes a quiz and its settings, opens them through the
 * fixture, then builds a page directly with createQuestion or createResult, or starts the run and
 * reads the page in view. Pages built directly show the layout without playing; touch tests need
 * the run, because taps go through the window. Expected numbers are worked out by hand from the
 * settings strings, so a change in rounding or stacking fails exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/random.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"
#include "tests/app/quiz_fixture.h"

namespace quiztest {
namespace {

// Frames are relative to the view that holds the answers, so inside a scroll area they count from
// its corner, not from the window's.
std::vector<base::Rect> answerFrames(const UIViewQuestion& page) {
  std::vector<base::Rect> frames;
  for (const auto& answer : page.arrayAnswers()) frames.push_back(answer->frame());
  return frames;
}

// The texts are read from the normal labels, in the order in which the answers are stacked.
std::vector<std::string> answerTitles(const UIViewQuestion& page) {
  std::vector<std::string> titles;
  for (const auto& label : page.arrayLabelNormal()) titles.push_back(label->text());
  return titles;
}

using QuizPagesTest = QuizTest;

TEST_F(QuizPagesTest, AnswerButtonsStandOneBelowTheOtherWithWholeYAndHeight) {
  SettingsDocument settings;
  // Fractions of x and width survive, while y, height and gap are cut to whole numbers: 100.7
  // gives 100, and 40.9 with 10.5 gives a step of 40 + 10 = 50. Adding before cutting would give
  // 51 and shift the second answer.
  settings.answerCoordinates = R"(x="10.5" y="100.7" width="250.5" height="40.9" gap="10.5")";
  ASSERT_NE(open(storeQuiz("places", quizWithValues({{"0", "1", "2"}}), settings)), nullptr);
  // Without a scroll area the page's own frame is the area: the answers stay where they are.
  const std::vector<base::Rect> expected = {
      {10.5f, 100, 250.5f, 40}, {10.5f, 150, 250.5f, 40}, {10.5f, 200, 250.5f, 40}};
  const std::shared_ptr<UIViewQuestion> page = player().createQuestion(0);
  EXPECT_EQ(answerFrames(*page), expected);
  startRun();
  EXPECT_EQ(answerFrames(questionPage()), expected);
  EXPECT_EQ(answerTitles(questionPage()), (std::vector<std::string>{"Answer 0.0", "Answer 0.1", "Answer 0.2"}));
  // The tag carries the answer's value; it equals the slot here because the values are 0, 1 and 2.
  EXPECT_EQ(questionPage().arrayAnswers()[2]->tag(), 2);
}

TEST_F(QuizPagesTest, GapsMayOverlapOrStackUpwards) {
  struct Case {
    std::string gap;
    std::vector<float> ys;
  };
  // Tops lie height plus gap apart: 40 - 20 = 20, 40 - 50 = -10 (so the stack climbs from 100 to
  // 80), and 40 + 0 = 40.
  const std::vector<Case> cases = {{"-20", {100, 120, 140}}, {"-50", {100, 90, 80}}, {"0", {100, 140, 180}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    SettingsDocument settings;
    settings.answerCoordinates = R"(x="20" y="100" width="280" height="40" gap=")" + c.gap + "\"";
    ASSERT_NE(open(storeQuiz("gap" + c.gap, quizWithValues({{"0", "1", "2"}}), settings)), nullptr);
    std::vector<float> ys;
    for (const base::Rect& frame : answerFrames(*player().createQuestion(0))) ys.push_back(frame.y());
    EXPECT_EQ(ys, c.ys);
  }
}

TEST_F(QuizPagesTest, HugeCoordinatesNeitherOverflowNorBreakTheLayout) {
  SettingsDocument settings;
  // These are the largest 32-bit signed values, so adding a height to the first y already
  // overflows in 32-bit arithmetic. Just the order of the tops is asserted, since a float cannot
  // hold such values exactly.
  settings.answerCoordinates = R"(x="20" y="2147483647" width="280" height="2147483647" gap="2147483647")";
  ASSERT_NE(open(storeQuiz("huge", quizWithValues({{"0", "1", "2"}}), settings)), nullptr);
  const std::shared_ptr<UIViewQuestion> page = player().createQuestion(0);
  const std::vector<base::Rect> frames = answerFrames(*page);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_GT(frames[1].y(), frames[0].y());
  EXPECT_GT(frames[2].y(), frames[1].y());
  add(page);
  render();
  // A wrapped sum would show up as a negative content size once the page has been laid out.
  EXPECT_GE(page->scrollViewQuestions()->contentSize().width, 0);
  EXPECT_GE(page->scrollViewQuestions()->contentSize().height, 0);
}

TEST_F(QuizPagesTest, TheFirstDrawSizesTheScrollAreaAndInsetsTheLabels) {
  SettingsDocument settings;
  settings.answerCoordinates = R"(x="20" y="100" width="280.5" height="40" gap="10")";
  ASSERT_NE(open(storeQuiz("layout", quizWithValues({{"0", "1", "2"}}), settings)), nullptr);
  startRun();
  const UIViewQuestion& page = questionPage();
  EXPECT_EQ(page.scrollViewQuestions()->frame(), (base::Rect{0, 0, 320, 480}));
  // The height is 3 * 40 + 2 * 10 = 140, counted from the top of the first answer without the 100
  // above it. The width of 280.5 arrives as 280.
  EXPECT_EQ(page.scrollViewQuestions()->contentSize(), (base::Size{280, 140}));
  for (std::size_t i = 0; i < 3; ++i) {
    const float y = 100 + 50 * static_cast<float>(i);
    EXPECT_EQ(page.arrayAnswers()[i]->frame(), (base::Rect{20, y, 280.5f, 40}));
    // Labels are inset by 4 on the left and right, not vertically: x is 20 + 4 and the width 280.5
    // - 8.
    EXPECT_EQ(page.arrayLabelNormal()[i]->frame(), (base::Rect{24, y, 272.5f, 40}));
    EXPECT_EQ(page.arrayLabelHighlighted()[i]->frame(), (base::Rect{24, y, 272.5f, 40}));
  }
}

TEST_F(QuizPagesTest, AScrollAreaMovesTheAnswersIntoItAndScrollsTheRest) {
  SettingsDocument settings;
  settings.answerCoordinates = R"(x="20" y="100" width="280.5" height="40" gap="10")";
  settings.scroller = R"(x="0" y="100" width="320" height="100")";
  ASSERT_NE(open(storeQuiz("scroller", quizWithValues({{"0", "1", "2"}}), settings)), nullptr);
  startRun();
  UIViewQuestion& page = questionPage();
  EXPECT_EQ(page.rectScroller(), (base::Rect{0, 100, 320, 100}));
  EXPECT_EQ(page.scrollViewQuestions()->contentSize(), (base::Size{280, 140}));
  // The area's own y of 100 is taken off, so the first answer moves from 100 to 0 and stays at the
  // same place on the screen. The content is still 140 high, 40 more than the area.
  EXPECT_EQ(answerFrames(page),
            (std::vector<base::Rect>{{20, 0, 280.5f, 40}, {20, 50, 280.5f, 40}, {20, 100, 280.5f, 40}}));

  // The last answer lies below the area; a drag brings it up, and a tap on it counts.
  EXPECT_EQ(testsupport::UiHarness::frameInWindow(*page.arrayAnswers()[2]).y(), 200);
  drag({160, 195}, {160, 95});
  // Pulled beyond the end, the answers spring back to it before the finger comes again.
  wait(ui::scroll_motion::kSpringDuration);
  render();
  const base::Rect shown = testsupport::UiHarness::frameInWindow(*page.arrayAnswers()[2]);
  // Content of 140 in an area of 100 can scroll by 40, so the answer settles at 200 - 40 = 160 and
  // ends at 200. Half a point is left for the end of the spring.
  EXPECT_LT(shown.maxY(), 200.5f);
  tap(*page.arrayAnswers()[2]);
  EXPECT_EQ(page.getTappedResult(), 2);
}

TEST_F(QuizPagesTest, ATapFindsTheAnswerWhereItsScrollAreaShowsIt) {
  SettingsDocument settings;
  // The area has its own offset, so an answer placed at the settings' y inside it without
  // subtracting that offset would appear 120 too low, and the tap at 140 would miss it.
  settings.scroller = R"(x="10" y="120" width="300" height="300")";
  ASSERT_NE(open(storeQuiz("undrawn", quizWithValues({{"5", "6"}, {"0"}}), settings)), nullptr);
  startRun();
  // A page that no frame has painted yet: the display pass that comes before the finger
  // lays it out, so the answer is where the page shows it.
  app_->viewQuiz()->gotoQuestion(0);
  // The fade has to end first, because a fading page takes no touches. There is deliberately no
  // render before the tap.
  wait(player().animationDuration() + 0.01);
  tap({160, 140});
  EXPECT_EQ(player().arrayViewQuestions().front()->getTappedResult(), 5);
}

TEST_F(QuizPagesTest, APageWithoutAnswersHasNoContentAndNothingToTap) {
  QuizDocument quiz = quizWithValues({{}, {"0"}});
  ASSERT_NE(open(storeQuiz("noanswers", quiz)), nullptr);
  startRun();
  EXPECT_TRUE(questionPage().arrayAnswers().empty());
  // Working the height out as answers times step, less one gap, would give minus the gap for an
  // empty page; the size has to stop at zero.
  EXPECT_EQ(questionPage().scrollViewQuestions()->contentSize(), (base::Size{0, 0}));
  tap({160, 240});
  wait(1);
  // The wait gives a wrongly started page change time to show; the run stays on this page because
  // there is no answer to move it on.
  EXPECT_EQ(player().arrayViewQuestions().size(), 1u);
  EXPECT_EQ(questionPage().textViewQuestion()->text(), "Question 0");
}

TEST_F(QuizPagesTest, RandomAnswersAreDrawnWithoutReplacementOnEveryPage) {
  SettingsDocument settings;
  settings.randomAnswers = "true";
  ASSERT_NE(open(storeQuiz("shuffled", quizWithValues({{"0", "1", "2"}, {"0", "1", "2"}, {"0"}, {}}), settings)),
            nullptr);
  // Draws of 2 % 3, 2 % 2 and 2 % 1 from the lists [0 1 2], [0 1] and [1], on each page anew.
  base::process_random::setSource([] { return 2u; });
  // The draws happen while a page is built, so a source set after opening still decides them.
  const std::shared_ptr<UIViewQuestion> page = player().createQuestion(0);
  EXPECT_EQ(answerTitles(*page), (std::vector<std::string>{"Answer 0.2", "Answer 0.0", "Answer 0.1"}));
  // The order of the draw decides the place: the answer with index 2 takes the top slot.
  EXPECT_EQ(answerFrames(*page)[0].y(), 120);
  // A list carried over from the first page would be used up by now; the same order shows that it
  // was filled again.
  EXPECT_EQ(answerTitles(*player().createQuestion(1)),
            (std::vector<std::string>{"Answer 1.2", "Answer 1.0", "Answer 1.1"}));
  EXPECT_EQ(answerTitles(*player().createQuestion(2)), (std::vector<std::string>{"Answer 2.0"}));
  EXPECT_TRUE(player().createQuestion(3)->arrayAnswers().empty());
}

TEST_F(QuizPagesTest, TouchingAnAnswerHighlightsOnlyItsOwnLabels) {
  ASSERT_NE(open(storeQuiz("highlight", quizWithValues({{"0", "1", "2"}}))), nullptr);
  startRun();
  UIViewQuestion& page = questionPage();
  const base::Rect second = testsupport::UiHarness::frameInWindow(*page.arrayAnswers()[1]);
  // The middle of the button keeps the press clear of its neighbours.
  const base::Point inside{second.x() + second.width() / 2, second.y() + second.height() / 2};
  press(inside);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(page.arrayLabelHighlighted()[i]->isHidden(), i != 1) << i;
    EXPECT_EQ(page.arrayLabelNormal()[i]->isHidden(), i == 1) << i;
  }
  // Leaving the button with the finger still down must swap the labels back.
  move({inside.x, 470});
  EXPECT_FALSE(page.arrayLabelNormal()[1]->isHidden());
  EXPECT_TRUE(page.arrayLabelHighlighted()[1]->isHidden());
  release({inside.x, 470});
  // A release outside is no tap. A counted tap would have recorded 1 and opened a second page; an
  // untouched page reports 0.
  EXPECT_EQ(page.getTappedResult(), 0);
  EXPECT_EQ(player().arrayViewQuestions().size(), 1u);
}

TEST_F(QuizPagesTest, ATapRecordsTheAnswersValueAsItStands) {
  // The last value shows that the leading number is taken and the rest ignored: "12abc" becomes
  // 12.
  const std::vector<std::string> values = {"-4", "0", "12abc"};
  ASSERT_NE(open(storeQuiz("values", quizWithValues({values, values, values}))), nullptr);
  startRun();
  std::vector<int> tags;
  for (const auto& answer : questionPage().arrayAnswers()) tags.push_back(answer->tag());
  EXPECT_EQ(tags, (std::vector<int>{-4, 0, 12}));

  // Page i is answered in slot i, so that each value is tapped once.
  log_.clear();
  for (std::size_t slot = 0; slot < values.size(); ++slot) answer(slot);
  std::vector<int> recorded;
  for (const auto& page : player().arrayViewQuestions()) recorded.push_back(page->getTappedResult());
  EXPECT_EQ(recorded, (std::vector<int>{-4, 0, 12}));
  // An untouched page also reports 0, so the log line is what proves that the answer worth 0 was
  // recorded.
  for (const char* line : {"Choose result: -4", "Choose result: 0", "Choose result: 12"}) {
    EXPECT_TRUE(log_.contains(line)) << line;
  }
}

TEST_F(QuizPagesTest, StartPageShowsTheIntroductionAndTheStartButton) {
  QuizDocument quiz = quizWithValues({{"0"}});
  quiz.introduction = "Welcome to the quiz.";
  SettingsDocument settings;
  settings.startCoordinates = R"(x="60" y="346" width="200" height="50" gap="30")";
  // Blue stands before green in the string, so the colour comes out right just when the attributes
  // are read by name. Read by position, the title would be green.
  settings.startTitleColor = R"(r="0" b="1" g="0" a="1")";
  ASSERT_NE(open(storeQuiz("start", quiz, settings)), nullptr);
  const UIViewStart& start = *player().viewStart();
  EXPECT_EQ(start.buttonStart()->frame(), (base::Rect{60, 346, 200, 50}));
  EXPECT_EQ(start.buttonStart()->title(ui::ControlState::normal), "");
  EXPECT_EQ(start.labelNormal()->text(), "Find Out Now!");
  EXPECT_EQ(start.labelNormal()->textColor(), (base::Color{0, 0, 1, 1}));
  // The introduction is reached by its place as the rearmost subview. If another view were put
  // behind it, the cast would give null and the test would stop below.
  const auto* introduction = dynamic_cast<const ui::Label*>(start.subviews().front().get());
  ASSERT_NE(introduction, nullptr);
  EXPECT_EQ(introduction->text(), "Welcome to the quiz.");
  EXPECT_EQ(introduction->numberOfLines(), 6);

  // Dark introduction text on the light card of the background, blue title on the button.
  testsupport::Screen screen = render();
  // Thresholds are used instead of exact colours because smoothed glyph edges blend with the
  // background.
  const auto dark = [](const testsupport::Pixel& p) { return p.red < 90 && p.green < 90 && p.blue < 90; };
  EXPECT_GT(screen.countPixels({20, 110, 280, 200}, dark), 50);
  EXPECT_EQ(screen.countPixels({20, 300, 280, 40}, dark), 0);
  const auto blue = [](const testsupport::Pixel& p) { return p.blue > 180 && p.red < 80 && p.green < 80; };
  EXPECT_GT(screen.countPixels({60, 346, 200, 50}, blue), 20);
}

// Each label takes the frame, lines and font of its own element of the settings document.
TEST_F(QuizPagesTest, TheTitleAndTheResultTakeTheStylesOfTheirOwnElements) {
  SettingsDocument settings;
  // These numbers differ from the title's 10, 50, 300 and 46, so a result label styled from the
  // title's element would be noticed.
  settings.resultTitleCoordinates = R"(x="21" y="101" width="279" height="51")";
  ASSERT_NE(open(storeQuiz("styles", quizWithValues({{"0"}}), settings)), nullptr);
  const ui::Label& title = *player().labelTitle();
  EXPECT_EQ(title.text(), "Test Quiz");
  EXPECT_EQ(title.frame(), (base::Rect{10, 50, 300, 46}));
  EXPECT_EQ(title.font(), graphics::Font::named("Helvetica-Bold", 18));
  EXPECT_EQ(title.numberOfLines(), 2);

  const std::shared_ptr<UIViewResult> page = player().createResult(0);
  const ui::Label& result = *page->labelResult();
  EXPECT_EQ(result.text(), "Result 0");
  EXPECT_EQ(result.frame(), (base::Rect{21, 101, 279, 51}));
  EXPECT_EQ(result.font(), graphics::Font::named("Helvetica-Bold", 19));
  EXPECT_EQ(result.numberOfLines(), 2);
}

TEST_F(QuizPagesTest, ResultButtonsShareTheirStyleAndStandTheGapApart) {
  struct Case {
    std::string coordinates;
    base::Rect tryAgain;
    base::Rect tryAnother;
  };
  // The second button starts at x + width + gap: 20 + 130 + 20 = 170, 20 + 130 + 0 = 150, and 30 +
  // 130 - 30 = 130, where the two overlap by 30.
  const std::vector<Case> cases = {
      {R"(x="20" y="400" width="130" height="40" gap="20")", {20, 400, 130, 40}, {170, 400, 130, 40}},
      {R"(x="20" y="400" width="130" height="40" gap="0")", {20, 400, 130, 40}, {150, 400, 130, 40}},
      {R"(x="30" y="400" width="130" height="40" gap="-30")", {30, 400, 130, 40}, {130, 400, 130, 40}},
  };
  int quizNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coordinates);
    SettingsDocument settings;
    settings.resultCoordinates = c.coordinates;
    ASSERT_NE(open(storeQuiz("buttons" + std::to_string(quizNumber++), quizWithValues({{"0"}}), settings)), nullptr);
    const std::shared_ptr<UIViewResult> page = player().createResult(0);
    EXPECT_EQ(page->buttonTryAgain()->frame(), c.tryAgain);
    EXPECT_EQ(page->buttonTryAnother()->frame(), c.tryAnother);
    EXPECT_EQ(page->labelNormalTryAgain()->text(), "Try Again?");
    EXPECT_EQ(page->labelNormalTryAnother()->text(), "Try Another?");
    EXPECT_EQ(page->labelNormalTryAgain()->font(), page->labelNormalTryAnother()->font());
    EXPECT_EQ(page->labelNormalTryAgain()->textColor(), page->labelNormalTryAnother()->textColor());
    // Comparing surfaces checks that both buttons use the same image, not two that look alike.
    EXPECT_EQ(page->buttonTryAgain()->backgroundImage(ui::ControlState::normal).surface(),
              page->buttonTryAnother()->backgroundImage(ui::ControlState::normal).surface());
  }
}

TEST_F(QuizPagesTest, ResultPageStacksItsViewsAndSwapsOnlyTheTouchedButtonsLabels) {
  ASSERT_NE(open(storeQuiz("resultpage", quizWithValues({{"0"}}))), nullptr);
  startRun();
  playToResult();
  UIViewResult& page = resultPage();
  const auto& views = page.subviews();
  // The indexes below depend on the order in which the views are added. Two places follow each
  // button, and later subviews are drawn over earlier ones.
  ASSERT_EQ(views.size(), 8u);
  EXPECT_EQ(views[0].get(), page.labelResult());
  EXPECT_EQ(views[1].get(), page.textViewDescription());
  EXPECT_EQ(views[2].get(), page.buttonTryAgain());
  EXPECT_EQ(views[5].get(), page.buttonTryAnother());
  EXPECT_TRUE(page.textViewDescription()->isScrollEnabled());

  const base::Rect another = testsupport::UiHarness::frameInWindow(*page.buttonTryAnother());
  press({another.x() + 10, another.y() + 10});
  EXPECT_FALSE(page.labelHighlightedTryAnother()->isHidden());
  EXPECT_TRUE(page.labelNormalTryAnother()->isHidden());
  EXPECT_TRUE(page.labelHighlightedTryAgain()->isHidden());
  EXPECT_FALSE(page.labelNormalTryAgain()->isHidden());
  // At y 300 the finger is off the button, so the highlight ends before the release.
  move({another.x() + 10, 300});
  EXPECT_TRUE(page.labelHighlightedTryAnother()->isHidden());
  release({another.x() + 10, 300});

  log_.clear();
  // The handler is called directly with no sender. It still logs, but null matches neither button,
  // so no labels are swapped.
  page.touchDown(nullptr);
  EXPECT_TRUE(log_.contains("Touch Down"));
  EXPECT_TRUE(page.labelHighlightedTryAgain()->isHidden());
  EXPECT_TRUE(page.labelHighlightedTryAnother()->isHidden());
}

}  // namespace
}  // namespace quiztest
