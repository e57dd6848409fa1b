#include <memory>
#include <string>
#include <utility>

#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/services/ad_admob.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/ad_mobclix.h"
#include "platform/ui/view.h"

namespace {

constexpr const char* kMobClixNetwork = "MobClix";

constexpr int kMobclixLogLevel = 16;

// Where an own banner network's view sits within the mediation view.
base::Rect bannerFrameInMediationView() { return {0, 0, 320, 50}; }

}  // namespace

void Advertisements::mobClix_Init(const std::string& key) {
  if (mobclixInitialized_) return;
  services::Mobclix::start(
      {.applicationId = key, .usesLocation = false, .notifiesUser = false, .logLevel = kMobclixLogLevel});
  mobclixInitialized_ = true;
}

void Advertisements::initMobclix(const std::string& key) {
  if (adMobClixView_) return;
  mobClix_Init(key);
  createMobClixView();
  // Loaded ahead of the first showing, so that a showing never waits for the network.
  mobClixLoadRectangleAd();
}

void Advertisements::createMobClixView() {
  adMobClixView_ = makeFullScreenAdView(&Advertisements::mobClixClose);
  auto rectangle = services::MobclixAdView::makeRectangle(fullScreenAdContentFrame());
  rectangle->setDelegate(weakAs<services::MobclixAdViewDelegate>());
  rectangle->setTag(kFullScreenAdContentTag);
  // Beneath the "Continue" button; the view holds it, the engine keeps no reference.
  adMobClixView_->insertSubview(std::move(rectangle), 0);
}

void Advertisements::mobClixClose() {
  hideFullScreenAd();
  // The next showing's advertisement, also when the hide was refused.
  mobClixLoadRectangleAd();
}

void Advertisements::destroyMobclix() { adMobClixView_.reset(); }

void Advertisements::mobClixLoadRectangleAd() {
  if (!adMobClixView_) return;
  auto* rectangle = dynamic_cast<services::MobclixAdView*>(adMobClixView_->viewWithTag(kFullScreenAdContentTag));
  if (rectangle != nullptr) rectangle->fetchAd();
}

void Advertisements::initAdMob() {
  if (adMobBannerView_) return;
  std::shared_ptr<services::AdMobBannerView> made = services::AdMobBannerView::make(weakAs<services::AdMobDelegate>());
  // The view may answer before make() returns, and the engine's handling of that answer may
  // already have made a newer AdMob banner view, which the mediation view then shows: the
  // newer one is kept.
  if (!adMobBannerView_) adMobBannerView_ = std::move(made);
}

void Advertisements::destroyAdMob() {
  if (banner_.lastSuccessfulNetwork == kAdMobNetwork) banner_.lastSuccessfulNetwork.clear();
  // A view that the mediation view shows stays there.
  adMobBannerView_.reset();
}

void Advertisements::mobClixBanner_init(const std::string& key) {
  mobClix_Init(key);
  mobClixViewBanner_ = services::MobclixAdView::makeBanner();
  const std::shared_ptr<services::MobclixAdView> view = mobClixViewBanner_;
  view->setDelegate(weakAs<services::MobclixAdViewDelegate>());
  view->fetchAd();
}

void Advertisements::mobClixBanner_destroy() {
  if (!mobClixViewBanner_) return;
  if (banner_.lastSuccessfulNetwork == kMobClixBannerNetwork) banner_.lastSuccessfulNetwork.clear();
  mobClixViewBanner_.reset();
}

void Advertisements::makeBannerVisible() {
  if (rollerView_) rollerView_->setHidden(false);
}

std::string Advertisements::publisherId() { return admobKey_; }

bool Advertisements::useTestAd() { return admobTestMode_; }

bool Advertisements::mayAskForLocation() { return false; }

void Advertisements::didReceiveAd(services::AdMobBannerView& view) {
  view.setFrame(bannerFrameInMediationView());
  // A fresh advertisement of the banner on screen is already in place.
  if (rollerView_ && view.superview() == nullptr) rollerView_->showOwnBanner(view.shared_from_this());
  banner_.lastTriedNetwork = kAdMobNetwork;
  banner_.lastSuccessfulNetwork = kAdMobNetwork;
  AdSucceed();
}

void Advertisements::didFailToReceiveAd(services::AdMobBannerView&) {
  banner_.lastTriedNetwork = kAdMobNetwork;
  AdFailed();
}

void Advertisements::willPresentFullScreenModal() { banner_.browserMode = true; }

void Advertisements::didDismissFullScreenModal() { banner_.browserMode = false; }

void Advertisements::adViewDidFinishLoad(services::MobclixAdView& view) {
  if (&view == mobClixViewBanner_.get()) {
    mobClixBannerLoaded(view);
  } else {
    mobClixFullScreenLoaded();
  }
}

void Advertisements::adViewDidFailLoad(services::MobclixAdView& view) {
  if (&view == mobClixViewBanner_.get()) {
    mobClixBannerFailed();
  } else {
    mobClixFullScreenFailed();
  }
}

bool Advertisements::adViewShouldTouchThrough(services::MobclixAdView& view) {
  kind(&view == mobClixViewBanner_.get() ? kBanner : kFullScreen).browserMode = true;
  return true;
}

void Advertisements::adViewDidFinishTouchThrough(services::MobclixAdView& view) {
  if (&view == mobClixViewBanner_.get()) {
    banner_.browserMode = false;
    return;
  }
  // Cleared first: the hide refuses while the browser mode is set.
  fullScreen_.browserMode = false;
  hideFullScreenAd();
}

void Advertisements::mobClixBannerLoaded(services::MobclixAdView& view) {
  if (mobClixViewBannerRefreshMode_) {
    // A fresh advertisement for the banner on screen only replaces what it shows.
    mobClixViewBannerRefreshMode_ = false;
    view.setBackgroundColor(base::Color::clear());
    if (rollerView_) rollerView_->showOwnBanner(view.shared_from_this());
    return;
  }
  view.setFrame(bannerFrameInMediationView());
  if (rollerView_ && view.superview() == nullptr) {
    view.setBackgroundColor(base::Color::clear());
    rollerView_->showOwnBanner(view.shared_from_this());
  }
  banner_.lastTriedNetwork = kMobClixBannerNetwork;
  banner_.lastSuccessfulNetwork = kMobClixBannerNetwork;
  AdSucceed();
}

void Advertisements::mobClixBannerFailed() {
  if (mobClixViewBannerRefreshMode_) {
    // The banner on screen keeps what it shows, and no other network is tried.
    mobClixViewBannerRefreshMode_ = false;
    return;
  }
  banner_.lastTriedNetwork = kMobClixBannerNetwork;
  // The banner is placed only after some banner network has succeeded.
  if (banner_.lastSuccessfulNetwork == kMobClixBannerNetwork) banner_.lastSuccessfulNetwork.clear();
  AdFailed();
}

void Advertisements::mobClixFullScreenLoaded() {
  mobClixLoaded_ = true;
  fullScreen_.onProcess = false;
  FShideRequestInQue_ = false;
  fullScreen_.lastTriedNetwork = kMobClixNetwork;
  fullScreen_.lastSuccessfulNetwork = kMobClixNetwork;
  // Nothing is shown here: the advertisement waits for the next showing.
  FullScreenAdLoaded(false);
}

void Advertisements::mobClixFullScreenFailed() {
  fullScreen_.onProcess = false;
  FShideRequestInQue_ = false;
  mobClixLoaded_ = false;
  // Nothing is reported: the next showing finds no advertisement loaded and moves on.
  fullScreen_.lastTriedNetwork = kMobClixNetwork;
}
