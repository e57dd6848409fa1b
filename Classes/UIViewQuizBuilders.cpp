/*
 * Builds the start, question and result pages from the two parsed documents, taking frames and
 * styles from the settings and texts and answer values from the quiz document. Attributes are read
 * by position, so their order in a document matters. Each builder returns a page not yet in the
 * view tree. The result builder also hands the finished texts to the application delegate for the
 * feed, so building a result has an effect beyond the page.
 */
#include <numeric>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/QuizPageElements.h"
#include "Classes/UIImageManager.h"
#include "Classes/UIViewQuestion.h"
#include "Classes/UIViewQuiz.h"
#include "Classes/UIViewResult.h"
#include "Classes/UIViewStart.h"
#include "Classes/Utility.h"
#include "platform/base/numbers.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"

namespace {

constexpr std::string_view kScoreMark = "#score#";

// Every mark, scanned left to right without overlap.
std::string replaceScoreMarks(std::string text, const std::string& score) {
  // With score 12, "You got #score#!" becomes "You got 12!". The search resumes behind the
  // inserted digits, so replaced text is not scanned again.
  for (std::size_t at = text.find(kScoreMark); at != std::string::npos; at = text.find(kScoreMark, at + score.size())) {
    text.replace(at, kScoreMark.size(), score);
  }
  return text;
}

// Drops the fraction, so "40.9" gives 40.
std::int32_t readWholePoints(const xml::XMLNode& node, int position) {
  return base::truncateToInt32(base::readDouble(node.attributeValue(position)));
}

}  // namespace

std::shared_ptr<UIViewStart> UIViewQuiz::createStart() const {
  auto page = std::make_shared<UIViewStart>(frame(), mindlarkAppDelegate());
  const xml::XMLNode startPage = rootNodeSettings_.childNode("start_page");
  page->addSubview(quizpage::makeLabel(startPage.childNode("introduction"),
                                       rootNodeQuiz_.childNode("introduction").attributeValue(0)));

  const xml::XMLNode button = startPage.childNode("button");
  page->setStart(quizpage::makeButton(button, "Find Out Now!", mindlarkAppDelegate().imageManager(),
                                      {KEY_IMAGE_START_PAGE_BUTTON_NORMAL, KEY_IMAGE_START_PAGE_BUTTON_HIGHLIGHTED},
                                      quizpage::readRect(button.childNode("coordinates"))));
  return page;
}

// The index is the question's position in the quiz document, not in the run. The page's own run
// index stays 0 here, and the caller must set it, because answerTapped uses it to choose the next
// page.
std::shared_ptr<UIViewQuestion> UIViewQuiz::createQuestion(std::int32_t index) {
  auto page = std::make_shared<UIViewQuestion>(frame(), mindlarkAppDelegate());
  const xml::XMLNode question = rootNodeQuiz_.childNode("questions").childNode("question", index);
  const xml::XMLNode questionPage = rootNodeSettings_.childNode("question_page");
  page->setQuestion(
      quizpage::makeTextView(questionPage.childNode("question"), question.attributeValue(0), quizpage::Scrolling::off));

  const xml::XMLNode button = questionPage.childNode("button");
  const xml::XMLNode coordinates = button.childNode("coordinates");
  // The attributes are read as x, top, width, height and gap; only x and width keep their
  // fractions.
  const float x = quizpage::readNumber(coordinates, 0);
  const float width = quizpage::readNumber(coordinates, 2);
  const std::int32_t top = readWholePoints(coordinates, 1);
  const std::int32_t height = readWholePoints(coordinates, 3);
  const std::int32_t gap = readWholePoints(coordinates, 4);

  if (flagRandomAnswers_) {
    // Refills the pool with every answer position, overwriting whatever an earlier page left in
    // it.
    arrayAnswerIndices_.resize(static_cast<std::size_t>(question.childCount()));
    std::iota(arrayAnswerIndices_.begin(), arrayAnswerIndices_.end(), 0);
  }
  UIImageManager& images = mindlarkAppDelegate().imageManager();
  for (std::int32_t slot = 0; slot < question.childCount(); ++slot) {
    if (flagRandomAnswers_ && !arrayAnswerIndices_.empty()) {
      // Draws without putting back, so each answer appears once. From 0, 1, 2, a draw of 1 takes
      // answer 1 and leaves 0, 2; another draw of 1 takes answer 2. The upper limit is the last
      // valid index, and the pool runs out exactly with the last slot.
      indexArrayAnswer_ = Utility::getRandomNumber(static_cast<int>(arrayAnswerIndices_.size()) - 1);
      indexAnswer_ = arrayAnswerIndices_[static_cast<std::size_t>(indexArrayAnswer_)];
      arrayAnswerIndices_.erase(arrayAnswerIndices_.begin() + indexArrayAnswer_);
    } else {
      indexAnswer_ = slot;
    }
    const xml::XMLNode answer = question.childNode("answer", indexAnswer_);
    // In doubles: a document's height and gap may be anything.
    const double y = double(top) + double(slot) * (double(height) + double(gap));
    // The slot decides the place and indexAnswer_ the text and value, so shuffling never changes
    // what an answer counts. With top 100, height 40 and gap 10, slot 2 starts at 100 + 2 * 50 =
    // 200.
    auto answerButton =
        quizpage::makeButton(button, answer.attributeValue(0), images,
                             {KEY_IMAGE_QUESTION_PAGE_BUTTON_NORMAL, KEY_IMAGE_QUESTION_PAGE_BUTTON_HIGHLIGHTED},
                             {x, base::narrowToFloat(y), width, static_cast<float>(height)});
    // The tag carries the answer's value to answerTapped, and has to be set before the button is
    // moved into the page.
    answerButton->setTag(base::readInt32(answer.attributeValue(1)));
    page->addAnswer(std::move(answerButton));
  }

  const xml::XMLNode scroller = button.childNode("scroller");
  // Without a scroller element the scroll area stays the page's whole frame, as the page's
  // constructor set it.
  if (!scroller.isEmpty()) page->setScroller(quizpage::readRect(scroller));
  return page;
}

