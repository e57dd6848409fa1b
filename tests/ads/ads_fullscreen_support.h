#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "KestrinAdLibrary/Advertisements.h"
#include "KestrinAdLibrary/AdvertisementsDelegate.h"
#include "platform/base/random.h"
#include "platform/graphics/image.h"
#include "platform/plist/property_list.h"
#include "platform/plist/value.h"
#include "platform/ui/view.h"
#include "tests/support/app_environment.h"
#include "tests/support/content_server.h"
#include "tests/support/ui_harness.h"

// Reaches the engine's full-screen state, so that the network choice, the full-screen flow
// and the house advertisement can be driven at their own boundary, without a configuration
// fetch.
class AdvertisementsTestAccess {
 public:
  explicit AdvertisementsTestAccess(Advertisements& adv) : adv_(adv) {}

  // A ready configuration with this full-screen list, enabling the given moments.
  void makeReady(std::vector<plist::Value> networks, std::vector<int> moments) {
    adv_.isNetworksInitialized_ = 2;
    adv_.fullScreen_.networks = std::move(networks);
    adv_.fullScreen_.events = {};
    for (int moment : moments) adv_.fullScreen_.events[static_cast<std::size_t>(moment)] = 1;
  }
  void setConfigurationState(int state) { adv_.isNetworksInitialized_ = state; }
  // As the configuration does for a "KestrinFS" entry.
  void prepareHouseAd(std::string storeUrl, std::string imageUrl) {
    adv_.FScustomAdAppStoreUrl_ = std::move(storeUrl);
    adv_.FScustomAdImageURL_ = std::move(imageUrl);
    adv_.initKestrinFS();
  }
  void setBrowserMode(bool on) { adv_.fullScreen_.browserMode = on; }

  // What a network reports.
  void fail() { adv_.fullScreenAdFailed(); }
  void fullScreenAdLoaded(bool initial) { adv_.FullScreenAdLoaded(initial); }
  void getHouseAd() { adv_.KestrinFS_getAd(); }
  void refuseConfiguration() { adv_.AllNetworksFailed(); }

  const std::string& lastTried() const { return adv_.fullScreen_.lastTriedNetwork; }
  int priorityIndex() const { return adv_.fullScreen_.currentPriorityIndex; }
  bool busy() const { return adv_.fullScreen_.onProcess; }
  bool visible() const { return adv_.fullScreen_.isVisible; }
  bool hidePending() const { return adv_.FShideRequestInQue_; }
  ui::View* houseView() const { return adv_.kestrinFSAdView_.get(); }

 private:
  Advertisements& adv_;
};

namespace adstest {

// What the engine told its delegate, in order.
class RecordingDelegate : public AdvertisementsDelegate {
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

inline plist::Value entry(const std::string& network, int percent) {
  return plist::Dictionary{{"network", network}, {"percent", percent}};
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

inline testsupport::AppEnvironment::Options withAdServer(const testsupport::ContentServer& server) {
  testsupport::AppEnvironment::Options options;
  options.adServer = server.origin();
  return options;
}

// The ad server's two stages: the configuration address, then this configuration.
inline void serveAdConfiguration(testsupport::ContentServer& server, plist::Dictionary configuration) {
  server.serve("/stackwell/adserver.php", plist::toXml(plist::Dictionary{{"url", server.url("/config")}}));
  configuration.emplace("end_data", "1");
  server.serve("/config", plist::toXml(configuration));
}

// An engine over the window, with its delegate, the stores in a temporary folder, the
// network up and a content server for images; draws of the network choice are fixed by
// draw().
class EngineTest : public testsupport::UiTest {
 protected:
  EngineTest() {
    adv.setDelegate(delegate);
    adv.setFullScreenView(window().shared_from_this());
    draw(1);
  }
  ~EngineTest() override {
    settle();
    base::chance_random::setSource({});
  }

  void draw(std::uint32_t value) {
    base::chance_random::setSource([value] { return value; });
  }
  void serveTestPicture(const std::string& path) {
    server.serve(path, {200, asText(testPicture().encodePng()), "image/png"});
  }
  bool isOnScreen(const ui::View* view) { return view != nullptr && view->superview() == &window(); }

 public:
  testsupport::ContentServer server;
  testsupport::AppEnvironment environment{withAdServer(server)};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  Advertisements adv;
  AdvertisementsTestAccess access{adv};
};

}  // namespace adstest
