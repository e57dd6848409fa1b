/*
 * Plays quizzes from the start page to the result and back, checking question order, result
 * choice, touch blocking, the toolbar and the lifetime of pages. The fixture opens a stored quiz,
 * startRun brings the first question, and answers lead on until the result page appears with its
 * publishing alert. That alert has to be declined before a test goes on tapping the page. Tests
 * that look into a fade drive the clock themselves, since pages and toolbar ignore touches until
 * it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Classes/Utility.h"
#include "platform/base/random.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/toolbar.h"
#include "tests/app/quiz_fixture.h"

namespace quiztest {
namespace {

// The questions the run's pages show, in run order.
std::vector<std::string> shownQuestions(const UIViewQuiz& player) {
  std::vector<std::string> texts;
  for (const auto& page : player.arrayViewQuestions()) texts.push_back(page->textViewQuestion()->text());
  return texts;
}

// One answer per question, so that slot 0 records the given value.
QuizDocument quizAnswering(const std::vector<std::string>& values, const std::vector<std::string>& bounds,
                           std::optional<std::string> algorithm) {
  // A single answer per question leaves nothing to choose, so the recorded values equal the given
  // list in order.
  std::vector<std::vector<std::string>> perQuestion;
  for (const std::string& value : values) perQuestion.push_back({value});
  QuizDocument quiz = quizWithValues(perQuestion);
  quiz.results = resultsWithBounds(bounds);
  quiz.algorithm = std::move(algorithm);
  return quiz;
}

using QuizRunTest = QuizTest;

TEST_F(QuizRunTest, QuestionsInDocumentOrderThenTheResult) {
  ASSERT_NE(open(storeQuiz("ordered", quizWithValues({{"0"}, {"0"}, {"0"}}))), nullptr);
  EXPECT_EQ(player().maximumQuestionToAsk(), 3);
  startRun();
  answer();
  answer();
  EXPECT_EQ(shownQuestions(player()), (std::vector<std::string>{"Question 0", "Question 1", "Question 2"}));
  EXPECT_EQ(player().viewResult(), nullptr);
  answer();
  ASSERT_NE(player().viewResult(), nullptr);
  // The result page has fully faded in and the last question has faded out, though it still
  // exists.
  EXPECT_EQ(player().viewResult()->alpha(), 1);
  EXPECT_EQ(questionPage().alpha(), 0);
}

TEST_F(QuizRunTest, RandomQuestionsDoNotRepeatAndTryAgainRefillsTheDraw) {
  QuizDocument quiz = quizWithValues({{"0"}, {"0"}, {"0"}, {"0"}, {"0"}});
  quiz.perRun = "3";
  SettingsDocument settings;
  settings.randomQuestions = "Yes";
  // The draws run 4 % 5 = 4 from [0 1 2 3 4], then 4 % 4 = 0 from [0 1 2 3], then 4 % 3 = 1 from
  // [1 2 3], which is question 2.
  ASSERT_NE(open(storeQuiz("random", quiz, settings)), nullptr);
  // Each draw takes the generator's value modulo the number of questions left; an empty
  // list would ask for a bound of -1, which gives 0.
  base::process_random::setSource([] { return 4u; });
  EXPECT_EQ(Utility::getRandomNumber(-1), 0);
  startRun();
  answer();
  answer();
  EXPECT_EQ(shownQuestions(player()), (std::vector<std::string>{"Question 4", "Question 0", "Question 2"}));
  // The third answer ends the run, because the document asks for 3 of its 5 questions.
  answer();
  declinePublishing();

  // Without a refill only questions 1 and 3 would be left to draw.
  base::process_random::setSource([] { return 0u; });
  tap(*resultPage().buttonTryAgain());
  finishFade();
  answer();
  answer();
  EXPECT_EQ(shownQuestions(player()), (std::vector<std::string>{"Question 0", "Question 1", "Question 2"}));
}

TEST_F(QuizRunTest, ScoreAlgorithmTakesTheFirstBoundTheScoreReaches) {
  struct Case {
    std::vector<std::string> values;
    std::vector<std::string> bounds;
    std::string expectedTitle;
  };
  // A bound works as an upper limit: the result is the first whose bound is not below the score.
  // For 2 + 3 + 5 = 10, the bound 5 is passed over and 10 fits, giving index 1; with 5 and 8 none
  // fits and index 0 is the fallback. In the last case a wrapped sum would be 0, miss the lowest
  // bound and give index 1.
  const std::vector<Case> cases = {
      {{"2", "3", "5"}, {"5", "10", "20"}, "Result 1"},  // a score equal to a bound reaches it
      {{"2", "3", "5"}, {"5", "8"}, "Result 0"},         // no bound reached
      {{"-3", "-4"}, {"-10", "-7", "0"}, "Result 1"},    // negative values lower the score
      {{"-3"}, {"5", "10"}, "Result 0"},                 // below every bound: the first reached
      // The sum saturates: a wrapped score would be -2 and reach the first bound.
      {{"2147483647", "2147483647"}, {"-1", "2147483647"}, "Result 1"},
      {{"-2147483648", "-2147483648"}, {"-2147483648", "0"}, "Result 0"},
  };
  int quizNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values) + " " + testing::PrintToString(c.bounds));
    ASSERT_NE(open(storeQuiz("score" + std::to_string(quizNumber++), quizAnswering(c.values, c.bounds, "score"))),
              nullptr);
    startRun();
    playToResult();
    EXPECT_EQ(resultPage().labelResult()->text(), c.expectedTitle);
  }
}

TEST_F(QuizRunTest, MostChosenAlgorithmNamesAResultByPosition) {
  struct Case {
    std::optional<std::string> algorithm;
    std::vector<std::string> values;
    std::string expectedTitle;
  };
  // The value recorded most often is used as a zero-based index into the four results. With 3, 1,
  // 1, 3 both values occur twice and 3 came first. An index outside 0 to 3 falls back to the first
  // result, as with 7 and -1.
  const std::vector<Case> cases = {
      {std::nullopt, {"1", "2", "1"}, "Result 1"},
      {"Score", {"3", "2", "3"}, "Result 3"},  // only "score" exactly selects the score algorithm
      {" score", {"2"}, "Result 2"},
      {std::nullopt, {"2", "1"}, "Result 2"},  // a tie goes to the value recorded first
      {std::nullopt, {"3", "1", "1", "3"}, "Result 3"},
      {std::nullopt, {"7", "7", "1"}, "Result 0"},  // names no result
      {std::nullopt, {"-1"}, "Result 0"},
      {std::nullopt, {"4"}, "Result 0"},  // one past the last result
  };
  int quizNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    // The four bounds just set the number of results; their values play no part in this algorithm.
    ASSERT_NE(open(storeQuiz("chosen" + std::to_string(quizNumber++),
                             quizAnswering(c.values, {"0", "0", "0", "0"}, c.algorithm))),
              nullptr);
    EXPECT_EQ(player().algorithm(), UIViewQuiz::Algorithm::mostChosen);
    startRun();
    playToResult();
    EXPECT_EQ(resultPage().labelResult()->text(), c.expectedTitle);
  }
}

TEST_F(QuizRunTest, WithoutAnsweredPagesTheResultIsTheFirst) {
  ASSERT_NE(open(storeQuiz("empty", quizAnswering({"3"}, {"0", "0", "0", "0"}, std::nullopt))), nullptr);
  // No run has been started, so there are no recorded values to count or add up.
  EXPECT_EQ(player().getResultIndex(), 0);
  EXPECT_EQ(player().getScore(), 0);
}

TEST_F(QuizRunTest, ScoreIsWrittenIntoTheResultUnderTheScoreAlgorithmOnly) {
  struct Case {
    std::optional<std::string> algorithm;
    std::vector<std::string> values;
    std::string title;
    std::string description;
    std::string expectedTitle;
    std::string expectedDescription;
  };
  // Marks are matched exactly and from left to right without overlap. In "#score#score#" the first
  // mark uses up the middle sign, so "score#" is left as plain text and the title becomes
  // "7score#".
  const std::vector<Case> cases = {
      {"score", {"3", "4"}, "You scored #score# points", "#score# and #score#", "You scored 7 points", "7 and 7"},
      {"score", {"3", "4"}, "#score#score#", "#SCORE# # score #", "7score#", "#SCORE# # score #"},
      {"score", {"-3"}, "#score#", "", "-3", ""},
      {"score", {"0"}, "#score#", "x#score#", "0", "x0"},
      {std::nullopt, {"0"}, "You scored #score#", "#score#", "You scored #score#", "#score#"},
  };
  int quizNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    QuizDocument quiz = quizAnswering(c.values, {"100"}, c.algorithm);
    quiz.title = "Movies";
    quiz.results = {{c.title, c.description, "100"}};
    ASSERT_NE(open(storeQuiz("marks" + std::to_string(quizNumber++), quiz)), nullptr);
    // The previous case left a result text in the app, so an empty one here shows that it is
    // cleared by the time the next quiz is open.
    EXPECT_EQ(app_->feedTemplateResult(), "");
    startRun();
    playToResult();
    EXPECT_EQ(resultPage().labelResult()->text(), c.expectedTitle);
    EXPECT_EQ(resultPage().textViewDescription()->text(), c.expectedDescription);
    EXPECT_EQ(app_->feedTemplateApplication(), "Movies");
    // The feed gets the text with the score filled in, the same as on the page.
    EXPECT_EQ(app_->feedTemplateResult(), c.expectedTitle);
    EXPECT_EQ(app_->feedTemplateDescription(), c.expectedDescription);
  }
}

TEST_F(QuizRunTest, DocumentOptions) {
  struct Case {
    std::optional<std::string> perRun;
    std::string randomQuestions;
    std::string randomAnswers;
    std::string fade;
    std::int32_t expectedPerRun;
    bool expectedRandomQuestions;
    bool expectedRandomAnswers;
    double expectedFade;
  };
  // A missing or empty run length means all 5 questions and 9 is cut to 5, but 0 and -2 are kept,
  // and "two" reads as 0. Flags accept "true" and "yes" in any letter case, without a leading
  // space; "1" and "on" count as false. The fade takes the leading number, so "0.45s" gives 0.45
  // and "abc" gives 0.
  const std::vector<Case> cases = {
      {std::nullopt, "TRUE", "Yes", "0.4", 5, true, true, 0.4},
      {"", "1", "on", "0.45s", 5, false, false, 0.45},
      {"3", " true", "", "abc", 3, false, false, 0},
      {"9", "yes", "no", "1e-1", 5, true, false, 0.1},
      {"0", "false", "TrUe", "2", 0, false, true, 2},
      {"-2", "no", "no", "0", -2, false, false, 0},
      {"two", "no", "no", "0", 0, false, false, 0},
  };
  int quizNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perRun.value_or("(none)"));
    QuizDocument quiz = quizWithValues({{"0"}, {"0"}, {"0"}, {"0"}, {"0"}});
    quiz.perRun = c.perRun;
    SettingsDocument settings;
    settings.randomQuestions = c.randomQuestions;
    settings.randomAnswers = c.randomAnswers;
    settings.fadeSeconds = c.fade;
    ASSERT_NE(open(storeQuiz("options" + std::to_string(quizNumber++), quiz, settings)), nullptr);
    EXPECT_EQ(player().maximumQuestion(), 5);
    EXPECT_EQ(player().maximumQuestionToAsk(), c.expectedPerRun);
    EXPECT_EQ(player().flagRandomQuestion(), c.expectedRandomQuestions);
    EXPECT_EQ(player().flagRandomAnswers(), c.expectedRandomAnswers);
    EXPECT_DOUBLE_EQ(player().animationDuration(), c.expectedFade);
  }
}

TEST_F(QuizRunTest, RunsOfNoQuestionsShowTheFirstQuestionThenTheResult) {
  for (const std::string perRun : {"0", "1", "-5"}) {
    SCOPED_TRACE(perRun);
    QuizDocument quiz = quizWithValues({{"0"}, {"0"}, {"0"}});
    quiz.perRun = perRun;
    ASSERT_NE(open(storeQuiz("short" + perRun, quiz)), nullptr);
    startRun();
    // The first page opens whatever the limit is, and the limit counts after an answer. One
    // answered page therefore already ends runs of 0, 1 and -5.
    answer();
    EXPECT_EQ(shownQuestions(player()), (std::vector<std::string>{"Question 0"}));
    ASSERT_NE(player().viewResult(), nullptr);
    // The alert is closed so that it does not stand over the quiz opened in the next round.
    declinePublishing();
  }
}

TEST_F(QuizRunTest, PagesTakeNoTouchesWhileTheyFade) {
  ASSERT_NE(open(storeQuiz("fading", quizWithValues({{"0"}, {"0"}, {"0"}}))), nullptr);
  startRun();
  // The reference stays usable after the page change, because the run keeps its earlier pages.
  ui::Button& firstAnswer = *questionPage().arrayAnswers()[0];
  render();
  tap(firstAnswer);
  // The second page fades in over the first: neither the new page, nor the one fading out
  // (at the very place of the answer just tapped), nor the toolbar takes a tap.
  ASSERT_EQ(player().arrayViewQuestions().size(), 2u);
  EXPECT_FALSE(questionPage().isUserInteractionEnabled());
  EXPECT_FALSE(player().toolbar()->isUserInteractionEnabled());
  tap(firstAnswer);
  tap(*player().toolbar()->viewForItem(0));
  // Halfway through the fade the block must still hold, not just at its first moment.
  wait(player().animationDuration() / 2);
  tap(firstAnswer);
  EXPECT_EQ(player().arrayViewQuestions().size(), 2u);
  // A working See All tap would have begun to slide the player away from 0.
  EXPECT_EQ(app_->viewQuiz()->frame().x(), 0);

  finishFade();
  EXPECT_TRUE(questionPage().isUserInteractionEnabled());
  EXPECT_TRUE(player().toolbar()->isUserInteractionEnabled());
  answer();
  EXPECT_EQ(player().arrayViewQuestions().size(), 3u);
}

// The start page shows at once, but with a fade longer than the slide its button and the
// toolbar take no tap between the end of the slide and the end of the fade.
TEST_F(QuizRunTest, TheStartPageAndTheToolbarTakeNoTouchesUntilTheStartFadeEnds) {
  SettingsDocument settings;
  settings.fadeSeconds = "2";
  // Opening through the app directly leaves it to the test to spend the time of the slide and the
  // fade.
  app_->gotoQuiz(storeQuiz("slowstart", quizWithValues({{"0"}}), settings));
  wait(0.65 + 0.01);
  render();
  ASSERT_TRUE(player().isUserInteractionEnabled()) << "the slide has ended";
  EXPECT_EQ(player().viewStart()->alpha(), 1);
  EXPECT_FALSE(player().viewStart()->isUserInteractionEnabled());
  EXPECT_FALSE(player().toolbar()->isUserInteractionEnabled());
  tap(*player().viewStart()->buttonStart());
  tap(*player().toolbar()->viewForItem(0));
  // About 1.32 seconds have now passed, still short of the 2-second fade. A See All tap that had
  // counted would have finished its slide by now and left the player at 320.
  wait(0.65 + 0.01);
  EXPECT_TRUE(player().arrayViewQuestions().empty());
  EXPECT_EQ(player().frame().x(), 0) << "See All did nothing";

  finishFade();
  EXPECT_TRUE(player().viewStart()->isUserInteractionEnabled());
  EXPECT_TRUE(player().toolbar()->isUserInteractionEnabled());
  startRun();
  EXPECT_EQ(player().arrayViewQuestions().size(), 1u);
}

TEST_F(QuizRunTest, ToolbarAndResultBannerThroughTheRun) {
  ASSERT_NE(open(storeQuiz("bars", quizWithValues({{"0"}, {"0"}}))), nullptr);
  // The last subview is drawn on top. Pages join the player during the run, so the toolbar has to
  // be in front again after each step.
  const auto toolbarInFront = [this] { return player().subviews().back().get() == player().toolbar(); };
  EXPECT_TRUE(toolbarInFront());
  EXPECT_EQ(player().imageViewResultBanner()->alpha(), 0);
  EXPECT_EQ(player().viewStart()->alpha(), 1);
  EXPECT_TRUE(player().viewStart()->isUserInteractionEnabled());

  startRun();
  EXPECT_TRUE(toolbarInFront());
  EXPECT_EQ(player().imageViewResultBanner()->alpha(), 0);
  EXPECT_EQ(player().viewStart()->alpha(), 0);
  answer();
  answer();
  EXPECT_TRUE(toolbarInFront());
  EXPECT_EQ(player().imageViewResultBanner()->alpha(), 1);
  declinePublishing();

  tap(*resultPage().buttonTryAgain());
  finishFade();
  EXPECT_TRUE(toolbarInFront());
  EXPECT_EQ(player().imageViewResultBanner()->alpha(), 0);
  // The old result page is transparent but still there, so resultPage() can be read.
  EXPECT_EQ(resultPage().alpha(), 0);
}

TEST_F(QuizRunTest, TryAgainReplacesTheRunsPagesAndAsksToPublishEachTime) {
  ASSERT_NE(open(storeQuiz("again", quizWithValues({{"0"}, {"0"}}))), nullptr);
  startRun();
  answer();
  answer();
  ASSERT_NE(frontAlert(), nullptr);
  EXPECT_EQ(frontAlert()->message(), "Publish this result to Facebook?");
  declinePublishing();
  // Weak pointers do not keep the pages alive, so they show when the player lets go of them.
  std::weak_ptr<ui::View> firstResult = resultPage().weak_from_this();
  std::weak_ptr<ui::View> firstQuestion = player().arrayViewQuestions().front();

  tap(*resultPage().buttonTryAgain());
  finishFade();
  EXPECT_TRUE(firstQuestion.expired());
  // The old result page outlives the first question page: it stays in the player, faded out, until
  // the next result replaces it.
  ASSERT_FALSE(firstResult.expired());
  EXPECT_EQ(firstResult.lock()->superview(), &player());
  EXPECT_EQ(player().arrayViewQuestions().size(), 1u);
  // Trying again goes straight to the first question without showing the start page.
  EXPECT_EQ(player().viewStart()->alpha(), 0);

  answer();
  answer();
  EXPECT_TRUE(firstResult.expired());
  ASSERT_NE(frontAlert(), nullptr);
  declinePublishing();
}

TEST_F(QuizRunTest, SeeAllAndTryAnotherGoBackToTheCatalogue) {
  ASSERT_NE(open(storeQuiz("leave", quizWithValues({{"0"}}))), nullptr);
  tap(*player().toolbar()->viewForItem(0));
  wait(1);
  // The screen is 320 wide, so the player has slid out to the right while the menu stands at 0.
  EXPECT_EQ(player().frame().x(), 320);
  EXPECT_EQ(app_->viewMenu()->frame().x(), 0);

  ASSERT_NE(open(storeQuiz("another", quizWithValues({{"0"}}))), nullptr);
  startRun();
  playToResult();
  log_.clear();
  tap(*resultPage().buttonTryAnother());
  EXPECT_TRUE(log_.contains("Try Another Tapped"));
  wait(1);
  EXPECT_EQ(player().frame().x(), 320);
  EXPECT_EQ(app_->viewMenu()->frame().x(), 0);
}

TEST_F(QuizRunTest, ToolbarTakesItsFrameStyleAndTintFromTheSettings) {
  struct Case {
    std::string barStyle;
    ui::BarStyle expected;
  };
  // Surrounding white space is dropped, but letter case counts. A name that is not recognised
  // gives the standard style.
  const std::vector<Case> cases = {
      {"black_opaque", ui::BarStyle::blackOpaque},
      {"black_translucent\n", ui::BarStyle::blackTranslucent},
      {"  black_opaque\t", ui::BarStyle::blackOpaque},
      {"Black_Opaque", ui::BarStyle::standard},
      {"default", ui::BarStyle::standard},
  };
  int quizNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.barStyle);
    SettingsDocument settings;
    settings.barStyle = c.barStyle;
    ASSERT_NE(open(storeQuiz("toolbar" + std::to_string(quizNumber++), quizWithValues({{"0"}}), settings)), nullptr);
    const ui::Toolbar& toolbar = *player().toolbar();
    EXPECT_EQ(toolbar.barStyle(), c.expected);
    EXPECT_EQ(toolbar.tintColor(), (base::Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_EQ(toolbar.frame(), (base::Rect{0, 0, 320, 44}));
    EXPECT_TRUE(toolbar.isExclusiveTouch());
    ASSERT_EQ(toolbar.items().size(), 2u);
    EXPECT_EQ(toolbar.items()[0].title(), "See All");
    EXPECT_EQ(toolbar.items()[0].style(), ui::BarButtonItemStyle::bordered);
    // The flexible space after the button takes up the remaining width and keeps the button on the
    // left.
    EXPECT_EQ(toolbar.items()[1].kind(), ui::BarButtonItem::Kind::flexibleSpace);
  }
}

TEST_F(QuizRunTest, OfflineBothShowsOfTheStartButtonFailBeforeTheRunStarts) {
  ASSERT_NE(open(storeQuiz("ads", quizWithValues({{"0"}}))), nullptr);
  // Clearing the log after opening leaves just the lines that the tap on the start button causes.
  log_.clear();
  tap(*player().viewStart()->buttonStart());
  // This build's ad engine answers each show with a failure, which the shell logs.
  const std::vector<std::string> lines = log_.lines();
  // This gives the place of a line's first occurrence; a line that is absent gets the number of
  // lines, which is past every real place.
  const auto at = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Failed"), 2);
  EXPECT_LT(at("Failed"), at("UIViewQuestion Initialized"));
  // The start button's handler logs after it has built the first question page, so its line
  // follows the page's.
  EXPECT_LT(at("UIViewQuestion Initialized"), at("Start Tapped"));
}

TEST_F(QuizRunTest, APlayerDestroyedWhileItFadesHearsNothing) {
  UIViewMenuCell& first = storeQuiz("first", quizWithValues({{"0"}, {"0"}}));
  UIViewMenuCell& second = storeQuiz("second", quizWithValues({{"0"}}));
  ASSERT_NE(open(first), nullptr);
  std::weak_ptr<ui::View> firstPlayer = player().weak_from_this();
  // The tap starts a fade, and the next line replaces the player without letting time pass, so it
  // is destroyed with the fade still running.
  tap(*player().viewStart()->buttonStart());
  app_->gotoQuiz(second);
  EXPECT_TRUE(firstPlayer.expired());
  EXPECT_TRUE(log_.contains("Dealloc UIViewQuiz"));
  EXPECT_TRUE(log_.contains("Dealloc UIViewStart"));
  EXPECT_TRUE(log_.contains("Dealloc Question"));
  // Time runs on so that a callback still tied to the destroyed player would get its chance to
  // fire.
  wait(2);
  EXPECT_TRUE(player().viewStart()->isUserInteractionEnabled());
}

TEST_F(QuizRunTest, AQuizWithoutQuestionsOrResultsIsNotOpened) {
  QuizDocument noQuestions;
  noQuestions.results = resultsWithBounds({"0"});
  QuizDocument noResults = quizWithValues({{"0"}});
  noResults.results.clear();
  struct Case {
    std::string identity;
    std::string settings;
    std::string quiz;
    std::string logLine;
  };
  // The cases fail at different checks. The last one also lacks results, yet the settings are
  // reported, so they are checked before the results. "<menu/>" is well-formed but has the wrong
  // root element.
  const std::vector<Case> cases = {
      {"noquestions", SettingsDocument{}.xml(), noQuestions.xml(), "Quiz Cannot Be Opened: noquestions, no questions."},
      {"noresults", SettingsDocument{}.xml(), noResults.xml(), "Quiz Cannot Be Opened: noresults, no results."},
      {"notaquiz", SettingsDocument{}.xml(), "<menu/>", "Quiz Cannot Be Opened: notaquiz, no quiz document."},
      {"nosettings", "\xff\xfe", noResults.xml(), "Quiz Cannot Be Opened: nosettings, no settings document."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identity);
    UIViewMenuCell& cell = storeQuiz(c.identity, c.settings, c.quiz);
    EXPECT_FALSE(UIViewQuiz::canOpen(cell));
    EXPECT_EQ(open(cell), nullptr);
    // The log is not cleared between cases; the identity in the line ties it to its own case.
    EXPECT_TRUE(log_.contains(c.logLine));
    // A refused quiz leaves no player behind, and the menu keeps its place on the screen.
    EXPECT_EQ(app_->viewQuiz(), nullptr);
    EXPECT_EQ(app_->viewMenu()->frame().x(), 0);
  }
}

}  // namespace
}  // namespace quiztest
