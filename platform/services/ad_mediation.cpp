#include "platform/services/ad_mediation.h"

#include <utility>

#include "platform/runloop/run_loop.h"

namespace services {

void AdMediationService::fetch(AdMediationView& view, MediationFetch) {
  reportLater(view, [](AdMediationView& self) { self.reportAdFailed({}, false); });
}

std::shared_ptr<AdMediationView> AdMediationView::make(std::weak_ptr<AdMediationDelegate> delegate) {
  auto view = std::make_shared<AdMediationView>(Token{}, std::move(delegate));
  view->fetch(MediationFetch::start);
  view->setRefreshTimerIgnored(false);
  return view;
}

AdMediationView::AdMediationView(Token, std::weak_ptr<AdMediationDelegate> delegate)
    : ui::View({0, 0, 320, 50}), delegate_(std::move(delegate)) {
  if (auto listener = delegate_.lock()) applicationKey_ = listener->adWhirlApplicationKey();
}

AdMediationView::~AdMediationView() {
  if (refreshTimer_) refreshTimer_->invalidate();
}

void AdMediationView::setRefreshTimerIgnored(bool ignored) {
  if (ignored == isRefreshTimerIgnored()) return;
  if (ignored) {
    refreshTimer_->invalidate();
    refreshTimer_.reset();
    return;
  }
  std::weak_ptr<AdMediationView> weak = std::static_pointer_cast<AdMediationView>(shared_from_this());
  refreshTimer_ =
      runloop::RunLoop::main().scheduleTimer(kRefreshInterval, runloop::Repeat::repeating, [weak](runloop::Timer&) {
        if (auto self = weak.lock()) {
          self->fetch(MediationFetch::refreshTimer);
        }
      });
}

void AdMediationView::fetchNextAd() { fetch(MediationFetch::asked); }

void AdMediationView::rollOverToBackup() { fetch(MediationFetch::rollOver); }

void AdMediationView::showOwnBanner(std::shared_ptr<ui::View> banner) {
  if (!banner) return;
  if (auto shown = banner_.lock(); shown && shown != banner && shown->superview() == this) shown->removeFromSuperview();
  banner_ = banner;
  addSubview(std::move(banner));
}

void AdMediationView::reportAdReceived(std::string network, std::shared_ptr<ui::View> banner) {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  lastNetworkName_ = std::move(network);
  showOwnBanner(std::move(banner));
  if (auto listener = delegate_.lock()) listener->rollerDidReceiveAd(*this);
}

void AdMediationView::reportAdFailed(std::string network, bool usingBackup) {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  lastNetworkName_ = std::move(network);
  if (auto listener = delegate_.lock()) listener->rollerDidFailToReceiveAd(*this, usingBackup);
}

void AdMediationView::reportDeveloperSlot() {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  if (auto listener = delegate_.lock()) listener->rollerReceivedRequestForDeveloperToFulfill(*this);
}

void AdMediationView::reportCanvasOpened() {
  if (auto listener = delegate_.lock()) listener->willDisplayWebViewCanvas();
}

void AdMediationView::reportCanvasClosed() {
  if (auto listener = delegate_.lock()) listener->didDismissWebViewCanvas();
}

void AdMediationView::fetch(MediationFetch why) {
  // The service may answer before this returns, and its answer may give the view up.
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  AdMediationService::current().fetch(*this, why);
}

}  // namespace services
