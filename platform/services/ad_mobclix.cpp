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

MobclixAdView::MobclixAdView(Token, Format format, base::Rect frame) : ui::View(frame), format_(format) {}

void MobclixAdView::fetchAd() {
  // The network may answer before this returns, and its answer may give the view up.
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  MobclixService::current().fetch(*this);
}

void MobclixAdView::reportAdLoaded() {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  if (auto listener = delegate_.lock()) listener->adViewDidFinishLoad(*this);
}

void MobclixAdView::reportAdFailed() {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  if (auto listener = delegate_.lock()) listener->adViewDidFailLoad(*this);
}

bool MobclixAdView::reportTouchThrough() {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  auto listener = delegate_.lock();
  return listener == nullptr || listener->adViewShouldTouchThrough(*this);
}

void MobclixAdView::reportTouchThroughFinished() {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  if (auto listener = delegate_.lock()) listener->adViewDidFinishTouchThrough(*this);
}

}  // namespace services
