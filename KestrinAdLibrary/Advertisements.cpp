#include "KestrinAdLibrary/Advertisements.h"

#include "platform/base/log.h"
#include "platform/store/application.h"

Advertisements::Advertisements()
    : req_(std::make_unique<Request>(static_cast<RequestDelegate*>(this))),
      urlreq_(std::make_unique<Request>(static_cast<RequestDelegate*>(this))) {}

Advertisements::~Advertisements() {
  // Callbacks holding weakSelf() find the engine gone from here on.
  lifetime_.reset();
  destroyKestrinFS();
  destroyMobclix();
  destroyAdMob();
  mobClixBanner_destroy();
  destroyAdWhirl();
  // The requests go with the members, last: destroying one stops its load without a word.
}

void Advertisements::initAdSystem(std::string appId, std::weak_ptr<AdvertisementsDelegate> delegate) {
  // Starting over would start the accepted configuration's networks a second time.
  if (isNetworksInitialized_ != 0) {
    base::log("Advertisements: already set up.");
    return;
  }
  appId_ = std::move(appId);
  delegate_ = std::move(delegate);
  appVersion_ = std::string(store::applicationVersion());
  fetchConfigData();
}

void Advertisements::setAppVersion(std::string version) { appVersion_ = std::move(version); }

void Advertisements::setDelegate(std::weak_ptr<AdvertisementsDelegate> delegate) { delegate_ = std::move(delegate); }

void Advertisements::setView320x50(std::weak_ptr<ui::View> view) { banner_.hostView = std::move(view); }

void Advertisements::setFullScreenView(std::weak_ptr<ui::View> view) { fullScreen_.hostView = std::move(view); }

// Runs before every configuration reply is read and when a fetch fails. At those points no
// network view exists and no key is held, so nothing shown is taken away. The network
// lists keep their entries: only a configuration reply empties them.
void Advertisements::resetState() {
  fullScreen_.events = {};
  banner_.events = {};
  mobClixLoaded_ = false;
  mobclixInitialized_ = false;
  for (AdKindState* state : {&fullScreen_, &banner_}) {
    state->isFirstAd = true;
    state->isFirstAdDelegateCalled = false;
    state->lastTriedNetwork.clear();
    state->lastSuccessfulNetwork.clear();
    state->currentPriorityIndex = 0;
    state->isVisible = false;
  }
  banner_.onProcess = false;
  banner_.browserMode = false;
  FShideRequestInQue_ = false;
  allInternalNetworksFailed_ = false;
  admobTestMode_ = false;
  adwhirlKey_.clear();
  FScustomAdAppStoreUrl_.clear();
  FScustomAdImageURL_.clear();
  admobKey_.clear();
  adMobBannerView_.reset();
  mobClixViewBanner_.reset();
  mobClixViewBannerRefreshMode_ = false;
  rollerView_.reset();
  adMobClixView_.reset();
  kestrinFSAdView_.reset();
  admobAnalyticAppStore_ = false;
  admobAnalyticEnabled_ = false;
  flurryAnalyticEnabled_ = false;
}

void Advertisements::connectionFailed() {
  resetState();
  isNetworksInitialized_ = 0;
  fullScreenAllNetworksFailed();
  otherAllNetworksFailed();
}
