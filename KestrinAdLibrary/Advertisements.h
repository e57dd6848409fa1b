#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "KestrinAdLibrary/AdvertisementsDelegate.h"
#include "KestrinAdLibrary/Request.h"
#include "platform/base/geometry.h"
#include "platform/plist/value.h"
#include "platform/services/ad_admob.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/ad_mobclix.h"

namespace ui {
class View;
}

// The ad engine: fetches the ad configuration from the ad server, starts the networks and
// analytics it names, picks a network for each advertisement, and places full-screen
// advertisements and the 320 by 50 banner over the host views the application gives it.
// Outcomes reach the one delegate. Main thread only; outcomes may re-enter synchronously,
// before the call that caused them returns.
//
// The operations are spread over sources by concern: Advertisements.cpp (set-up, state
// reset, connection failure, teardown), AdvertisementsConfiguration.cpp,
// AdvertisementsNetworkChoice.cpp, AdvertisementsKinds.cpp (what both ad kinds share),
// AdvertisementsFullScreen.cpp, AdvertisementsBanner.cpp, AdvertisementsNetworks.cpp,
// AdvertisementsHouseAd.cpp and AdvertisementsAnalytics.cpp.
class Advertisements : private RequestDelegate,
                       private services::AdMediationDelegate,
                       private services::AdMobDelegate,
                       private services::MobclixAdViewDelegate {
 public:
  static constexpr int kFullScreen = 0;
  static constexpr int kBanner = 1;

  // Ad moments, the index of the event flags.
  static constexpr int kMomentStartUp = 0;
  static constexpr int kMomentMainMenu = 1;
  static constexpr int kMomentBetweenLevels = 2;
  static constexpr int kMomentAlways = 3;

  Advertisements();
  ~Advertisements();
  Advertisements(const Advertisements&) = delete;
  Advertisements& operator=(const Advertisements&) = delete;

  // Keeps the application id and the delegate (weakly) and starts the configuration fetch.
  void initAdSystem(std::string appId, std::weak_ptr<AdvertisementsDelegate> delegate);
  void setAppVersion(std::string version);
  void setDelegate(std::weak_ptr<AdvertisementsDelegate> delegate);
  // The host views of the two kinds, held weakly and read only when an advertisement is
  // placed.
  void setView320x50(std::weak_ptr<ui::View> view);
  void setFullScreenView(std::weak_ptr<ui::View> view);

  // 0 refused, 1 configuration not ready (a fetch is started when none runs), 2 the network
  // choice was run. No caller uses it.
  int showFullScreenAd(int moment);
  void hideFullScreenAd();
  void showAd(int moment);
  void hideAd();
  void bringToFront();
  void sendToBack();

 private:
  // What exists once per ad kind.
  struct AdKindState {
    // Indexed by ad moment; each 0 or 1.
    std::array<int, 4> events{};
    // A request of this kind is running.
    bool onProcess = false;
    // An advertisement's landing page is open.
    bool browserMode = false;
    // An advertisement view of this kind is placed on its host view.
    bool isVisible = false;
    int currentPriorityIndex = 0;
    std::string lastTriedNetwork;
    std::string lastSuccessfulNetwork;
    // Still waiting for the first advertisement of this configuration.
    bool isFirstAd = true;
    // The delegate has been told of it.
    bool isFirstAdDelegateCalled = false;
    // The accepted network entries of this kind, in configuration order.
    std::vector<plist::Value> networks;
    std::weak_ptr<ui::View> hostView;

    // The always flag: every moment shows, and hides do nothing.
    bool showsAlways() const { return events[kMomentAlways] != 0; }
  };

  // Set-up, reset, failure (Advertisements.cpp).
  void resetState();
  void connectionFailed();
  AdKindState& kind(int adKind) { return adKind == kFullScreen ? fullScreen_ : banner_; }
  const AdKindState& kind(int adKind) const { return adKind == kFullScreen ? fullScreen_ : banner_; }

  // Configuration (AdvertisementsConfiguration.cpp).
  // Starts the first stage, or fails at once when the network is down.
  void fetchConfigData();
  void requestDidLoad(Request& request, const base::Bytes& body) override;
  void requestDidFailWithError(Request& request, const net::Error& error) override;
  void configurationAddressLoaded(const base::Bytes& body);
  void configurationLoaded(const base::Bytes& body);
  void readEventFlags();
  // Starts the kept networks in list order, full screen first; returns how many of the
  // three kinds (full screen, mediation key, analytics) it found nothing for.
  int startNetworks();
  // Each returns whether its list holds an entry afterwards.
  bool addFullScreenNetworks(const plist::Array& entries);
  void addBannerNetworks(const plist::Array& entries);
  bool addAnalyticNetworks(const plist::Array& entries);
  // Also lets the image cache drop the images this configuration no longer names.
  void acceptConfiguration();
  void rejectConfiguration();

  // Analytics (AdvertisementsAnalytics.cpp).
  // Each acts once per configuration.
  void initFlurryAnalytic(const std::string& key);
  void initAdmobAnalytic(const std::string& key);

  // Network choice (AdvertisementsNetworkChoice.cpp).
  // Any kind other than kFullScreen and kBanner starts nothing and reports nothing.
  // Opens a request: an entry drawn by the weight of its "percent".
  void CallNextAdNetworkByPercentage(const std::vector<plist::Value>& networks, int adKind);
  // After a failure: the next entry in list order, skipping one that names the network
  // just tried.
  void CallNextAdNetworkByPriority(const std::vector<plist::Value>& networks, int adKind);
  // Records the entry's network as the kind's last tried one and starts it; -1 starts
  // nothing. The network may report its outcome before this returns.
  void CallNextAdNetwork(const std::vector<plist::Value>& networks, int adKind, int whichOne);
  void startFullScreenNetwork(const std::string& network);
  void allNetworksFailedOfKind(int adKind);

  // Both ad kinds (AdvertisementsKinds.cpp).
  // The kind's always flag or the moment's own; a moment outside 0 to 3 has none.
  bool isMomentEnabled(int adKind, int moment) const;
  // initial: true for the call at the configuration's acceptance, false when an
  // advertisement of the kind has become available. Sends firstAdLoaded once per kind and
  // configuration.
  void adOfKindLoaded(int adKind, bool initial);

  // Full screen (AdvertisementsFullScreen.cpp).
  // Places the view, when there is one, over the full-screen host view when the last
  // successful network is one whose view can be shown and no hide is pending; clears the busy
  // and hide-pending flags.
  void fullScreenAdSucceed(std::shared_ptr<ui::View> view);
  // The next full-screen network in list order.
  void fullScreenAdFailed();
  void fullScreenAdWillOpen();
  void fullScreenAdWillClose();
  // adOfKindLoaded for the full-screen kind.
  void FullScreenAdLoaded(bool initial);
  // The delegate hears AllNetworksFailed(0); the busy and hide-pending flags are cleared.
  void fullScreenAllNetworksFailed();
  // A refused configuration: clears the busy flags of both kinds and the full-screen
  // hide-pending flag, telling the delegate nothing.
  void AllNetworksFailed();
  // A configuration that keeps no analytics network: nothing follows from it.
  void analyticAllNetworksFailed();
  // The delegate hears AllNetworksFailed(adKind).
  void delegate_failed(int adKind);
  // The image cache tells the engine when the house advertisement's image is available.
  friend class AdUtilities;
  // The ad tests reach what no public operation shows through it.
  friend class AdvertisementsTestAccess;
  // The layout both full-screen advertisement views share: 320 by 480 at the origin, opaque
  // black, with a "Continue" button whose touch-up-inside runs onContinue on the engine.
  // The advertisement's content belongs at fullScreenAdContentFrame() under
  // kFullScreenAdContentTag.
  static constexpr int kFullScreenAdContentTag = 11;
  static base::Rect fullScreenAdContentFrame();
  std::shared_ptr<ui::View> makeFullScreenAdView(void (Advertisements::*onContinue)());

  // House advertisement (AdvertisementsHouseAd.cpp).
  // Makes the house advertisement view and asks the image cache for its image; does
  // nothing when the view exists.
  void initKestrinFS();
  // Reports KestrinFSAdSuccess or KestrinFSAdFail before it returns.
  void KestrinFS_getAd();
  void KestrinFSAdSuccess();
  void KestrinFSAdFail();
  void KestrinFS_ADClicked();
  void KestrinFS_ContinueClicked();
  void destroyKestrinFS();
  // The image addresses of the full-screen list's house advertisement entries.
  std::vector<std::string> houseAdImageUrls() const;
  // The GreyStripe network: the system holds no client of it, so there is nothing to start
  // or give up, and nothing sends the two display answers.
  void initGreyStripe(const std::string& key);
  void destroyGreyStripe();
  // Its full-screen display opens its own content: shows and hides wait for its close.
  void greystripeDisplayWillOpen();
  void greystripeDisplayWillClose();

  // Banner (AdvertisementsBanner.cpp).
  // The banner kind's network names: a banner the mediation view got from one of its own
  // networks, and the engine's own banner networks.
  static constexpr const char* kMediationNetwork = "AdWhirl";
  static constexpr const char* kAdMobNetwork = "AdMob";
  static constexpr const char* kMobClixBannerNetwork = "MobClixBanner";
  // Places the mediation view at the bottom of the banner host view, or reports the banner
  // failed.
  void internalShowAd();
  void internalHideAd();
  // Makes the mediation view, ignoring its refresh timer; does nothing when it exists.
  void initAdWhirl();
  void destroyAdWhirl();
  // Asks the own banner network named by the last successful (true) or the last tried
  // (false) network for an advertisement.
  void CallOtherAdNetwork(bool lastSuccessful);
  // Outcomes of the banner networks.
  void AdSucceed();
  void AdFailed();
  // adOfKindLoaded for the banner kind.
  void OtherAdLoaded(bool initial);
  void AdWillOpen();
  void AdWillClose();
  // Every own banner network failed: the mediation view rolls over to its backup network.
  void otherAllNetworksFailed();
  // The mediation view's delegate.
  std::string adWhirlApplicationKey() override;
  void rollerDidReceiveAd(services::AdMediationView& view) override;
  void rollerDidFailToReceiveAd(services::AdMediationView& view, bool usingBackup) override;
  void rollerReceivedRequestForDeveloperToFulfill(services::AdMediationView& view) override;
  void willDisplayWebViewCanvas() override;
  void didDismissWebViewCanvas() override;
  // The client views hold the engine weakly, as this interface of it.
  template <typename Listener>
  std::weak_ptr<Listener> weakAs() {
    return std::shared_ptr<Listener>(lifetime_, static_cast<Listener*>(this));
  }

  // Network adapters (AdvertisementsNetworks.cpp).
  // Starts the Mobclix client once per configuration, with this key as its application id.
  void mobClix_Init(const std::string& key);
  // Makes the Mobclix full-screen view and preloads its advertisement; does nothing when
  // the view exists.
  void initMobclix(const std::string& key);
  void createMobClixView();
  // The Mobclix full-screen view's "Continue".
  void mobClixClose();
  void destroyMobclix();
  // Asks the Mobclix rectangle view (tag 11 in the Mobclix full-screen view) for a new
  // advertisement, when that view exists: the full-screen dispatch's preload after a miss.
  void mobClixLoadRectangleAd();
  // A new AdMob banner view, which starts loading at once; does nothing when one exists.
  void initAdMob();
  void destroyAdMob();
  // Starts the Mobclix client, makes the Mobclix banner view and asks it for an
  // advertisement.
  void mobClixBanner_init(const std::string& key);
  void mobClixBanner_destroy();
  // Unhides the mediation view. Nothing in the application calls it.
  void makeBannerVisible();
  // The AdMob client's delegate.
  std::string publisherId() override;
  bool useTestAd() override;
  bool mayAskForLocation() override;
  void didReceiveAd(services::AdMobBannerView& view) override;
  void didFailToReceiveAd(services::AdMobBannerView& view) override;
  void willPresentFullScreenModal() override;
  void didDismissFullScreenModal() override;
  // The Mobclix views' delegate: the Mobclix banner view is the banner kind, any other
  // Mobclix view the full-screen kind.
  void adViewDidFinishLoad(services::MobclixAdView& view) override;
  void adViewDidFailLoad(services::MobclixAdView& view) override;
  bool adViewShouldTouchThrough(services::MobclixAdView& view) override;
  void adViewDidFinishTouchThrough(services::MobclixAdView& view) override;
  void mobClixBannerLoaded(services::MobclixAdView& view);
  void mobClixBannerFailed();
  void mobClixFullScreenLoaded();
  void mobClixFullScreenFailed();

  // Identity.
  std::string appId_;
  std::string appVersion_;
  std::weak_ptr<AdvertisementsDelegate> delegate_;

  // The configuration request (second stage) and the configuration-address request (first
  // stage).
  std::unique_ptr<Request> req_;
  std::unique_ptr<Request> urlreq_;

  // 0 none (never fetched, or the last attempt failed), 1 fetching, 2 ready (final).
  int isNetworksInitialized_ = 0;
  bool mobclixInitialized_ = false;

  // The last parsed configuration, and the analytics networks it accepted.
  plist::Value preConfigData_;
  std::vector<plist::Value> analyticData_;

  AdKindState fullScreen_;
  AdKindState banner_;

  // Full screen only.
  bool FShideRequestInQue_ = false;
  std::string FScustomAdAppStoreUrl_;
  std::string FScustomAdImageURL_;
  bool mobClixLoaded_ = false;
  bool mobClixViewBannerRefreshMode_ = false;

  // Banner only.
  std::string adwhirlKey_;
  std::string admobKey_;
  bool admobTestMode_ = false;
  // Every own banner network failed and the mediation view was told to roll over; its
  // developer slot is refused until the next banner show.
  bool allInternalNetworksFailed_ = false;

  // Analytics.
  std::string admobAnalyticKey_;
  bool flurryAnalyticEnabled_ = false;
  bool admobAnalyticEnabled_ = false;
  bool admobAnalyticAppStore_ = false;

  // Network views, owned; a view that shows is also held by its host view.
  std::shared_ptr<services::AdMediationView> rollerView_;
  std::shared_ptr<ui::View> adMobClixView_;
  std::shared_ptr<services::AdMobBannerView> adMobBannerView_;
  std::shared_ptr<services::MobclixAdView> mobClixViewBanner_;
  std::shared_ptr<ui::View> kestrinFSAdView_;

  // Callbacks of requests, clients and views hold weakSelf(): none reaches a destroyed
  // engine.
  std::weak_ptr<Advertisements> weakSelf() { return std::shared_ptr<Advertisements>(lifetime_, this); }
  std::shared_ptr<void> lifetime_ = std::make_shared<char>();
};
