#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KestrinAdLibrary/Advertisements.h"
#include "KestrinAdLibrary/AdvertisementsDelegate.h"
#include "platform/base/color.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/uncaught.h"
#include "platform/graphics/image.h"
#include "platform/plist/property_list.h"
#include "platform/plist/value.h"
#include "platform/services/ad_admob.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/ad_mobclix.h"
#include "platform/services/analytics.h"
#include "platform/ui/view.h"
#include "tests/support/app_environment.h"
#include "tests/support/case_name.h"
#include "tests/support/content_server.h"
#include "tests/support/ui_harness.h"

// Reaches the engine's private state, for what no public operation or delegate call shows:
// what a configuration left behind, a ready state arranged without a fetch, and the
// network views the engine holds.
class AdvertisementsTestAccess {
 public:
  explicit AdvertisementsTestAccess(Advertisements& adv) : adv_(adv) {}

  // Configuration.
  int state() const { return adv_.isNetworksInitialized_; }
  void setConfigurationState(int state) { adv_.isNetworksInitialized_ = state; }
  const std::array<int, 4>& events(int adKind) const { return adv_.kind(adKind).events; }
  std::vector<std::string> networks(int adKind) const { return names(adv_.kind(adKind).networks); }
  std::vector<std::string> analytics() const { return names(adv_.analyticData_); }
  const std::string& adwhirlKey() const { return adv_.adwhirlKey_; }
  const std::string& admobKey() const { return adv_.admobKey_; }
  bool admobTestMode() const { return adv_.admobTestMode_; }
  void connectionFailed() { adv_.connectionFailed(); }
  // A configuration reply, as the second stage's request hands it over.
  void configurationArrived(const base::Bytes& body) { adv_.requestDidLoad(*adv_.req_, body); }
  void refuseConfiguration() { adv_.AllNetworksFailed(); }

  // A ready configuration with this full-screen list, enabling the given moments.
  void makeReady(std::vector<plist::Value> networks, std::vector<int> moments) {
    adv_.isNetworksInitialized_ = 2;
    adv_.fullScreen_.networks = std::move(networks);
    adv_.fullScreen_.events = {};
    for (int moment : moments) adv_.fullScreen_.events[static_cast<std::size_t>(moment)] = 1;
  }

  // Either kind.
  bool busy(int adKind) const { return adv_.kind(adKind).onProcess; }
  bool visible(int adKind) const { return adv_.kind(adKind).isVisible; }
  const std::string& lastTried(int adKind) const { return adv_.kind(adKind).lastTriedNetwork; }
  const std::string& lastSuccessful(int adKind) const { return adv_.kind(adKind).lastSuccessfulNetwork; }

  // Full screen.
  // The tag under which a full-screen advertisement view holds its content.
  static constexpr int kFullScreenAdContentTag = Advertisements::kFullScreenAdContentTag;
  // As the configuration does for a "KestrinFS" entry.
  void prepareHouseAd(std::string storeUrl, std::string imageUrl) {
    adv_.FScustomAdAppStoreUrl_ = std::move(storeUrl);
    adv_.FScustomAdImageURL_ = std::move(imageUrl);
    adv_.initKestrinFS();
  }
  void setBrowserMode(bool on) { adv_.fullScreen_.browserMode = on; }
  bool browserMode() const { return adv_.fullScreen_.browserMode; }
  // What a GreyStripe client would report of its display.
  void greystripeDisplayWillOpen() { adv_.greystripeDisplayWillOpen(); }
  void greystripeDisplayWillClose() { adv_.greystripeDisplayWillClose(); }
  // What a full-screen network reports.
  void fail() { adv_.fullScreenAdFailed(); }
  void fullScreenAdLoaded(bool initial) { adv_.FullScreenAdLoaded(initial); }
  void getHouseAd() { adv_.KestrinFS_getAd(); }
  int priorityIndex() const { return adv_.fullScreen_.currentPriorityIndex; }
  bool hidePending() const { return adv_.FShideRequestInQue_; }
  ui::View* houseView() const { return adv_.kestrinFSAdView_.get(); }
  ui::View* mobClixFullScreenView() const { return adv_.adMobClixView_.get(); }
  bool mobClixLoaded() const { return adv_.mobClixLoaded_; }

