#include <memory>
#include <string>
#include <vector>

#include "KestrinAdLibrary/AdUtilities.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/geometry.h"
#include "platform/graphics/image.h"
#include "platform/net/reachability.h"
#include "platform/plist/property_list.h"
#include "platform/store/application.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

namespace {

constexpr const char* kHouseNetwork = "KestrinFS";

}  // namespace

void Advertisements::initKestrinFS() {
  if (kestrinFSAdView_) return;
  kestrinFSAdView_ = makeFullScreenAdView(&Advertisements::KestrinFS_ContinueClicked);
  // A cached image is reported at once, while the configuration is still being read.
  AdUtilities::sharedAdUtilities(weakSelf()).cacheImage(FScustomAdImageURL_);
}

void Advertisements::KestrinFS_getAd() {
  if (net::Reachability::shared().status() == net::NetworkStatus::notReachable) {
    KestrinFSAdFail();
    return;
  }
  // A missing image also starts its download, so that a later attempt can succeed.
  const graphics::Image image = AdUtilities::sharedAdUtilities(weakSelf()).getCachedImage(FScustomAdImageURL_);
  if (image.isEmpty() || !kestrinFSAdView_) {
    KestrinFSAdFail();
    return;
  }
  if (ui::View* earlier = kestrinFSAdView_->viewWithTag(kFullScreenAdContentTag)) earlier->removeFromSuperview();
  auto imageButton = std::make_shared<ui::Button>(ui::ButtonType::roundedRect, fullScreenAdContentFrame());
  imageButton->setBackgroundImage(image, ui::ControlState::normal);
  imageButton->addTarget(weakSelf(), [this] { KestrinFS_ADClicked(); }, ui::ControlEvent::touchUpInside);
  imageButton->setTag(kFullScreenAdContentTag);
  kestrinFSAdView_->addSubview(imageButton);
  KestrinFSAdSuccess();
}

void Advertisements::KestrinFSAdSuccess() {
  // Named first: the full-screen flow places a view only for a network it knows.
  fullScreen_.lastTriedNetwork = kHouseNetwork;
  fullScreen_.lastSuccessfulNetwork = kHouseNetwork;
  fullScreenAdSucceed(kestrinFSAdView_);
  FullScreenAdLoaded(false);
}

void Advertisements::KestrinFSAdFail() {
  fullScreen_.lastTriedNetwork = kHouseNetwork;
  fullScreenAdFailed();
}

// The application object opens only http and https addresses.
void Advertisements::KestrinFS_ADClicked() { store::Application::shared().openURL(FScustomAdAppStoreUrl_); }

void Advertisements::KestrinFS_ContinueClicked() { hideFullScreenAd(); }

void Advertisements::destroyKestrinFS() { kestrinFSAdView_.reset(); }

std::vector<std::string> Advertisements::houseAdImageUrls() const {
  std::vector<std::string> imageUrls;
  for (const plist::Value& entry : fullScreen_.networks) {
    const std::string* network = plist::findString(entry, "network");
    const std::string* imageUrl = plist::findString(entry, "key1");
    if (network != nullptr && *network == kHouseNetwork && imageUrl != nullptr) imageUrls.push_back(*imageUrl);
  }
  return imageUrls;
}

void Advertisements::initGreyStripe(const std::string&) {}

void Advertisements::destroyGreyStripe() {}

void Advertisements::greystripeDisplayWillOpen() {
  fullScreen_.browserMode = true;
  // The display is the client's own: there is no view to place, only the request to end.
  fullScreenAdSucceed(nullptr);
  FullScreenAdLoaded(false);
}

void Advertisements::greystripeDisplayWillClose() {
  // Cleared first: the hide refuses while the browser mode is set.
  fullScreen_.browserMode = false;
  hideFullScreenAd();
}
