/*
 * Fills the result page and reacts to its two buttons, one starting a new run through the quiz
 * view, the other returning to the menu and showing an advertisement. The setters hand each view
 * to the page and keep a plain pointer to it. A touch comes back through the actions bound in
 * actionsFor, which name the button, so that showTouched can pick the labels to swap.
 */
#include "Classes/UIViewResult.h"

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/QuizOverlayLabels.h"
#include "Classes/UIViewQuiz.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/log.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"

namespace {

// The lambdas hold the page by plain reference, so its handlers do not keep it alive; the weak
// pointer passed along carries its lifetime. The page must already be owned by a shared_ptr, or
// that weak pointer is empty.
quizpage::OverlayActions actionsFor(UIViewResult& page, const ui::Button* button, void (UIViewResult::*tapped)()) {
  return {page.weak_from_this(), [&page, tapped] { (page.*tapped)(); }, [&page, button] { page.touchUp(button); },
          [&page, button] { page.touchDown(button); }};
}

}  // namespace

UIViewResult::~UIViewResult() { base::log("Dealloc UIViewResult"); }

void UIViewResult::setResult(std::shared_ptr<ui::Label> label) {
  labelResult_ = label.get();
  addSubview(std::move(label));
  // Read through the field, because label is empty once moved from.
  base::log("Set Label: " + labelResult_->text());
}

void UIViewResult::setDescription(std::shared_ptr<ui::TextView> textView) {
  textViewDescription_ = textView.get();
  addSubview(std::move(textView));
  base::log("Set Description: " + textViewDescription_->text());
}

void UIViewResult::setTryAgain(std::shared_ptr<ui::Button> button) {
  // Taken before the call: arguments are evaluated in no fixed order, so button could already be
  // empty when actionsFor needs its address.
  const ui::Button* sender = button.get();
  const quizpage::OverlayButton overlay = quizpage::installOverlayLabels(
      *this, std::move(button), actionsFor(*this, sender, &UIViewResult::tryAgainTapped));
  buttonTryAgain_ = overlay.button.get();
  labelNormalTryAgain_ = overlay.labelNormal.get();
  labelHighlightedTryAgain_ = overlay.labelHighlighted.get();
}

void UIViewResult::setTryAnother(std::shared_ptr<ui::Button> button) {
  const ui::Button* sender = button.get();
  const quizpage::OverlayButton overlay = quizpage::installOverlayLabels(
      *this, std::move(button), actionsFor(*this, sender, &UIViewResult::tryAnotherTapped));
  buttonTryAnother_ = overlay.button.get();
  labelNormalTryAnother_ = overlay.labelNormal.get();
  labelHighlightedTryAnother_ = overlay.labelHighlighted.get();
}

void UIViewResult::tryAgainTapped() {
  // Index 0 discards the previous run's question pages; this page is only faded out.
  if (UIViewQuiz* viewQuiz = mindlarkAppDelegate().viewQuiz()) viewQuiz->gotoQuestion(0);
  base::log("Try Again Tapped");
}

void UIViewResult::tryAnotherTapped() {
  MindlarkAppDelegate& appDelegate = mindlarkAppDelegate();
  appDelegate.gotoMenu();
  if (Advertisements* adv = appDelegate.adv()) adv->hideFullScreenAd();
  if (Advertisements* adv = appDelegate.adv()) adv->showFullScreenAd(2);
  base::log("Try Another Tapped");
}

void UIViewResult::touchUp(const ui::Button* sender) {
  showTouched(sender, false);
  base::log("Touch Up");
}

void UIViewResult::touchDown(const ui::Button* sender) {
  showTouched(sender, true);
  base::log("Touch Down");
}

// The sender is compared by address and never read; an unknown one changes nothing.
void UIViewResult::showTouched(const ui::Button* sender, bool touched) {
  if (sender == buttonTryAgain_) {
    quizpage::showOverlayLabels(labelNormalTryAgain_, labelHighlightedTryAgain_, touched);
  } else if (sender == buttonTryAnother_) {
    quizpage::showOverlayLabels(labelNormalTryAnother_, labelHighlightedTryAnother_, touched);
  }
}
