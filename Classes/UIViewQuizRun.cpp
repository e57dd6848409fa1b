/*
 * Moves the quiz between start, question and result pages and works out which result a run has
 * earned. Each goto method adds a new page on top, locks it and the toolbar, and starts a fade
 * whose didStop method unlocks both. arrayViewQuestions_ keeps the run's question pages because
 * the scoring methods read the answers back from them. A run has to begin with gotoQuestion(0),
 * which empties that array and refills the pool of questions to draw.
 */
#include <algorithm>
#include <numeric>
#include <utility>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewQuestion.h"
#include "Classes/UIViewQuiz.h"
#include "Classes/UIViewResult.h"
#include "Classes/UIViewStart.h"
#include "Classes/Utility.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/numbers.h"
#include "platform/ui/animation.h"
#include "platform/ui/image_view.h"
#include "platform/ui/toolbar.h"

// The old toolbar and start page are removed first so that they do not pile up. Question pages of
// an earlier run stay until gotoQuestion(0) clears them.
void UIViewQuiz::gotoStart() {
  if (toolbar_ != nullptr) toolbar_->removeFromSuperview();
  std::shared_ptr<ui::Toolbar> toolbar = createToolbar();
  toolbar_ = toolbar.get();
  addSubview(std::move(toolbar));

  if (viewStart_ != nullptr) viewStart_->removeFromSuperview();
  std::shared_ptr<UIViewStart> start = createStart();
  start->setUserInteractionEnabled(false);
  viewStart_ = start.get();
  addSubview(std::move(start));

  toolbar_->setUserInteractionEnabled(false);
  // The start page is built opaque and shows at once: the fade only holds touches off.
  fade([this] { viewStart_->setAlpha(1); }, &UIViewQuiz::startAnimationDidStop);
  bringBarsToFront();
}

void UIViewQuiz::startAnimationDidStop() {
  viewStart_->setUserInteractionEnabled(true);
  toolbar_->setUserInteractionEnabled(true);
}

void UIViewQuiz::gotoQuestion(std::int32_t index) {
  if (index == 0) startNewRun();
  // index counts the pages of the run, while indexQuestion_ is the question's place in the quiz:
  // in random order page 0 may show question 3.
  indexQuestion_ = chooseQuestionPosition(index);

  std::shared_ptr<UIViewQuestion> page = createQuestion(indexQuestion_);
  page->setAlpha(0);
  page->setUserInteractionEnabled(false);
  page->setIndex(index);
  viewQuestion_ = page.get();
  addSubview(page);

  toolbar_->setUserInteractionEnabled(false);
  fade(
      [this] {
        imageViewResultBanner_->setAlpha(0);
        if (viewResult_ != nullptr) viewResult_->setAlpha(0);
        viewStart_->setAlpha(0);
        viewQuestion_->setAlpha(1);
        for (const std::shared_ptr<UIViewQuestion>& earlier : arrayViewQuestions_) earlier->setAlpha(0);
      },
      &UIViewQuiz::questionAnimationDidStop);
  // Added only after fade has run its changes: were the page already in the array, the loop over
  // the earlier ones would set its alpha back to 0.
  arrayViewQuestions_.push_back(std::move(page));
  bringBarsToFront();
}

void UIViewQuiz::startNewRun() {
  // A negative maximumQuestion_ counts as 0; cast directly, -1 would ask for an enormous size.
  arrayQuestionIndices_.resize(static_cast<std::size_t>(std::max(0, maximumQuestion_)));
  std::iota(arrayQuestionIndices_.begin(), arrayQuestionIndices_.end(), 0);
  while (!arrayViewQuestions_.empty()) {
    arrayViewQuestions_.back()->removeFromSuperview();
    arrayViewQuestions_.pop_back();
  }
}

std::int32_t UIViewQuiz::chooseQuestionPosition(std::int32_t index) {
  // Without questions left to draw (a run asked past its length) the position is the run's.
  if (!flagRandomQuestion_ || arrayQuestionIndices_.empty()) return index;
  // The bound is inclusive, hence the minus 1. With 0, 1, 2, 3 left, slot 1 gives question 1 and
  // leaves 0, 2, 3, so slot 1 next gives question 2.
  indexArrayQuestion_ = Utility::getRandomNumber(static_cast<int>(arrayQuestionIndices_.size()) - 1);
  const auto drawn = arrayQuestionIndices_.begin() + indexArrayQuestion_;
  const std::int32_t position = *drawn;
  arrayQuestionIndices_.erase(drawn);
  return position;
}

