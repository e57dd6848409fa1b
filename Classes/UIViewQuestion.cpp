/*
 * Runs one question page: it holds the answer buttons, shows their pressed state and, on a tap,
 * records the answer's value and asks the player for the next page. Each answer has an entry at
 * the same position in three parallel vectors, for the button, its normal label and its
 * highlighted label. Answers arrive framed in page coordinates; the first draw sizes the scroll
 * content and moves them into the scroll view's coordinates.
 */
#include "Classes/UIViewQuestion.h"

#include <algorithm>
#include <string>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/QuizOverlayLabels.h"
#include "Classes/UIViewQuiz.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/log.h"
#include "platform/base/numbers.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"

namespace {

// The smallest whole-point box that holds every answer. Documents may hold any numbers, so
// the box is kept in wide integers.
struct AnswerBox {
  std::int64_t left;
  std::int64_t right;
  std::int64_t top;
  std::int64_t bottom;

  // Inverted, so that any answer widens it.
  static AnswerBox invertedFrom(base::Rect frame) {
    // A page frame at 0, 0 of 320 by 480 gives left 320, right 0, top 480, bottom 0. An answer at
    // 20, 100 of 280 by 40 then sets 20, 300, 100, 140, a size of 280 by 40.
    return {base::truncateToInt32(double(frame.x()) + frame.width()), base::truncateToInt32(frame.x()),
            base::truncateToInt32(double(frame.y()) + frame.height()), base::truncateToInt32(frame.y())};
  }

  void widen(base::Rect frame) {
    const double x = frame.x();
    const double y = frame.y();
    const double maxX = x + frame.width();
    const double maxY = y + frame.height();
    if (x < static_cast<double>(left)) left = base::truncateToInt32(x);
    if (maxX > static_cast<double>(right)) right = base::truncateToInt32(maxX);
    if (y < static_cast<double>(top)) top = base::truncateToInt32(y);
    if (maxY > static_cast<double>(bottom)) bottom = base::truncateToInt32(maxY);
  }

  // A box that no answer widened past its inversion has no size.
  base::Size size() const {
    // Without answers that page gives 0 - 320, which the maximum turns into 0 rather than a
    // negative width.
    return {static_cast<float>(std::max<std::int64_t>(0, right - left)),
            static_cast<float>(std::max<std::int64_t>(0, bottom - top))};
  }
};

}  // namespace

UIViewQuestion::UIViewQuestion(base::Rect frame, MindlarkAppDelegate& appDelegate)
    : UIViewQuizBase(frame, appDelegate), rectScroller_(frame) {
  auto scrollView = std::make_shared<ui::ScrollView>(rectScroller_);
  scrollViewQuestions_ = scrollView.get();
  // Goes to the back, so that the question text added later lies above it. The view tree owns it;
  // the member just points at it.
  insertSubview(std::move(scrollView), 0);
  base::log("UIViewQuestion Initialized");
}

UIViewQuestion::~UIViewQuestion() { base::log("Dealloc Question"); }

void UIViewQuestion::setScroller(base::Rect rect) {
  rectScroller_ = rect;
  scrollViewQuestions_->setFrame(rect);
  // createQuestion gets here after adding the answers and before the page is shown, so the first
  // draw uses this rectangle.
  flagScrollerInitialized_ = false;
  setNeedsDisplay();
}

void UIViewQuestion::setQuestion(std::shared_ptr<ui::TextView> textView) {
  textViewQuestion_ = textView.get();
  addSubview(std::move(textView));
  base::log("Set Question: " + textViewQuestion_->text());
}