  // Banner.
  services::AdMediationView* roller() const { return adv_.rollerView_.get(); }
  services::AdMobBannerView* adMobView() const { return adv_.adMobBannerView_.get(); }
  services::MobclixAdView* mobClixBannerView() const { return adv_.mobClixViewBanner_.get(); }
  bool allOwnNetworksFailed() const { return adv_.allInternalNetworksFailed_; }
  void makeBannerVisible() { adv_.makeBannerVisible(); }

  // The engine as the image cache holds it.
  std::weak_ptr<Advertisements> weakEngine() { return adv_.weakSelf(); }

 private:
  static std::vector<std::string> names(const std::vector<plist::Value>& entries) {
    std::vector<std::string> found;
    for (const plist::Value& entry : entries) {
      const std::string* network = plist::findString(entry, "network");
      found.push_back(network != nullptr ? *network : "?");
    }
    return found;
  }

  Advertisements& adv_;
};

namespace adstest {

using Calls = std::vector<std::string>;
using services::MediationFetch;

inline constexpr int kFullScreen = Advertisements::kFullScreen;
inline constexpr int kBanner = Advertisements::kBanner;

inline constexpr const char* kAddressPath = "/stackwell/adserver.php";
inline constexpr const char* kConfigurationPath = "/config";


// What the engine told its delegate, in order. With an engine set it answers as the
// application delegate does: the first banner is shown at once, and so is the first
// full-screen advertisement.
class RecordingDelegate : public AdvertisementsDelegate {
 public:
  void AdSystemInitialized() override { calls.push_back("AdSystemInitialized"); }
  void firstAdLoaded(bool fullScreen) override {
    calls.push_back(std::string("firstAdLoaded ") + yesNo(fullScreen));
    if (engine == nullptr) return;
    if (fullScreen) {
      engine->hideFullScreenAd();
      engine->showFullScreenAd(0);
    } else {
      engine->hideAd();
      engine->showAd(0);
    }
  }
  void AdViewOpen(bool fullScreen) override { calls.push_back(std::string("AdViewOpen ") + yesNo(fullScreen)); }
  void AdViewClose(bool fullScreen) override { calls.push_back(std::string("AdViewClose ") + yesNo(fullScreen)); }
  void AllNetworksFailed(int adKind) override {
    calls.push_back("AllNetworksFailed " + std::to_string(adKind));
    if (whenAllFailed) whenAllFailed();
  }

  Advertisements* engine = nullptr;
  // Looks at the engine from inside its report that no network is left.
  std::function<void()> whenAllFailed;
  Calls calls;