void UIViewQuiz::questionAnimationDidStop() {
  viewQuestion_->setUserInteractionEnabled(true);
  toolbar_->setUserInteractionEnabled(true);
}

void UIViewQuiz::gotoResult(std::int32_t index) {
  if (viewResult_ != nullptr) viewResult_->removeFromSuperview();
  std::shared_ptr<UIViewResult> page = createResult(index);
  page->setAlpha(0);
  page->setUserInteractionEnabled(false);
  viewResult_ = page.get();
  addSubview(std::move(page));

  toolbar_->setUserInteractionEnabled(false);
  fade(
      [this] {
        if (viewQuestion_ != nullptr) viewQuestion_->setAlpha(0);
        imageViewResultBanner_->setAlpha(1);
        viewResult_->setAlpha(1);
      },
      &UIViewQuiz::resultAnimationDidStop);
  bringBarsToFront();
}

void UIViewQuiz::resultAnimationDidStop() {
  viewResult_->setUserInteractionEnabled(true);
  toolbar_->setUserInteractionEnabled(true);
  mindlarkAppDelegate().publishToFacebook();
}

// Runs changes at once, between begin and commit, so that the alpha values it sets are animated.
// didStop is called whatever the handler's two arguments report.
void UIViewQuiz::fade(const std::function<void()>& changes, void (UIViewQuiz::*didStop)()) {
  ui::Animation::begin();
  ui::Animation::setDuration(animationDuration_);
  ui::Animation::setDidStop(lifetime_, [this, didStop](const std::string&, bool) { (this->*didStop)(); });
  changes();
  ui::Animation::commit();
}

void UIViewQuiz::bringBarsToFront() {
  bringSubviewToFront(*toolbar_);
  if (Advertisements* adv = mindlarkAppDelegate().adv()) adv->bringToFront();
}

std::int32_t UIViewQuiz::getScore() const {
  std::int32_t score = 0;
  for (const std::shared_ptr<UIViewQuestion>& page : arrayViewQuestions_) {
    score = base::saturatingAdd(score, page->getTappedResult());
  }
  return score;
}

std::int32_t UIViewQuiz::getResultIndex() const {
  return existingResult(algorithm_ == Algorithm::score ? scoreResult() : mostChosenResult());
}

std::int32_t UIViewQuiz::scoreResult() const {
  const std::int32_t score = getScore();
  const xml::XMLNode results = rootNodeQuiz_.childNode("results");
  const int count = results.childCount();
  for (int i = 0; i < count; ++i) {
    // The first bound that is not below the score wins, so the bounds have to rise from result to
    // result. With 5, 10 and 20, a score of 7 gives result 1, and 25 passes them all and gives
    // result 0.
    if (score <= base::readInt32(results.childNodeAt(i).attributeValue(2))) return i;
  }
  return 0;
}

std::int32_t UIViewQuiz::mostChosenResult() const {
  // The count table in the order the values were first recorded, so that a tie goes to the
  // value recorded first in the run.
  std::vector<std::pair<std::int32_t, std::int32_t>> counts;
  for (const std::shared_ptr<UIViewQuestion>& page : arrayViewQuestions_) {
    const std::int32_t value = page->getTappedResult();
    const auto found =
        std::find_if(counts.begin(), counts.end(), [value](const auto& entry) { return entry.first == value; });
    if (found == counts.end()) {
      counts.emplace_back(value, 1);
    } else {
      ++found->second;
    }
  }
  if (counts.empty()) return 0;
  std::pair<std::int32_t, std::int32_t> candidate = counts.front();
  for (const auto& entry : counts) {
    // Strictly greater keeps the earlier entry: answers 2, 1, 1, 2 count two each and give 2.
    if (entry.second > candidate.second) candidate = entry;
  }
  return candidate.first;
}

// mostChosenResult hands over a tapped value as an index: with three results, 3 or -1 becomes 0.
std::int32_t UIViewQuiz::existingResult(std::int32_t index) const {
  const int count = rootNodeQuiz_.childNode("results").childCount();
  return index >= 0 && index < count ? index : 0;
}