void UIViewQuestion::addAnswer(std::shared_ptr<ui::Button> button) {
  const ui::Button* sender = button.get();
  // Keeps a share of the button before it is moved away below, so sender stays valid for the
  // callbacks and the log. The callbacks hold a raw pointer because a shared one, stored in the
  // button, would never let it go. weak_from_this needs a page already owned by a shared_ptr, so
  // this cannot run in the constructor.
  arrayAnswers_.push_back(button);
  const quizpage::OverlayButton overlay =
      quizpage::installOverlayLabels(*scrollViewQuestions_, std::move(button),
                                     {weak_from_this(), [this, sender] { answerTapped(*sender); },
                                      [this, sender] { touchUp(*sender); }, [this, sender] { touchDown(*sender); }});
  arrayLabelNormal_.push_back(overlay.labelNormal);
  arrayLabelHighlighted_.push_back(overlay.labelHighlighted);
  base::log("Add Answer: " + sender->title(ui::ControlState::normal));
}

void UIViewQuestion::answerTapped(const ui::Button& sender) {
  MindlarkAppDelegate& appDelegate = mindlarkAppDelegate();
  if (Advertisements* adv = appDelegate.adv()) adv->hideAd();
  if (Advertisements* adv = appDelegate.adv()) adv->showAd(0);
  // Stored before the page change, so that the player can read it through getTappedResult when it
  // works out the result.
  tappedResult_ = sender.tag();
  base::log("Choose result: " + std::to_string(sender.tag()));

  UIViewQuiz* viewQuiz = appDelegate.viewQuiz();
  if (viewQuiz == nullptr) return;
  // Run positions start at 0: in a run of 5, position 3 leads to page 4 and position 4 to the
  // result. The 64-bit subtraction cannot overflow, whatever count the document gave.
  if (std::int64_t{index_} < std::int64_t{viewQuiz->maximumQuestionToAsk()} - 1) {
    viewQuiz->gotoQuestion(index_ + 1);
  } else {
    viewQuiz->gotoResult(viewQuiz->getResultIndex());
  }
}

void UIViewQuestion::touchUp(const ui::Button& sender) {
  showTouched(sender, false);
  base::log("Touch Up");
}

void UIViewQuestion::touchDown(const ui::Button& sender) {
  showTouched(sender, true);
  base::log("Touch Down");
}

void UIViewQuestion::showTouched(const ui::Button& sender, bool touched) {
  const auto found =
      std::find_if(arrayAnswers_.begin(), arrayAnswers_.end(),
                   [&sender](const std::shared_ptr<ui::Button>& answer) { return answer.get() == &sender; });
  // A button that was not added here has no labels, so it is ignored.
  if (found == arrayAnswers_.end()) return;
  const std::size_t position = static_cast<std::size_t>(found - arrayAnswers_.begin());
  quizpage::showOverlayLabels(arrayLabelNormal_[position].get(), arrayLabelHighlighted_[position].get(), touched);
}

void UIViewQuestion::drawRect(base::Rect rect) {
  (void)rect;
  layoutScroller();
}

void UIViewQuestion::layoutScroller() {
  if (flagScrollerInitialized_) return;
  // The move below is relative to the current frames, so running it on each draw would push the
  // answers further every time.
  flagScrollerInitialized_ = true;

  AnswerBox box = AnswerBox::invertedFrom(frame());
  for (const std::shared_ptr<ui::Button>& answer : arrayAnswers_) box.widen(answer->frame());
  scrollViewQuestions_->setContentSize(box.size());

  for (std::size_t i = 0; i < arrayAnswers_.size(); ++i) {
    ui::Button& answer = *arrayAnswers_[i];
    // With the scroller at 0, 100, an answer at 20, 120 moves to 20, 20. Its labels sit in the
    // same scroll view and need the same move; at 280 wide, they start at 24 and are 272 wide.
    const base::Rect moved = answer.frame().offsetBy(-rectScroller_.x(), -rectScroller_.y());
    answer.setFrame(moved);
    const base::Rect inset{moved.x() + kLabelInset, moved.y(), moved.width() - 2 * kLabelInset, moved.height()};
    arrayLabelNormal_[i]->setFrame(inset);
    arrayLabelHighlighted_[i]->setFrame(inset);
  }
}
