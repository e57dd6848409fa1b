#pragma once

#include <memory>
#include <string>

#include "KestrinAdLibrary/AdvertisementsDelegate.h"

namespace ui {
class View;
}

// The ad engine. This build has no ad configuration to fetch, so it serves no advertisement:
// every show request is answered with AllNetworksFailed of its kind and hides do nothing.
// Main thread only.
class Advertisements {
 public:
  static constexpr int kFullScreen = 0;
  static constexpr int kBanner = 1;

  // Keeps the application id and the delegate (weakly) and asks for a configuration.
  void initAdSystem(std::string appId, std::weak_ptr<AdvertisementsDelegate> delegate);
  // The host views of the two kinds, held weakly.
  void setFullScreenView(std::weak_ptr<ui::View> view);
  void setView320x50(std::weak_ptr<ui::View> view);

  // Returns 0 when the show is refused, 1 when no configuration is ready, 2 when a request
  // was started; no caller uses it. Without a configuration every show is refused.
  int showFullScreenAd(int moment);
  void hideFullScreenAd();
  void showAd(int moment);
  void hideAd();
  void bringToFront();

 private:
  void reportFailed(int adKind);

  std::string appId_;
  std::string appVersion_;
  std::weak_ptr<AdvertisementsDelegate> delegate_;
  std::weak_ptr<ui::View> fullScreenView_;
  std::weak_ptr<ui::View> bannerView_;
  int configurationState_ = 0;
};
