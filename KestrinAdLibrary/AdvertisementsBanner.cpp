#include <memory>
#include <string>

#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/geometry.h"
#include "platform/base/log.h"
#include "platform/net/reachability.h"
#include "platform/services/ad_mediation.h"
#include "platform/ui/view.h"

namespace {

constexpr float kBannerWidth = 320;
constexpr float kBannerHeight = 50;

bool isNetworkDown() { return net::Reachability::shared().status() == net::NetworkStatus::notReachable; }

}  // namespace

void Advertisements::showAd(int moment) {
  if (isNetworkDown() || !isMomentEnabled(kBanner, moment) || banner_.browserMode) {
    delegate_failed(kBanner);
    return;
  }
  if (isNetworksInitialized_ != 2) {
    delegate_failed(kBanner);
    if (isNetworksInitialized_ == 0) fetchConfigData();
    return;
  }
  internalShowAd();
  // An own banner network is still working on the previous request.
  if (banner_.onProcess) return;
  allInternalNetworksFailed_ = false;
  banner_.currentPriorityIndex = 0;
  banner_.lastTriedNetwork.clear();
  // Before any banner network has delivered, this request is what brings the first banner.
  if (const std::shared_ptr<services::AdMediationView> roller = rollerView_) roller->fetchNextAd();
}

void Advertisements::hideAd() {
  if (banner_.showsAlways() || banner_.browserMode) return;
  internalHideAd();
}

void Advertisements::bringToFront() {
  if (!rollerView_) return;
  if (ui::View* parent = rollerView_->superview()) parent->bringSubviewToFront(*rollerView_);
}

void Advertisements::sendToBack() {
  if (!rollerView_) return;
  if (ui::View* parent = rollerView_->superview()) parent->sendSubviewToBack(*rollerView_);
}

void Advertisements::internalShowAd() {
  const std::shared_ptr<ui::View> host = banner_.hostView.lock();
  // A banner is placed only once some banner network has delivered.
  if (banner_.isVisible || banner_.lastSuccessfulNetwork.empty() || !host || !rollerView_) {
    delegate_failed(kBanner);
    return;
  }
  const std::shared_ptr<services::AdMediationView> roller = rollerView_;
  AdWillOpen();
  host->addSubview(roller);
  roller->setFrame({0, host->frame().size.height - kBannerHeight, kBannerWidth, kBannerHeight});
  banner_.isVisible = true;
  allInternalNetworksFailed_ = false;
  roller->setRefreshTimerIgnored(false);
}

void Advertisements::internalHideAd() {
  const std::shared_ptr<services::AdMediationView> roller = rollerView_;
  if (!banner_.isVisible || !roller) return;
  roller->setRefreshTimerIgnored(true);
  AdWillClose();
  // The engine keeps the view for the next show.
  roller->removeFromSuperview();
  banner_.isVisible = false;
}

void Advertisements::initAdWhirl() {
  if (rollerView_) return;
  rollerView_ = services::AdMediationView::make(weakAs<services::AdMediationDelegate>());
  // Obeyed only while the banner is placed.
  rollerView_->setRefreshTimerIgnored(true);
}

void Advertisements::destroyAdWhirl() {
  if (banner_.lastSuccessfulNetwork == kMediationNetwork) banner_.lastSuccessfulNetwork.clear();
  rollerView_.reset();
}

void Advertisements::CallOtherAdNetwork(bool lastSuccessful) {
  const std::string network = lastSuccessful ? banner_.lastSuccessfulNetwork : banner_.lastTriedNetwork;
  if (network == kAdMobNetwork) {
    if (const std::shared_ptr<services::AdMobBannerView> shown = adMobBannerView_; shown && shown->superview()) {
      // Refreshed in place; its outcome is not awaited.
      shown->fetchFreshAd();
      banner_.onProcess = false;
      return;
    }
    // A view that is not shown is replaced by one that starts loading at once.
    destroyAdMob();
    initAdMob();
  } else if (network == kMobClixBannerNetwork) {
    const std::shared_ptr<services::MobclixAdView> view = mobClixViewBanner_;
    if (!view) return;
    if (view->superview()) {
      // Set before the request: the view may answer before it returns.
      mobClixViewBannerRefreshMode_ = true;
      view->fetchAd();
      banner_.onProcess = false;
      return;
    }
    view->fetchAd();
  }
}

void Advertisements::AdSucceed() {
  banner_.onProcess = false;
  OtherAdLoaded(false);
}

void Advertisements::AdFailed() { CallNextAdNetworkByPriority(banner_.networks, kBanner); }

void Advertisements::OtherAdLoaded(bool initial) { adOfKindLoaded(kBanner, initial); }

void Advertisements::AdWillOpen() {
  if (auto delegate = delegate_.lock()) delegate->AdViewOpen(false);
}

void Advertisements::AdWillClose() {
  if (auto delegate = delegate_.lock()) delegate->AdViewClose(false);
}

void Advertisements::otherAllNetworksFailed() {
  const std::shared_ptr<services::AdMediationView> roller = rollerView_;
  if (!roller) return;
  banner_.onProcess = false;
  // Developer slots are refused until the next banner show that finds no request running.
  allInternalNetworksFailed_ = true;
  roller->rollOverToBackup();
}

std::string Advertisements::adWhirlApplicationKey() { return adwhirlKey_; }

void Advertisements::rollerDidReceiveAd(services::AdMediationView& view) {
  banner_.lastTriedNetwork = kMediationNetwork;
  banner_.lastSuccessfulNetwork = kMediationNetwork;
  AdSucceed();
  base::log("Roller success To Receive Ad From \n" + view.lastNetworkName() + ".");
}

void Advertisements::rollerDidFailToReceiveAd(services::AdMediationView& view, bool usingBackup) {
  // With a backup network the mediation view goes on by itself.
  base::log("Roller Failed To Receive Ad From \n" + view.lastNetworkName() +
            ".  \nUsing Backup: " + (usingBackup ? "YES" : "NO"));
}

void Advertisements::rollerReceivedRequestForDeveloperToFulfill(services::AdMediationView&) {
  // A refused slot is not answered: the mediation view keeps what it shows.
  if (isNetworksInitialized_ != 2 || allInternalNetworksFailed_ || banner_.browserMode || banner_.onProcess) return;
  banner_.onProcess = true;
  CallNextAdNetworkByPercentage(banner_.networks, kBanner);
}

void Advertisements::willDisplayWebViewCanvas() { banner_.browserMode = true; }

void Advertisements::didDismissWebViewCanvas() { banner_.browserMode = false; }
