/*
 * Follows the house advertisement from its preparation to the tap that opens the store. Preparing
 * makes a view with a Continue button and starts the image download; a show adds the image to that
 * view only if it is already cached, which is why most tests call settle() before showing. Taps on
 * the image reach the shared application's URL opener, which the fixture replaces to record
 * addresses. The later tests enter through a served configuration, so that its acceptance and the
 * image's arrival are tested together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/application.h"
#include "platform/store/environment.h"
#include "platform/ui/button.h"
#include "tests/ads/ads_support.h"

namespace {

using adstest::Calls;
using adstest::weighted;

// The tag under which a full-screen advertisement view holds its content.
constexpr int kContentTag = 11;
constexpr const char* kStoreUrl = "https://store.example/app?id=1";

class HouseAdTest : public adstest::AdsTest {
 protected:
  // The application object is shared beyond this fixture and the lambda holds this, so the
  // destructor must take the opener away again. Otherwise a later opening would write to a
  // destroyed object.
  HouseAdTest() {
    store::Application::shared().setUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  ~HouseAdTest() override { store::Application::shared().setUrlOpener({}); }

  // Does not wait for the image, so a test can look at the engine while the download is still
  // running.
  void prepare(std::vector<int> moments = {Advertisements::kMomentMainMenu}) {
    readyWithHouseAd(std::move(moments), kStoreUrl);
  }
  std::size_t imageRequests() const { return requestsFor("/house.png"); }
  // Counts the matches, since viewWithTag gives back one view and would not reveal a duplicate.
  int subviewsTagged(int tag) const {
    int count = 0;
    for (const auto& view : access().houseView()->subviews()) count += view->tag() == tag ? 1 : 0;
    return count;
  }

  std::vector<std::string> opened;
};

TEST_F(HouseAdTest, PreparingMakesTheViewWithItsContinueButtonAndFetchesTheImage) {
  prepare();
  settle();

  ASSERT_NE(access().houseView(), nullptr);
  EXPECT_EQ(access().houseView()->frame(), (base::Rect{0, 0, 320, 480}));
  // Only the button is there so far; the image view is added by a show.
  ASSERT_EQ(access().houseView()->subviews().size(), 1u);
  const auto* button = dynamic_cast<const ui::Button*>(access().houseView()->subviews().front().get());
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
  const ui::View* first = access().houseView();
  serveTestPicture("/other.png");

  access().prepareHouseAd(kStoreUrl, server.url("/other.png"));
  settle();

  EXPECT_EQ(access().houseView(), first);
  EXPECT_TRUE(server.receivedFor("/other.png").empty());
}

TEST_F(HouseAdTest, AnAttemptBeforeTheImageIsCachedFailsAndALaterOneSucceeds) {
  // Held before prepare(), because preparing starts the download.
  server.hold("/house.png");
  prepare();

  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  EXPECT_FALSE(isOnScreen(access().houseView()));

  server.release("/house.png");
  settle();
  delegate->calls.clear();
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_EQ(delegate->calls, Calls{"AdViewOpen yes"});
  EXPECT_TRUE(isOnScreen(access().houseView()));
  // The failed attempt did not start a second download beside the held one.
  EXPECT_EQ(imageRequests(), 1u);
}

TEST_F(HouseAdTest, OfflineTheAttemptFailsWithoutConsultingTheCache) {
  // Nothing is served: a download, were one started, would be recorded.
  access().makeReady({weighted("KestrinFS", 100)}, {Advertisements::kMomentMainMenu});
  access().prepareHouseAd(kStoreUrl, server.url("/missing.png"));
  settle();
  // Drops the request made by preparing, so that what is recorded from here on comes from the
  // attempt.
  server.clearReceived();
  environment.setNetwork(net::NetworkMode::off);
  delegate->calls.clear();

  // Called directly, because showFullScreenAd refuses while the network is off and would not get
  // this far.
  access().getHouseAd();
  settle();

  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  // A look-up of a missing image starts a download, so an empty record means the cache was not
  // asked.
  EXPECT_TRUE(server.received().empty());
}

TEST_F(HouseAdTest, TwoSuccessesLeaveOneImageButton) {
  prepare();
  settle();

  adv->showFullScreenAd(Advertisements::kMomentMainMenu);
  tap({160, 400});
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);

  EXPECT_TRUE(isOnScreen(access().houseView()));
  // The second show replaces the image of the first: one button and one image, not three views.
  EXPECT_EQ(access().houseView()->subviews().size(), 2u);
  EXPECT_EQ(subviewsTagged(kContentTag), 1);
  const ui::View* image = access().houseView()->viewWithTag(kContentTag);
  ASSERT_NE(image, nullptr);
  // Centred on the 320 by 480 view: (320 - 300) / 2 = 10 and (480 - 250) / 2 = 115.
  EXPECT_EQ(image->frame(), (base::Rect{10, 115, 300, 250}));
}

TEST_F(HouseAdTest, ATapOnTheImageOpensTheStoreAddressAndKeepsTheAdvertisement) {
  prepare();
  settle();
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);
  delegate->calls.clear();

  tap({160, 240});

  EXPECT_EQ(opened, std::vector<std::string>{kStoreUrl});
  EXPECT_TRUE(isOnScreen(access().houseView()));
  EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(HouseAdTest, AStoreAddressOfAnotherSchemeIsNotOpened) {
  // The scheme does not stop the advertisement from being shown; only the tap goes without effect.
  readyWithHouseAd({Advertisements::kMomentMainMenu}, "file:///etc/passwd");
  settle();
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);

  tap({160, 240});

  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(isOnScreen(access().houseView()));
}

TEST_F(HouseAdTest, ContinueWhileTheAlwaysFlagIsSetLeavesTheAdvertisement) {
  prepare({Advertisements::kMomentAlways});
  settle();
  adv->showFullScreenAd(Advertisements::kMomentStartUp);

  tap({160, 400});

  EXPECT_TRUE(isOnScreen(access().houseView()));
}

// The whole road: the configuration names the house advertisement, its image is fetched,
// and the application hears of the first full-screen advertisement once both are there.
class HouseAdConfigurationTest : public HouseAdTest {
 protected:
  void serveHouseConfiguration() {
    // The entry's address is the store page, while key1 carries the image address.
    const plist::Value houseEntry =
        adstest::entry("KestrinFS", kStoreUrl, {{"key1", server.url("/house.png")}, {"percent", 100}});
    serveConfiguration(plist::Dictionary{
        {"end_data", 1}, {"fullscreen_show_in_mainmenu", 1}, {"fullscreen", plist::Array{houseEntry}}});
    serveTestPicture("/house.png");
  }
};

TEST_F(HouseAdConfigurationTest, TheFirstAdvertisementIsReportedWhenItsImageHasArrived) {
  serveHouseConfiguration();

  start();

  EXPECT_EQ(delegate->calls, (Calls{"AdSystemInitialized", "firstAdLoaded yes"}));
  EXPECT_EQ(imageRequests(), 1u);
  delegate->calls.clear();
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_EQ(delegate->calls, Calls{"AdViewOpen yes"});
  EXPECT_TRUE(isOnScreen(access().houseView()));
}

// The first entry makes the view and asks for its image; the later entry's addresses are
// the ones in force, so the first showing finds their image missing and fetches it.
TEST_F(HouseAdConfigurationTest, OfTwoHouseEntriesTheLaterOnesAddressesServe) {
  const auto houseEntry = [this](const std::string& name, int percent) {
    return adstest::entry("KestrinFS", "https://store.example/" + name,
                          {{"key1", server.url("/" + name + ".png")}, {"percent", percent}});
  };
  // The second entry has a weight of 0, so the pick falls on the first. That separates the two
  // questions: which entry is drawn, and whose addresses are used.
  const plist::Array houseEntries{houseEntry("first", 100), houseEntry("second", 0)};
  serveConfiguration(
      plist::Dictionary{{"end_data", 1}, {"fullscreen_show_in_mainmenu", 1}, {"fullscreen", houseEntries}});
  serveTestPicture("/first.png");
  serveTestPicture("/second.png");

  start();
  EXPECT_EQ(requestsFor("/first.png"), 1u);
  EXPECT_EQ(requestsFor("/second.png"), 0u);

  delegate->calls.clear();
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  ASSERT_TRUE(settle());
  EXPECT_EQ(requestsFor("/second.png"), 1u);

  delegate->calls.clear();
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_EQ(delegate->calls, Calls{"AdViewOpen yes"});
  tap({160, 240});
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/second"});
}

TEST_F(HouseAdConfigurationTest, ACachedImageIsReportedAtTheConfigurationsAcceptance) {
  serveHouseConfiguration();
  // Written before start() under the name the cache derives from /house.png, so that preparing
  // finds it. With no download to report the image, the acceptance has to do so.
  ASSERT_TRUE(store::documents().writeAtomically("ads-house.png", adstest::testPicture().encodePng()));

  start();

  EXPECT_EQ(delegate->calls, (Calls{"AdSystemInitialized", "firstAdLoaded yes"}));
  EXPECT_EQ(imageRequests(), 0u);
}

}  // namespace
