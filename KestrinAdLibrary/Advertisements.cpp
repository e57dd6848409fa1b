#include "KestrinAdLibrary/Advertisements.h"

#include "platform/store/application.h"

void Advertisements::initAdSystem(std::string appId, std::weak_ptr<AdvertisementsDelegate> delegate) {
  appId_ = std::move(appId);
  delegate_ = std::move(delegate);
  appVersion_ = std::string(store::applicationVersion());
  configurationState_ = 0;
  // No configuration can be had: the fetch fails at once.
  reportFailed(kFullScreen);
}

void Advertisements::setFullScreenView(std::weak_ptr<ui::View> view) { fullScreenView_ = std::move(view); }

void Advertisements::setView320x50(std::weak_ptr<ui::View> view) { bannerView_ = std::move(view); }

// A failed fetch leaves every moment disabled, so each show is refused before any fetch
// would be started again.
int Advertisements::showFullScreenAd(int moment) {
  (void)moment;
  reportFailed(kFullScreen);
  return 0;
}

void Advertisements::hideFullScreenAd() {}

void Advertisements::showAd(int moment) {
  (void)moment;
  reportFailed(kBanner);
}

void Advertisements::hideAd() {}

void Advertisements::bringToFront() {}

void Advertisements::reportFailed(int adKind) {
  if (auto delegate = delegate_.lock()) delegate->AllNetworksFailed(adKind);
}
