#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "platform/plist/property_list.h"
#include "platform/store/application.h"
#include "tests/app/menu_fixture.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/fixed_chance_draw.h"

namespace {

using testsupport::Pixel;

constexpr const char* kStoreUrl = "https://store.example/app?id=1";
constexpr const char* kAdAddressPath = "/stackwell/adserver.php";
const Pixel kBlack{0, 0, 0, 255};
const Pixel kRed{200, 0, 0, 255};

// The application with its own loopback server as the ad server, which serves a
// configuration whose only full-screen network is the house advertisement, enabled at
// start-up: the one advertisement this build can show, end to end through the shell.
class ShellHouseAdTest : public shelltest::ShellTest {
 protected:
  ShellHouseAdTest() : ShellTest(shelltest::resourcesDir(), std::nullopt, true) {
    server_.serve(kAdAddressPath, plist::toXml(plist::Dictionary{{"url", server_.url("/ads/config")}}));
    const plist::Dictionary house{
        {"network", "KestrinFS"}, {"key0", kStoreUrl}, {"key1", server_.url("/ads/house.png")}, {"percent", 100}};
    server_.serve("/ads/config", plist::toXml(plist::Dictionary{{"end_data", 1},
                                                                 {"fullscreen_show_in_startup", 1},
                                                                 {"fullscreen", plist::Array{house}}}));
    server_.serve("/ads/house.png", {200, menutest::iconPng(200, 0, 0), "image/png"});
    store::Application::shared().setUrlOpener([this](const std::string& url) {
      opened_.push_back(url);
      return true;
    });
    environment_.setNetwork(net::NetworkMode::on);
  }
  ~ShellHouseAdTest() override { store::Application::shared().setUrlOpener({}); }

  // The catalogue that the first-run copy brings in takes down a full-screen advertisement
  // already on screen, so the ad configuration is held until the catalogue screen is there.
  // The content server has no newer catalogue: its alert lies over everything until
  // "Cancel" shows the bundled one.
  void launchPastTheCatalogueAlert() {
    server_.hold(kAdAddressPath);
    launch();
    ASSERT_TRUE(loop().runUntil([this] { return app_->viewMenu() != nullptr; }));
    server_.release(kAdAddressPath);
    ASSERT_TRUE(settle());
    ASSERT_NE(frontAlert(), nullptr);
    tapAlertButton(1);
    ASSERT_TRUE(settle());
    ASSERT_EQ(frontAlert(), nullptr);
  }

  // Its black frame covers the screen, its image the middle.
  bool houseAdInFront() {
    const testsupport::Screen screen = render();
    return screen.at(5, 300) == kBlack && screen.at(160, 240) == kRed;
  }

  std::vector<std::string> opened_;
  testsupport::FixedChanceDraw draw_{50};
};

TEST_F(ShellHouseAdTest, ShowsOverTheCatalogueAtStartUpOpensTheStoreAndContinueTakesItAway) {
  ASSERT_NO_FATAL_FAILURE(launchPastTheCatalogueAlert());
  ASSERT_NE(app_->viewMenu()->getTableView(), nullptr);
  testsupport::Screen screen = render();
  EXPECT_EQ(screen.at(5, 300), kBlack) << "the advertisement covers the catalogue";
  EXPECT_EQ(screen.at(160, 240), kRed) << "its image, scaled into the content frame";
  EXPECT_TRUE(log_.contains("First FS Ad Loaded"));
  EXPECT_TRUE(log_.contains("AdWillOpen"));

  tap({160, 240});
  EXPECT_EQ(opened_, std::vector<std::string>{kStoreUrl});

  tap({160, 400});
  ASSERT_TRUE(settle());
  EXPECT_TRUE(log_.contains("AdWillClose"));
  screen = render();
  EXPECT_NE(screen.at(5, 300), kBlack);
  EXPECT_NE(screen.at(160, 240), kRed);
  EXPECT_TRUE(app_->viewMenu()->getTableView()->isUserInteractionEnabled());
}

TEST_F(ShellHouseAdTest, AFirstFullScreenReportClosesTheAdvertisementOnScreenAndShowsTheStartUpOne) {
  ASSERT_NO_FATAL_FAILURE(launchPastTheCatalogueAlert());
  ASSERT_TRUE(houseAdInFront());
  log_.clear();
  app_->firstAdLoaded(true);
  ASSERT_TRUE(settle());
  std::vector<std::string> calls = log_.lines();
  std::erase_if(calls, [](const std::string& line) {
    return line != "AdWillClose" && line != "AdWillOpen" && line != "Failed";
  });
  // Without the close the engine would refuse to show another over it.
  EXPECT_EQ(calls, (std::vector<std::string>{"AdWillClose", "AdWillOpen"}));
  EXPECT_TRUE(houseAdInFront());
}

}  // namespace
