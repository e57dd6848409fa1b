#include "Classes/MindlarkAppDelegate.h"

#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/UIViewQuiz.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/log.h"
#include "platform/ui/animation.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace {

constexpr std::string_view kMenuPath = "/menu.php?version=";
constexpr int kStartUpMoment = 0;

// Where the two screens wait off screen: the catalogue left of the window, a quiz right of it.
base::Rect parkedLeft(base::Rect frame, base::Rect window) {
  return {window.x() - window.width(), frame.y(), frame.width(), frame.height()};
}

base::Rect parkedRight(base::Rect frame, base::Rect window) {
  return {window.x() + window.width(), frame.y(), frame.width(), frame.height()};
}

}  // namespace

void MindlarkAppDelegate::beginSlide(std::string_view context) {
  ui::Animation::begin(std::string(context));
  ui::Animation::setDuration(animationDuration_);
  ui::Animation::setCurve(ui::AnimationCurve::easeInOut);
  ui::Animation::setDelegate(weak_from_this());
}

void MindlarkAppDelegate::animationDidStop(const std::string& context, bool) {
  if (context == kGotoMenuAnimation) gotoMenuAnimationDidStop();
  if (context == kGotoQuizAnimation) gotoQuizAnimationDidStop();
}

// Until the ad engine exists (the first catalogue of a launch), there is nothing to hide.
void MindlarkAppDelegate::gotoMenu() {
  if (adv_) {
    adv_->hideFullScreenAd();
    adv_->hideAd();
  }
  if (!viewMenu_) {
    viewMenu_ = std::make_shared<UIViewMenu>(window_->frame(), *this, getServerLink() + std::string(kMenuPath));
    viewMenu_->setUserInteractionEnabled(false);
    window_->addSubview(viewMenu_);
  }
  UIViewQuiz* quiz = viewQuiz();
  if (quiz) quiz->setUserInteractionEnabled(false);

  // The first time nothing moves, but the slide's end still turns the catalogue's touches on.
  beginSlide(kGotoMenuAnimation);
  if (quiz) {
    quiz->setFrame(parkedRight(quiz->frame(), window_->frame()));
    viewMenu_->setFrame(window_->frame());
  }
  ui::Animation::commit();
}

void MindlarkAppDelegate::gotoMenuAnimationDidStop() {
  if (viewMenu_) viewMenu_->setUserInteractionEnabled(true);
}

void MindlarkAppDelegate::resizeMenu(base::Rect rect) {
  ui::TableView* table = viewMenu_ ? viewMenu_->getTableView() : nullptr;
  if (!table) return;
  base::Rect frame = table->frame();
  const float bottom = frame.maxY();
  if (bottom > rect.y()) {
    frame.size.height -= bottom - rect.y();
    table->setFrame(frame);
  }
}

// A quiz whose stored documents cannot be played is not opened: the catalogue stays as it is.
void MindlarkAppDelegate::gotoQuiz(UIViewMenuCell& cell) {
  if (!UIViewQuiz::canOpen(cell)) return;
  feedTemplateApplication_.clear();
  feedTemplateResult_.clear();
  feedTemplateDescription_.clear();

  // The window holds the only reference, so the old player is destroyed here.
  if (UIViewQuiz* old = viewQuiz()) old->removeFromSuperview();

  auto player = std::make_shared<UIViewQuiz>(window_->frame(), *this, cell);
  window_->addSubview(player);
  viewQuiz_ = player;
  player->setFrame(parkedRight(player->frame(), window_->frame()));
  player->setUserInteractionEnabled(false);
  if (viewMenu_) viewMenu_->setUserInteractionEnabled(false);

  beginSlide(kGotoQuizAnimation);
  player->setFrame(window_->frame());
  if (viewMenu_) viewMenu_->setFrame(parkedLeft(viewMenu_->frame(), window_->frame()));
  ui::Animation::commit();
}

void MindlarkAppDelegate::gotoQuizAnimationDidStop() {
  if (UIViewQuiz* quiz = viewQuiz()) quiz->setUserInteractionEnabled(true);
}

void MindlarkAppDelegate::AdViewOpen(bool fullScreen) {
  if (!fullScreen) resizeMenu({0, 430, 320, 50});
  base::log("AdWillOpen");
}

void MindlarkAppDelegate::AdViewClose(bool) { base::log("AdWillClose"); }

void MindlarkAppDelegate::AllNetworksFailed(int) { base::log("Failed"); }

void MindlarkAppDelegate::firstAdLoaded(bool fullScreen) {
  if (fullScreen) {
    adv_->hideFullScreenAd();
    adv_->showFullScreenAd(kStartUpMoment);
    base::log("First FS Ad Loaded");
  } else {
    adv_->hideAd();
    adv_->showAd(kStartUpMoment);
    base::log("First Ad Loaded");
  }
}

void MindlarkAppDelegate::AdSystemInitialized() { base::log("Initialized"); }
