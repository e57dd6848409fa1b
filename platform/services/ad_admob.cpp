#include "platform/services/ad_admob.h"

#include <utility>

namespace services {

void AdMobService::fetch(AdMobBannerView& view, const AdMobAdRequest&) {
  reportLater(view, [](AdMobBannerView& self) { self.reportAdFailed(); });
}

std::shared_ptr<AdMobBannerView> AdMobBannerView::make(std::weak_ptr<AdMobDelegate> delegate) {
  auto view = std::make_shared<AdMobBannerView>(Token{}, std::move(delegate));
  view->fetchFreshAd();
  return view;
}

AdMobBannerView::AdMobBannerView(Token, std::weak_ptr<AdMobDelegate> delegate)
    : ui::View({0, 0, 320, 50}), delegate_(std::move(delegate)) {}

void AdMobBannerView::fetchFreshAd() {
  AdMobAdRequest request;
  if (auto listener = delegate_.lock()) {
    request.publisherId = listener->publisherId();
    request.testAd = listener->useTestAd();
    request.mayAskForLocation = listener->mayAskForLocation();
  }
  // The network may answer before this returns, and its answer may give the view up.
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  AdMobService::current().fetch(*this, request);
}

void AdMobBannerView::reportAdReceived() {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  if (auto listener = delegate_.lock()) listener->didReceiveAd(*this);
}

void AdMobBannerView::reportAdFailed() {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  if (auto listener = delegate_.lock()) listener->didFailToReceiveAd(*this);
}

void AdMobBannerView::reportFullScreenOpened() {
  if (auto listener = delegate_.lock()) listener->willPresentFullScreenModal();
}

void AdMobBannerView::reportFullScreenClosed() {
  if (auto listener = delegate_.lock()) listener->didDismissFullScreenModal();
}

}  // namespace services
