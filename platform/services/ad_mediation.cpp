/*
 * Fetches banners through the installed mediation service: once at creation, then on request or
 * from a repeating timer. Each fetch carries its reason to the service, whose answers come back
 * through the report methods, which store the network name and banner they bring before telling
 * the delegate. The timer pointer doubles as the setting: null means that the refresh timer is
 * ignored.
 */
#include "platform/services/ad_mediation.h"

#include <utility>

#include "platform/runloop/run_loop.h"

namespace services {

void AdMediationService::fetch(AdMediationView& view, MediationFetch) {
  reportLater(view, [](AdMediationView& self) { self.reportAdFailed({}, false); });
}

std::shared_ptr<AdMediationView> AdMediationView::make(std::weak_ptr<AdMediationDelegate> delegate) {
  auto view = std::make_shared<AdMediationView>(Token{}, std::move(delegate));
  // Read before the first fetch, so that the service can already see the key through
  // applicationKey().
  view->callDelegate(
      [&view](AdMediationDelegate& listener) { view->applicationKey_ = listener.adWhirlApplicationKey(); });
  view->fetch(MediationFetch::start);
  // A new view has no timer and so counts as ignoring it; this call therefore passes the early
  // return and schedules the first tick 30 seconds ahead.
  view->setRefreshTimerIgnored(false);
  return view;
}

AdMediationView::AdMediationView(Token, std::weak_ptr<AdMediationDelegate> delegate)
    : AdClientView({0, 0, 320, 50}, std::move(delegate)) {}

AdMediationView::~AdMediationView() {
  // The loop keeps a repeating timer until it is invalidated, so it would otherwise go on ticking
  // for a dead view.
  if (refreshTimer_) refreshTimer_->invalidate();
}

void AdMediationView::setRefreshTimerIgnored(bool ignored) {
  // Also ensures that refreshTimer_ is not null in the branch below.
  if (ignored == isRefreshTimerIgnored()) return;
  if (ignored) {
    refreshTimer_->invalidate();
    refreshTimer_.reset();
    return;
  }
  // A strong capture would let the loop's timer keep the view alive, and the destructor that ends
  // the timer would never run.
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
  // A banner that has since moved to another parent is left there.
  if (auto shown = banner_.lock(); shown && shown != banner && shown->superview() == this) shown->removeFromSuperview();
  banner_ = banner;
  addSubview(std::move(banner));
}

void AdMediationView::reportAdReceived(std::string network, std::shared_ptr<ui::View> banner) {
  lastNetworkName_ = std::move(network);
  showOwnBanner(std::move(banner));
  callDelegate([this](AdMediationDelegate& delegate) { delegate.rollerDidReceiveAd(*this); });
}

void AdMediationView::reportAdFailed(std::string network, bool usingBackup) {
  lastNetworkName_ = std::move(network);
  callDelegate(
      [this, usingBackup](AdMediationDelegate& delegate) { delegate.rollerDidFailToReceiveAd(*this, usingBackup); });
}

void AdMediationView::reportDeveloperSlot() {
  callDelegate([this](AdMediationDelegate& delegate) { delegate.rollerReceivedRequestForDeveloperToFulfill(*this); });
}

void AdMediationView::reportCanvasOpened() {
  callDelegate([](AdMediationDelegate& delegate) { delegate.willDisplayWebViewCanvas(); });
}

void AdMediationView::reportCanvasClosed() {
  callDelegate([](AdMediationDelegate& delegate) { delegate.didDismissWebViewCanvas(); });
}

void AdMediationView::fetch(MediationFetch why) {
  askNetwork([this, why] { AdMediationService::current().fetch(*this, why); });
}

}  // namespace services
