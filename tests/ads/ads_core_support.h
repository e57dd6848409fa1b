#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KestrinAdLibrary/Advertisements.h"
#include "KestrinAdLibrary/AdvertisementsDelegate.h"
#include "platform/base/log.h"
#include "platform/base/uncaught.h"
#include "platform/plist/property_list.h"
#include "platform/plist/value.h"
#include "platform/services/analytics.h"
#include "tests/support/app_environment.h"
#include "tests/support/content_server.h"
#include "tests/support/ui_harness.h"

// Reads what the configuration left in the engine, and reaches the fetch and the failure
// handling that the show operations would reach.
class AdvertisementsConfigurationAccess {
 public:
  explicit AdvertisementsConfigurationAccess(Advertisements& adv) : adv_(adv) {}

  int state() const { return adv_.isNetworksInitialized_; }
  const std::array<int, 4>& events(int adKind) const { return adv_.kind(adKind).events; }
  std::vector<std::string> networks(int adKind) const { return names(adv_.kind(adKind).networks); }
  std::vector<std::string> analytics() const { return names(adv_.analyticData_); }
  const std::string& adwhirlKey() const { return adv_.adwhirlKey_; }
  const std::string& admobKey() const { return adv_.admobKey_; }
  bool admobTestMode() const { return adv_.admobTestMode_; }
  const std::string& houseClickAddress() const { return adv_.FScustomAdAppStoreUrl_; }
  const std::string& houseImageAddress() const { return adv_.FScustomAdImageURL_; }
  const std::string& reportKey() const { return adv_.admobAnalyticKey_; }
  bool reportAppStoreForm() const { return adv_.admobAnalyticAppStore_; }

  void fetch() { adv_.fetchConfigData(); }
  void connectionFailed() { adv_.connectionFailed(); }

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

namespace adscore {

inline constexpr const char* kAddressPath = "/stackwell/adserver.php";
inline constexpr const char* kConfigurationPath = "/config";

// What the engine told its delegate, in order.
class Recorder : public AdvertisementsDelegate {
 public:
  void AdSystemInitialized() override { calls.push_back("AdSystemInitialized"); }
  void firstAdLoaded(bool fullScreen) override { calls.push_back(std::string("firstAdLoaded ") + yesNo(fullScreen)); }
  void AdViewOpen(bool fullScreen) override { calls.push_back(std::string("AdViewOpen ") + yesNo(fullScreen)); }
  void AdViewClose(bool fullScreen) override { calls.push_back(std::string("AdViewClose ") + yesNo(fullScreen)); }
  void AllNetworksFailed(int adKind) override { calls.push_back("AllNetworksFailed " + std::to_string(adKind)); }

  std::vector<std::string> calls;

 private:
  static const char* yesNo(bool flag) { return flag ? "yes" : "no"; }
};

using Calls = std::vector<std::string>;

// A network entry of a configuration list.
inline plist::Value entry(const std::string& network, const std::string& key0, plist::Dictionary more = {}) {
  more.emplace("network", network);
  more.emplace("key0", key0);
  return more;
}

// A configuration that is accepted as it stands: one full-screen network, whose start does
// nothing.
inline plist::Dictionary acceptedConfiguration() {
  return {{"end_data", 1}, {"fullscreen", plist::Array{entry("GreyStripe", "grey-key")}}};
}

// The engine with its delegate, the stores in a temporary folder, the network up, and one
// loopback server as ad server and report host. The first stage names the server's
// configuration path; each test serves the configuration it needs.
class AdsCoreTest : public testsupport::UiTest {
 protected:
  AdsCoreTest() { serveAddress(plist::Dictionary{{"url", server.url(kConfigurationPath)}}); }
  // The analytics session and the uncaught-exception slot belong to the process: each test
  // leaves them as it found them.
  ~AdsCoreTest() override {
    settle();
    services::Analytics::endSession();
    services::Analytics::setSessionReportsOnClose(false);
    base::setUncaughtExceptionHandler(savedHandler_);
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
  void startWith(const plist::Value& configuration) {
    serveConfiguration(configuration);
    start();
  }
  AdvertisementsConfigurationAccess access() { return AdvertisementsConfigurationAccess(*adv); }
  std::size_t requestsFor(const std::string& path) const { return server.receivedFor(path).size(); }

  base::UncaughtExceptionHandler savedHandler_ = base::uncaughtExceptionHandler();
  testsupport::ContentServer server;
  testsupport::AppEnvironment environment{[this] {
    testsupport::AppEnvironment::Options options;
    options.adServer = server.origin();
    options.reportHost = server.origin();
    return options;
  }()};
  base::LogCapture log;
  std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
  std::unique_ptr<Advertisements> adv = std::make_unique<Advertisements>();
};

}  // namespace adscore
