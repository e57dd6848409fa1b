#pragma once

#include <gtest/gtest.h>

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
#include "platform/plist/property_list.h"
#include "platform/plist/value.h"
#include "platform/services/ad_admob.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/ad_mobclix.h"
#include "platform/ui/view.h"
#include "tests/support/app_environment.h"
#include "tests/support/content_server.h"
#include "tests/support/ui_harness.h"

// Reads the banner's state and the network views that the engine holds.
class AdvertisementsBannerTestAccess {
 public:
  explicit AdvertisementsBannerTestAccess(Advertisements& adv) : adv_(adv) {}

  services::AdMediationView* roller() const { return adv_.rollerView_.get(); }
  services::AdMobBannerView* adMobView() const { return adv_.adMobBannerView_.get(); }
  services::MobclixAdView* mobClixBannerView() const { return adv_.mobClixViewBanner_.get(); }
  ui::View* mobClixFullScreenView() const { return adv_.adMobClixView_.get(); }
  bool busy() const { return adv_.banner_.onProcess; }
  bool visible() const { return adv_.banner_.isVisible; }
  bool allOwnNetworksFailed() const { return adv_.allInternalNetworksFailed_; }
  const std::string& lastTried() const { return adv_.banner_.lastTriedNetwork; }
  const std::string& lastSuccessful() const { return adv_.banner_.lastSuccessfulNetwork; }
  bool mobClixLoaded() const { return adv_.mobClixLoaded_; }

 private:
  Advertisements& adv_;
};

namespace adsbanner {

using services::MediationFetch;
using Calls = std::vector<std::string>;

inline constexpr const char* kAddressPath = "/stackwell/adserver.php";
inline constexpr const char* kConfigurationPath = "/config";

// What the engine told its delegate, in order. With an engine set it answers as the
// application delegate does: the first banner is shown at once, and so is the first
// full-screen advertisement.
class ShellDelegate : public AdvertisementsDelegate {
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
  void AllNetworksFailed(int adKind) override { calls.push_back("AllNetworksFailed " + std::to_string(adKind)); }

  Advertisements* engine = nullptr;
  Calls calls;

 private:
  static const char* yesNo(bool flag) { return flag ? "yes" : "no"; }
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

inline plist::Value bannerEntry(const std::string& network, int percent, plist::Dictionary more = {}) {
  more.emplace("network", network);
  more.emplace("key0", network + "-key");
  more.emplace("percent", percent);
  return more;
}

// Accepted with the mediation key alone; banners enabled at start-up, the moment every
// caller passes.
inline plist::Dictionary bannerConfiguration(plist::Array banners = {}) {
  return {{"end_data", 1}, {"adwhirl_key", "whirl-key"}, {"other_show_in_startup", 1}, {"other", std::move(banners)}};
}

// The engine over the window as the shell sets it up, against a loopback ad server, with
// the three ad clients played by the test and the network choice's draw fixed at 1 (the
// first entry with a positive percent).
// Public, so that tables of cases can arrange it.
class BannerTest : public testsupport::UiTest {
 public:
  BannerTest() {
    services::AdMediationService::install(mediation);
    services::AdMobService::install(admob);
    services::MobclixService::install(mobclix);
    server.serve(kAddressPath, plist::toXml(plist::Dictionary{{"url", server.url(kConfigurationPath)}}));
    delegate->engine = adv.get();
    draw(1);
  }
  ~BannerTest() override {
    settle();
    adv.reset();
    services::AdMediationService::install(nullptr);
    services::AdMobService::install(nullptr);
    services::MobclixService::install(nullptr);
    base::chance_random::setSource({});
  }

  // The shell's set-up, run until the configuration fetch has ended.
  void start(const plist::Dictionary& configuration) {
    server.serve(kConfigurationPath, plist::toXml(configuration));
    adv->initAdSystem("1003", delegate);
    adv->setFullScreenView(window().shared_from_this());
    adv->setView320x50(window().shared_from_this());
    ASSERT_TRUE(settle());
  }
  // A banner placed the way the application first shows one: the mediation view delivers
  // while the configuration is read, and the delegate answers the first-banner report.
  void startWithBannerPlaced(plist::Array banners = {}) {
    mediation->answer = [](services::AdMediationView& view, MediationFetch why) {
      if (why == MediationFetch::start) deliverBanner(view);
    };
    start(bannerConfiguration(std::move(banners)));
    mediation->answer = nullptr;
    ASSERT_TRUE(access.visible());
    delegate->calls.clear();
  }
  void draw(std::uint32_t value) {
    base::chance_random::setSource([value] { return value; });
  }
  std::size_t addressRequests() const { return server.receivedFor(kAddressPath).size(); }
  services::AdMediationView& roller() {
    EXPECT_NE(access.roller(), nullptr);
    return *access.roller();
  }

  testsupport::ContentServer server;
  testsupport::AppEnvironment environment{[this] {
    testsupport::AppEnvironment::Options options;
    options.adServer = server.origin();
    options.reportHost = server.origin();
    return options;
  }()};
  base::LogCapture log;
  std::shared_ptr<FakeMediation> mediation = std::make_shared<FakeMediation>();
  std::shared_ptr<FakeAdMob> admob = std::make_shared<FakeAdMob>();
  std::shared_ptr<FakeMobclix> mobclix = std::make_shared<FakeMobclix>();
  std::shared_ptr<ShellDelegate> delegate = std::make_shared<ShellDelegate>();
  std::unique_ptr<Advertisements> adv = std::make_unique<Advertisements>();
  AdvertisementsBannerTestAccess access{*adv};
};

}  // namespace adsbanner
