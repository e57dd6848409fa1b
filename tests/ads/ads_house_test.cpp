#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/application.h"
#include "platform/store/environment.h"
#include "platform/ui/button.h"
#include "tests/ads/ads_fullscreen_support.h"

namespace {

using adstest::entry;
using Calls = std::vector<std::string>;

// The tag under which a full-screen advertisement view holds its content.
constexpr int kContentTag = 11;
constexpr const char* kStoreUrl = "https://store.example/app?id=1";

class HouseAdTest : public adstest::EngineTest {
 protected:
  HouseAdTest() {
    store::Application::shared().setUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  ~HouseAdTest() override { store::Application::shared().setUrlOpener({}); }

  void prepare(const std::vector<int>& moments = {Advertisements::kMomentMainMenu}) {
    serveTestPicture("/house.png");
    access.makeReady({entry("KestrinFS", 100)}, moments);
    access.prepareHouseAd(kStoreUrl, server.url("/house.png"));
  }
  std::size_t imageRequests() const { return server.receivedFor("/house.png").size(); }
  int subviewsTagged(int tag) const {
    int count = 0;
    for (const auto& view : access.houseView()->subviews()) count += view->tag() == tag ? 1 : 0;
    return count;
  }

  std::vector<std::string> opened;
};

TEST_F(HouseAdTest, PreparingMakesTheViewWithItsContinueButtonAndFetchesTheImage) {
  prepare();
  settle();

  ASSERT_NE(access.houseView(), nullptr);
  EXPECT_EQ(access.houseView()->frame(), (base::Rect{0, 0, 320, 480}));
  ASSERT_EQ(access.houseView()->subviews().size(), 1u);
  const auto* button = dynamic_cast<const ui::Button*>(access.houseView()->subviews().front().get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->frame(), (base::Rect{110, 385, 100, 30}));
  EXPECT_EQ(button->title(ui::ControlState::normal), "Continue");
  EXPECT_EQ(imageRequests(), 1u);
  // The image became available with the configuration ready.
  EXPECT_EQ(delegate->calls, Calls{"firstAdLoaded yes"});
}

TEST_F(HouseAdTest, PreparingAgainMakesNoNewViewAndFetchesNothing) {
  prepare();
  settle();
  const ui::View* first = access.houseView();

  access.prepareHouseAd(kStoreUrl, server.url("/house.png"));
  settle();

  EXPECT_EQ(access.houseView(), first);
  EXPECT_EQ(imageRequests(), 1u);
}

TEST_F(HouseAdTest, AnAttemptBeforeTheImageIsCachedFailsAndALaterOneSucceeds) {
  server.hold("/house.png");
  prepare();

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  EXPECT_FALSE(isOnScreen(access.houseView()));

  server.release("/house.png");
  settle();
  delegate->calls.clear();
  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_EQ(delegate->calls, Calls{"AdViewOpen yes"});
  EXPECT_TRUE(isOnScreen(access.houseView()));
  EXPECT_EQ(imageRequests(), 1u);
}

TEST_F(HouseAdTest, OfflineTheAttemptFailsWithoutConsultingTheCache) {
  // Nothing is served: a download, were one started, would be recorded.
  access.makeReady({entry("KestrinFS", 100)}, {Advertisements::kMomentMainMenu});
  access.prepareHouseAd(kStoreUrl, server.url("/missing.png"));
  settle();
  server.clearReceived();
  environment.setNetwork(net::NetworkMode::off);
  delegate->calls.clear();

  access.getHouseAd();
  settle();

  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  EXPECT_TRUE(server.received().empty());
}

TEST_F(HouseAdTest, TwoSuccessesLeaveOneImageButton) {
  prepare();
  settle();

  adv.showFullScreenAd(Advertisements::kMomentMainMenu);
  tap({160, 400});
  adv.showFullScreenAd(Advertisements::kMomentMainMenu);

  EXPECT_TRUE(isOnScreen(access.houseView()));
  EXPECT_EQ(access.houseView()->subviews().size(), 2u);
  EXPECT_EQ(subviewsTagged(kContentTag), 1);
  const ui::View* image = access.houseView()->viewWithTag(kContentTag);
  EXPECT_EQ(image->frame(), (base::Rect{10, 115, 300, 250}));
}

TEST_F(HouseAdTest, ATapOnTheImageOpensTheStoreAddressAndKeepsTheAdvertisement) {
  prepare();
  settle();
  adv.showFullScreenAd(Advertisements::kMomentMainMenu);
  delegate->calls.clear();

  tap({160, 240});

  EXPECT_EQ(opened, std::vector<std::string>{kStoreUrl});
  EXPECT_TRUE(isOnScreen(access.houseView()));
  EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(HouseAdTest, AStoreAddressOfAnotherSchemeIsNotOpened) {
  serveTestPicture("/house.png");
  access.makeReady({entry("KestrinFS", 100)}, {Advertisements::kMomentMainMenu});
  access.prepareHouseAd("file:///etc/passwd", server.url("/house.png"));
  settle();
  adv.showFullScreenAd(Advertisements::kMomentMainMenu);

  tap({160, 240});

  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(isOnScreen(access.houseView()));
}

TEST_F(HouseAdTest, ContinueWhileTheAlwaysFlagIsSetLeavesTheAdvertisement) {
  prepare({Advertisements::kMomentAlways});
  settle();
  adv.showFullScreenAd(Advertisements::kMomentStartUp);

  tap({160, 400});

  EXPECT_TRUE(isOnScreen(access.houseView()));
}

// The whole road: the configuration names the house advertisement, its image is fetched,
// and the application hears of the first full-screen advertisement once both are there.
class HouseAdConfigurationTest : public HouseAdTest {
 protected:
  void serveConfiguration() {
    const plist::Value houseEntry = plist::Dictionary{
        {"network", "KestrinFS"}, {"key0", kStoreUrl}, {"key1", server.url("/house.png")}, {"percent", 100}};
    adstest::serveAdConfiguration(
        server, {{"fullscreen_show_in_mainmenu", 1}, {"fullscreen", plist::Array{houseEntry}}});
    serveTestPicture("/house.png");
  }
};

TEST_F(HouseAdConfigurationTest, TheFirstAdvertisementIsReportedWhenItsImageHasArrived) {
  serveConfiguration();

  adv.initAdSystem("1003", delegate);
  settle();

  EXPECT_EQ(delegate->calls, (Calls{"AdSystemInitialized", "firstAdLoaded yes"}));
  EXPECT_EQ(imageRequests(), 1u);
  delegate->calls.clear();
  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_EQ(delegate->calls, Calls{"AdViewOpen yes"});
  EXPECT_TRUE(isOnScreen(access.houseView()));
}

TEST_F(HouseAdConfigurationTest, ACachedImageIsReportedAtTheConfigurationsAcceptance) {
  serveConfiguration();
  ASSERT_TRUE(store::documents().writeAtomically("ads-house.png", adstest::testPicture().encodePng()));

  adv.initAdSystem("1003", delegate);
  settle();

  EXPECT_EQ(delegate->calls, (Calls{"AdSystemInitialized", "firstAdLoaded yes"}));
  EXPECT_EQ(imageRequests(), 0u);
}

}  // namespace