std::shared_ptr<UIViewResult> UIViewQuiz::createResult(std::int32_t index) const {
  auto page = std::make_shared<UIViewResult>(frame(), mindlarkAppDelegate());
  // An index that names no result falls back to the first one.
  const xml::XMLNode result = rootNodeQuiz_.childNode("results").childNode("result", existingResult(index));
  std::string title = result.attributeValue(0);
  std::string description = result.attributeValue(1);
  // Under mostChosen there is no score to show, so any marks stay in the text as written.
  if (algorithm_ == Algorithm::score) {
    const std::string score = std::to_string(getScore());
    title = replaceScoreMarks(std::move(title), score);
    description = replaceScoreMarks(std::move(description), score);
  }

  const xml::XMLNode resultPage = rootNodeSettings_.childNode("result_page");
  page->setResult(quizpage::makeLabel(resultPage.childNode("result"), title));
  page->setDescription(
      quizpage::makeTextView(resultPage.childNode("description"), description, quizpage::Scrolling::on));

  const xml::XMLNode button = resultPage.childNode("button");
  const xml::XMLNode coordinates = button.childNode("coordinates");
  UIImageManager& images = mindlarkAppDelegate().imageManager();
  const quizpage::ButtonImageKeys keys{KEY_IMAGE_RESULT_PAGE_BUTTON_NORMAL, KEY_IMAGE_RESULT_PAGE_BUTTON_HIGHLIGHTED};
  const base::Rect tryAgainFrame = quizpage::readRect(coordinates);
  page->setTryAgain(quizpage::makeButton(button, "Try Again?", images, keys, tryAgainFrame));

  // Here the fifth attribute is the space between the two buttons: x 20, width 130 and space 20
  // put the second at 170, with the same top and size.
  const double anotherX = double(tryAgainFrame.x()) + tryAgainFrame.width() + quizpage::readNumber(coordinates, 4);
  const base::Rect tryAnotherFrame{base::narrowToFloat(anotherX), tryAgainFrame.y(), tryAgainFrame.width(),
                                   tryAgainFrame.height()};
  page->setTryAnother(quizpage::makeButton(button, "Try Another?", images, keys, tryAnotherFrame));

  MindlarkAppDelegate& appDelegate = mindlarkAppDelegate();
  // The title label may not exist, in which case the feed gets an empty name.
  appDelegate.setFeedTemplateApplication(labelTitle_ != nullptr ? labelTitle_->text() : std::string());
  // Uses the texts after the marks were replaced, so the feed shows the same words as the page.
  appDelegate.setFeedTemplateResult(title);
  appDelegate.setFeedTemplateDescription(description);
  return page;
}
