/*
 * Asks the delegate for the terms of each banner request, passes them to the installed network and
 * relays the network's answers to the delegate. make() fetches at once. The default network posts
 * its failure to the main loop, so the delegate hears of it only after make() has returned.
 */
#include "platform/services/ad_admob.h"

#include <utility>

namespace services {

void AdMobService::fetch(AdMobBannerView& view, const AdMobAdRequest&) {
  reportLater(view, [](AdMobBannerView& self) { self.reportAdFailed(); });
}

std::shared_ptr<AdMobBannerView> AdMobBannerView::make(std::weak_ptr<AdMobDelegate> delegate) {
  auto view = std::make_shared<AdMobBannerView>(Token{}, std::move(delegate));
  // Comes after make_shared because callDelegate and askNetwork use shared_from_this(), which
  // fails inside a constructor.
  view->fetchFreshAd();
  return view;
}

AdMobBannerView::AdMobBannerView(Token, std::weak_ptr<AdMobDelegate> delegate)
    : AdClientView({0, 0, 320, 50}, std::move(delegate)) {}

void AdMobBannerView::fetchFreshAd() {
  AdMobAdRequest request;
  // Without a delegate the request keeps its defaults: an empty publisher id and both flags false.
  callDelegate([&request](AdMobDelegate& delegate) {
    request.publisherId = delegate.publisherId();
    request.testAd = delegate.useTestAd();
    request.mayAskForLocation = delegate.mayAskForLocation();
  });
  askNetwork([this, &request] { AdMobService::current().fetch(*this, request); });
}

void AdMobBannerView::reportAdReceived() {
  callDelegate([this](AdMobDelegate& delegate) { delegate.didReceiveAd(*this); });
}

void AdMobBannerView::reportAdFailed() {
  callDelegate([this](AdMobDelegate& delegate) { delegate.didFailToReceiveAd(*this); });
}

void AdMobBannerView::reportFullScreenOpened() {
  callDelegate([](AdMobDelegate& delegate) { delegate.willPresentFullScreenModal(); });
}

void AdMobBannerView::reportFullScreenClosed() {
  callDelegate([](AdMobDelegate& delegate) { delegate.didDismissFullScreenModal(); });
}

}  // namespace services