 private:
  static const char* yesNo(bool flag) { return flag ? "yes" : "no"; }
};

// A network entry of a configuration list.
inline plist::Value entry(const std::string& network, const std::string& key0, plist::Dictionary more = {}) {
  more.emplace("network", network);
  more.emplace("key0", key0);
  return more;
}

// An entry with a weight for the network choice, keyed "<network>-key".
inline plist::Value weighted(const std::string& network, int percent, plist::Dictionary more = {}) {
  more.emplace("percent", percent);
  return entry(network, network + "-key", std::move(more));
}

// A configuration that is accepted as it stands: one full-screen network, whose start does
// nothing.
inline plist::Dictionary acceptedConfiguration() {
  return {{"end_data", 1}, {"fullscreen", plist::Array{entry("GreyStripe", "grey-key")}}};
}

// Accepted with the mediation key alone; banners enabled at start-up, the moment every
// caller passes.
inline plist::Dictionary bannerConfiguration(plist::Array banners = {}) {
  return {{"end_data", 1}, {"adwhirl_key", "whirl-key"}, {"other_show_in_startup", 1}, {"other", std::move(banners)}};
}

// A 300 by 250 picture, red on the left half and blue on the right, so that a probe can
// tell it is shown whole.
inline graphics::Image testPicture() {
  graphics::RgbaPixels pixels{300, 250, base::Bytes(300 * 250 * 4)};
  for (int y = 0; y < 250; ++y) {
    for (int x = 0; x < 300; ++x) {
      std::uint8_t* pixel = &pixels.rgba[static_cast<std::size_t>((y * 300 + x) * 4)];
      pixel[0] = x < 150 ? 255 : 0;
      pixel[2] = x < 150 ? 0 : 255;
      pixel[3] = 255;
    }
  }
  return graphics::Image::fromRgba(pixels);
}

inline std::string asText(const base::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

inline void serveTestPicture(testsupport::ContentServer& server, const std::string& path) {
  server.serve(path, {200, asText(testPicture().encodePng()), "image/png"});
}

inline constexpr base::Color kRed{1, 0, 0, 1};
inline constexpr base::Color kBlue{0, 0, 1, 1};

// A network's banner in a colour of its own, for pixel probes.
inline std::shared_ptr<ui::View> colouredBanner(base::Color color) {
  auto banner = std::make_shared<ui::View>(base::Rect{0, 0, 320, 50});
  banner->setBackgroundColor(color);
  return banner;
}

// The mediation service's own network delivers a banner of that colour.
inline void deliverBanner(services::AdMediationView& view, base::Color color = kRed) {
  view.reportAdReceived("TestNetwork", colouredBanner(color));
}

// The engine over the window, as the shell sets it up, with its delegate, the stores in a
// temporary folder, the network up, and one loopback server as ad server, report host and
// image host. The ad server's first stage names the server's configuration path; each test
// serves the configuration it needs. The network choice's draw is fixed at 1 (the first
// entry with a positive percent) until draw() changes it.
// Public, so that tables of cases can arrange it.
class AdsTest : public testsupport::UiTest {
 public:
  AdsTest() {
    serveAddress(plist::Dictionary{{"url", server.url(kConfigurationPath)}});
    adv->setDelegate(delegate);
    adv->setFullScreenView(window().shared_from_this());
    adv->setView320x50(window().shared_from_this());
    draw(1);
  }
  // The analytics session, the uncaught-exception slot and the random source belong to the
  // process: each test leaves them as it found them.
  ~AdsTest() override {
    settle();
    services::Analytics::endSession();
    services::Analytics::setSessionReportsOnClose(false);
    base::setUncaughtExceptionHandler(savedHandler_);
    base::chance_random::setSource({});
  }

  void serveAddress(const plist::Value& reply) { server.serve(kAddressPath, plist::toXml(reply)); }
  void serveConfiguration(const plist::Value& configuration) {
    server.serve(kConfigurationPath, plist::toXml(configuration));
  }
  // The set-up as the shell makes it, run until the fetch has ended.
  void start() {
    adv->initAdSystem("1003", delegate);
    ASSERT_TRUE(settle());
  }
  void start(const plist::Dictionary& configuration) {
    serveConfiguration(configuration);
    start();
  }
  // The engine fetching its configuration again with this event flag set: a refused
  // configuration set it, and show(), at that moment, started the new fetch. The server
  // holds that fetch until the test releases kAddressPath.
  void refetchAfterARefusalWith(const std::string& eventKey, const std::function<void()>& show) {
    start({{"end_data", 1}, {"status", false}, {eventKey, 1}});
    delegate->calls.clear();
    server.hold(kAddressPath);
    show();
    ASSERT_EQ(access().state(), 1);
    // Arrived, so that any later fetch is a request of its own.
    ASSERT_TRUE(loop().runUntil([this] { return requestsFor(kAddressPath) == 2; }));
  }
  // The house advertisement "KestrinFS" as the only full-screen network, enabled at the
  // given moments, its image served; the image is fetched once the run loop turns.
  void readyWithHouseAd(std::vector<int> moments, std::string storeUrl) {
    serveTestPicture("/house.png");
    access().makeReady({weighted("KestrinFS", 100)}, std::move(moments));
    access().prepareHouseAd(std::move(storeUrl), server.url("/house.png"));
  }
  void draw(std::uint32_t value) {
    base::chance_random::setSource([value] { return value; });
  }
  void serveTestPicture(const std::string& path) { adstest::serveTestPicture(server, path); }
  bool isOnScreen(const ui::View* view) { return view != nullptr && view->superview() == &window(); }
  std::size_t requestsFor(const std::string& path) const { return server.receivedFor(path).size(); }
  AdvertisementsTestAccess access() const { return AdvertisementsTestAccess(*adv); }

  base::UncaughtExceptionHandler savedHandler_ = base::uncaughtExceptionHandler();
  testsupport::ContentServer server;
  testsupport::AppEnvironment environment{[this] {
    testsupport::AppEnvironment::Options options;
    options.adServer = server.origin();
    options.reportHost = server.origin();
    return options;
  }()};
  base::LogCapture log;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::unique_ptr<Advertisements> adv = std::make_unique<Advertisements>();
};

// The mediation service as the test plays it: every fetch is recorded and answered by
// answer (none: the fetch stays open).
class FakeMediation : public services::AdMediationService {
 public:
  void fetch(services::AdMediationView& view, MediationFetch why) override {
    fetches.push_back(why);
    if (answer) answer(view, why);
  }

  std::function<void(services::AdMediationView&, MediationFetch)> answer;
  std::vector<MediationFetch> fetches;
};

class FakeAdMob : public services::AdMobService {
 public:
  void fetch(services::AdMobBannerView& view, const services::AdMobAdRequest& request) override {
    requests.push_back(request);
    if (answer) answer(view);
  }

  std::function<void(services::AdMobBannerView&)> answer;
  std::vector<services::AdMobAdRequest> requests;
};

class FakeMobclix : public services::MobclixService {
 public:
  void started(const services::MobclixSettings& settings) override { starts.push_back(settings); }
  void fetch(services::MobclixAdView& view) override {
    (view.format() == services::MobclixAdView::Format::banner ? bannerFetches : rectangleFetches)++;
    if (answer) answer(view);
  }

  std::function<void(services::MobclixAdView&)> answer;
  std::vector<services::MobclixSettings> starts;
  int bannerFetches = 0;
  int rectangleFetches = 0;
};

// As AdsTest, with the three ad clients played by the test and the delegate answering the
// first advertisements as the application delegate does.
class AdsClientsTest : public AdsTest {
 public:
  AdsClientsTest() {
    services::AdMediationService::install(mediation);
    services::AdMobService::install(admob);
    services::MobclixService::install(mobclix);
    delegate->engine = adv.get();
  }
  // The engine goes first: its teardown still reaches the clients.
  ~AdsClientsTest() override {
    settle();
    adv.reset();
    services::AdMediationService::install(nullptr);
    services::AdMobService::install(nullptr);
    services::MobclixService::install(nullptr);
  }

  // The mediation view delivers a banner as soon as it is started.
  void deliverBannerAtStart() {
    mediation->answer = [](services::AdMediationView& view, MediationFetch why) {
      if (why == MediationFetch::start) deliverBanner(view);
    };
  }
  // A banner placed the way the application first shows one: the mediation view delivers
  // while the configuration is read, and the delegate answers the first-banner report.
  void startWithBannerPlaced(plist::Array banners = {}) {
    deliverBannerAtStart();
    start(bannerConfiguration(std::move(banners)));
    mediation->answer = nullptr;
    ASSERT_TRUE(isOnScreen(access().roller()));
    delegate->calls.clear();
  }
  services::AdMediationView& roller() {
    EXPECT_NE(access().roller(), nullptr);
    return *access().roller();
  }

  std::shared_ptr<FakeMediation> mediation = std::make_shared<FakeMediation>();
  std::shared_ptr<FakeAdMob> admob = std::make_shared<FakeAdMob>();
  std::shared_ptr<FakeMobclix> mobclix = std::make_shared<FakeMobclix>();
};

}  // namespace adstest
