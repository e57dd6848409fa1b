#pragma once

// The ad engine's callbacks to the application; all optional. Flags are yes for the
// full-screen advertisement and no for the banner; an ad kind is 0 full screen, 1 banner.
class AdvertisementsDelegate {
 public:
  virtual ~AdvertisementsDelegate() = default;
  virtual void AdSystemInitialized() {}
  virtual void firstAdLoaded(bool fullScreen) { (void)fullScreen; }
  virtual void AdViewOpen(bool fullScreen) { (void)fullScreen; }
  virtual void AdViewClose(bool fullScreen) { (void)fullScreen; }
  virtual void AllNetworksFailed(int adKind) { (void)adKind; }
};
