/*
 * Takes a full-screen advertisement from the request to its closing. showFullScreenAd checks the
 * state and has a network chosen by percentage; the network answers through fullScreenAdSucceed,
 * which places the view, or fullScreenAdFailed, which walks the list by priority until no entry is
 * left. The steps share onProcess (a request is running), isVisible (a view is placed) and
 * FShideRequestInQue_ (a hide arrived during the request).
 */
#include <memory>
#include <string>

#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/base/log.h"
#include "platform/net/reachability.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

namespace {

bool isNetworkDown() { return net::Reachability::shared().status() == net::NetworkStatus::notReachable; }

// The networks whose full-screen view the engine can place.
bool canPlaceViewOf(const std::string& network) { return network == "MobClix" || network == "KestrinFS"; }

}  // namespace

// Returns 0 when refused, 1 when the networks are not ready and 2 when a choice was started; 2
// does not promise an advertisement, as the network may already have failed by then.
int Advertisements::showFullScreenAd(int moment) {
  FShideRequestInQue_ = false;
  if (isNetworkDown() || fullScreen_.browserMode || !isMomentEnabled(kFullScreen, moment) || fullScreen_.onProcess ||
      fullScreen_.isVisible) {
    delegate_failed(kFullScreen);
    return 0;
  }
  if (isNetworksInitialized_ == 2) {
    fullScreen_.onProcess = true;
    // Reset before the choice, because a network can fail inside the call and the priority walk
    // then starts from these values.
    fullScreen_.currentPriorityIndex = 0;
    fullScreen_.lastTriedNetwork.clear();
    CallNextAdNetworkByPercentage(fullScreen_.networks, kFullScreen);
    return 2;
  }
  delegate_failed(kFullScreen);
  if (isNetworksInitialized_ == 0) fetchConfigData();
  return 1;
}

void Advertisements::hideFullScreenAd() {
  if (fullScreen_.showsAlways() || FShideRequestInQue_ || fullScreen_.browserMode) return;
  if (fullScreen_.onProcess) {
    // The advertisement that the running request brings is not to be placed.
    FShideRequestInQue_ = true;
    return;
  }
  if (fullScreen_.isVisible) fullScreenAdWillClose();
}

// Also ends a request that has nothing to place: a null view, a vanished host or a queued hide
// skips the placing, yet both flags are cleared. The caller must have set lastSuccessfulNetwork
// beforehand.
void Advertisements::fullScreenAdSucceed(std::shared_ptr<ui::View> view) {
  const std::shared_ptr<ui::View> host = fullScreen_.hostView.lock();
  if (view && host && canPlaceViewOf(fullScreen_.lastSuccessfulNetwork) && !FShideRequestInQue_) {
    fullScreenAdWillOpen();
    host->addSubview(view);
    host->bringSubviewToFront(*view);
    fullScreen_.isVisible = true;
  }
  fullScreen_.onProcess = false;
  FShideRequestInQue_ = false;
}

// If the percentage choice took entry 0, the walk skips it and goes on with entry 1; if it took
// entry 1, the walk begins at entry 0.
void Advertisements::fullScreenAdFailed() { CallNextAdNetworkByPriority(fullScreen_.networks, kFullScreen); }

void Advertisements::fullScreenAdWillOpen() {
  if (auto delegate = delegate_.lock()) delegate->AdViewOpen(true);
}

void Advertisements::fullScreenAdWillClose() {
  if (auto delegate = delegate_.lock()) delegate->AdViewClose(true);
  // Whichever of the two is on screen; the engine keeps both views.
  if (adMobClixView_) adMobClixView_->removeFromSuperview();
  if (kestrinFSAdView_) kestrinFSAdView_->removeFromSuperview();
  // Cleared last, so a showing requested from inside AdViewClose is still refused.
  fullScreen_.isVisible = false;
}

void Advertisements::FullScreenAdLoaded(bool initial) { adOfKindLoaded(kFullScreen, initial); }

void Advertisements::fullScreenAllNetworksFailed() {
  delegate_failed(kFullScreen);
  fullScreen_.onProcess = false;
  FShideRequestInQue_ = false;
}

void Advertisements::AllNetworksFailed() {
  fullScreen_.onProcess = false;
  banner_.onProcess = false;
  FShideRequestInQue_ = false;
}

void Advertisements::analyticAllNetworksFailed() {}

void Advertisements::delegate_failed(int adKind) {
  if (auto delegate = delegate_.lock()) delegate->AllNetworksFailed(adKind);
}

// Centred in the 320 by 480 view: 10 + 300 + 10 across, 115 + 250 + 115 down. It ends at 365, 20
// above the button.
base::Rect Advertisements::fullScreenAdContentFrame() { return {10, 115, 300, 250}; }

// Builds only the frame shared by the networks; each caller adds its own content under
// kFullScreenAdContentTag and passes the handler that closes its view.
std::shared_ptr<ui::View> Advertisements::makeFullScreenAdView(void (Advertisements::*onContinue)()) {
  auto view = std::make_shared<ui::View>(base::Rect{0, 0, 320, 480});
  view->setBackgroundColor(base::Color::black());
  view->setUserInteractionEnabled(true);
  auto continueButton = std::make_shared<ui::Button>(ui::ButtonType::roundedRect, base::Rect{110, 385, 100, 30});
  continueButton->setTitle("Continue", ui::ControlState::normal);
  continueButton->addTarget(weakSelf(), [this, onContinue] { (this->*onContinue)(); }, ui::ControlEvent::touchUpInside);
  view->addSubview(continueButton);
  return view;
}
