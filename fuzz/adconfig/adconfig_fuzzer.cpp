// An ad configuration reply from the ad server, read by a fresh engine that the shell takes
// as its own, over the window as the shell sets one up, so that the shell answers what the
// engine tells it; then every moment's full-screen advertisement and banner is asked for,
// the banner brought to the front and both hidden, as the shell and the quiz player do. The
// house advertisement's image is in the ad image cache when the configuration names
// "house.png"; any other image is fetched, from the port that refuses.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Classes/MindlarkAppDelegate.h"
#include "KestrinAdLibrary/AdUtilities.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "fuzz/support/fuzz_app.h"
#include "platform/store/environment.h"
#include "platform/ui/window.h"
#include "tests/ads/ads_support.h"

namespace {

using fuzzsupport::FuzzApp;

constexpr int kMoments[] = {Advertisements::kMomentStartUp, Advertisements::kMomentMainMenu,
                            Advertisements::kMomentBetweenLevels, Advertisements::kMomentAlways};

void cacheHouseImage() {
  static const base::Bytes image = store::resources().bytes("Dummy_Icon", "png").value_or(base::Bytes());
  store::documents().writeAtomically(AdUtilities::cacheFileName("house.png"), image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzApp& app = FuzzApp::shared();
  app.resetRandom();
  cacheHouseImage();
  MindlarkAppDelegate& shell = app.delegate();
  shell.setAdv(std::make_unique<Advertisements>());
  Advertisements& engine = *shell.adv();
  engine.setDelegate(shell.weak_from_this());
  engine.setFullScreenView(app.window().shared_from_this());
  engine.setView320x50(app.window().shared_from_this());
  AdvertisementsTestAccess(engine).configurationArrived(base::Bytes(data, data + size));
  app.settle();
  for (const int moment : kMoments) {
    engine.showFullScreenAd(moment);
    engine.showAd(moment);
    engine.bringToFront();
    app.settle();
    app.paint();
  }
  engine.hideFullScreenAd();
  engine.hideAd();
  app.settle();
  return 0;
}
