/*
 * Makes banner and rectangle views that fetch only on demand, and passes the network's answers to
 * their delegate. A view starts without a delegate, and callDelegate looks for one when an answer
 * arrives, so setDelegate must come before any answer that should be heard. The default network
 * answers on a later loop turn, which leaves room to set it even after fetchAd().
 */
#include "platform/services/ad_mobclix.h"

#include "platform/base/log.h"

namespace services {

void MobclixService::fetch(MobclixAdView& view) {
  reportLater(view, [](MobclixAdView& self) { self.reportAdFailed(); });
}

void Mobclix::start(const MobclixSettings& settings) {
  base::log("Mobclix: started.");
  MobclixService::current().started(settings);
}

std::shared_ptr<MobclixAdView> MobclixAdView::makeBanner() {
  return std::make_shared<MobclixAdView>(Token{}, Format::banner, base::Rect{});
}

std::shared_ptr<MobclixAdView> MobclixAdView::makeRectangle(base::Rect frame) {
  return std::make_shared<MobclixAdView>(Token{}, Format::rectangle, frame);
}

MobclixAdView::MobclixAdView(Token, Format format, base::Rect frame) : AdClientView(frame, {}), format_(format) {}

void MobclixAdView::fetchAd() {
  // The network is looked up at each fetch, so a service installed later also serves views made
  // earlier.
  askNetwork([this] { MobclixService::current().fetch(*this); });
}

void MobclixAdView::reportAdLoaded() {
  callDelegate([this](MobclixAdViewDelegate& delegate) { delegate.adViewDidFinishLoad(*this); });
}

void MobclixAdView::reportAdFailed() {
  callDelegate([this](MobclixAdViewDelegate& delegate) { delegate.adViewDidFailLoad(*this); });
}

bool MobclixAdView::reportTouchThrough() {
  // Without a delegate nothing refuses the touch.
  bool opens = true;
  callDelegate([this, &opens](MobclixAdViewDelegate& delegate) { opens = delegate.adViewShouldTouchThrough(*this); });
  return opens;
}

void MobclixAdView::reportTouchThroughFinished() {
  callDelegate([this](MobclixAdViewDelegate& delegate) { delegate.adViewDidFinishTouchThrough(*this); });
}

}  // namespace services
