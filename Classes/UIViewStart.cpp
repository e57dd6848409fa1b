/*
 * Sets up the start button and, when it is tapped, shows the advertisements and opens the first
 * question. With a single button, the touch handlers need no sender and swap the one pair of
 * labels directly.
 */
#include "Classes/UIViewStart.h"

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/QuizOverlayLabels.h"
#include "Classes/UIViewQuiz.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/log.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

UIViewStart::~UIViewStart() { base::log("Dealloc UIViewStart"); }

void UIViewStart::setStart(std::shared_ptr<ui::Button> button) {
  const quizpage::OverlayButton overlay = quizpage::installOverlayLabels(
      *this, std::move(button),
      {weak_from_this(), [this] { startTapped(); }, [this] { touchUp(); }, [this] { touchDown(); }});
  buttonStart_ = overlay.button.get();
  labelNormal_ = overlay.labelNormal.get();
  labelHighlighted_ = overlay.labelHighlighted.get();
  base::log("Set Start: " + buttonStart_->title(ui::ControlState::normal));
}

void UIViewStart::startTapped() {
  MindlarkAppDelegate& appDelegate = mindlarkAppDelegate();
  // Each call asks for the engine again and is skipped when there is none, so the quiz starts
  // without advertisements too.
  if (Advertisements* adv = appDelegate.adv()) adv->hideFullScreenAd();
  if (Advertisements* adv = appDelegate.adv()) adv->showFullScreenAd(1);
  if (Advertisements* adv = appDelegate.adv()) adv->hideAd();
  if (Advertisements* adv = appDelegate.adv()) adv->showAd(0);
  // Comes after the advertisements: gotoQuestion ends by bringing the toolbar and the engine's
  // views to the front, above the page it has just added.
  if (UIViewQuiz* viewQuiz = appDelegate.viewQuiz()) viewQuiz->gotoQuestion(0);
  base::log("Start Tapped");
}

void UIViewStart::touchUp() {
  quizpage::showOverlayLabels(labelNormal_, labelHighlighted_, false);
  base::log("Touch Up");
}

void UIViewStart::touchDown() {
  quizpage::showOverlayLabels(labelNormal_, labelHighlighted_, true);
  base::log("Touch Down");
}
