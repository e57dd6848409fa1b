#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ads/ads_fullscreen_support.h"

namespace {

using adstest::entry;
using Calls = std::vector<std::string>;

// The house advertisement as the only full-screen network, its image served and cached,
// enabled at the given moments.
class FullScreenFlowTest : public adstest::EngineTest {
 protected:
  void readyWithCachedHouseAd(std::vector<int> moments) {
    serveTestPicture("/house.png");
    access.makeReady({entry("KestrinFS", 100)}, std::move(moments));
    access.prepareHouseAd("http://store.example/app", server.url("/house.png"));
    settle();
    delegate->calls.clear();
  }
};

TEST_F(FullScreenFlowTest, AShowIsRefusedInEachOfItsCases) {
  struct Refusal {
    const char* name;
    std::function<void(FullScreenFlowTest&)> arrange;
  };
  const std::vector<Refusal> refusals{
      {"network down", [](FullScreenFlowTest& test) { test.environment.setNetwork(net::NetworkMode::off); }},
      {"landing page open", [](FullScreenFlowTest& test) { test.access.setBrowserMode(true); }},
      {"moment not enabled", [](FullScreenFlowTest& test) { test.access.makeReady({}, {}); }},
      {"request under way",
       [](FullScreenFlowTest& test) {
         test.access.makeReady({entry("Unstarted", 100)}, {Advertisements::kMomentBetweenLevels});
         test.adv.showFullScreenAd(Advertisements::kMomentBetweenLevels);
       }},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    readyWithCachedHouseAd({Advertisements::kMomentBetweenLevels});
    refusal.arrange(*this);
    delegate->calls.clear();

    EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentBetweenLevels), 0);

    EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
    EXPECT_FALSE(isOnScreen(access.houseView()));
    environment.setNetwork(net::NetworkMode::on);
    access.setBrowserMode(false);
  }
}

TEST_F(FullScreenFlowTest, TheHouseAdvertisementIsPlacedBeforeTheShowReturns) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_EQ(delegate->calls, Calls{"AdViewOpen yes"});
  EXPECT_TRUE(isOnScreen(access.houseView()));
  EXPECT_EQ(window().subviews().back().get(), access.houseView());
  EXPECT_TRUE(access.visible());
  EXPECT_FALSE(access.busy());
  const testsupport::Screen screen = render();
  EXPECT_TRUE(testsupport::pixelNear(screen.at(5, 5), base::Color::black()));
  EXPECT_TRUE(testsupport::pixelNear(screen.at(80, 240), {1, 0, 0, 1}));
  EXPECT_TRUE(testsupport::pixelNear(screen.at(240, 240), {0, 0, 1, 1}));
  EXPECT_TRUE(screen.hasInk({110, 385, 100, 30}, base::Color::black()));
}

TEST_F(FullScreenFlowTest, OnlyTheEnabledMomentShows) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentStartUp), 0);
  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentBetweenLevels), 0);
  EXPECT_EQ(adv.showFullScreenAd(7), 0);
  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_TRUE(access.visible());
}

TEST_F(FullScreenFlowTest, ShowingOverAVisibleAdvertisementIsRefusedAndKeepsIt) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv.showFullScreenAd(Advertisements::kMomentMainMenu);
  delegate->calls.clear();

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 0);

  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  EXPECT_TRUE(isOnScreen(access.houseView()));
}

TEST_F(FullScreenFlowTest, TheAlwaysFlagShowsAtEveryMomentAndIgnoresHides) {
  readyWithCachedHouseAd({Advertisements::kMomentAlways});
  for (int moment : {Advertisements::kMomentStartUp, Advertisements::kMomentMainMenu}) {
    draw(0);  // picks nothing: the showing ends at once
    EXPECT_EQ(adv.showFullScreenAd(moment), 2);
  }
  draw(1);
  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentBetweenLevels), 2);

  adv.hideFullScreenAd();
  tap({160, 400});  // "Continue"

  EXPECT_TRUE(isOnScreen(access.houseView()));
  EXPECT_TRUE(access.visible());
}

TEST_F(FullScreenFlowTest, ADrawOfZeroFailsBeforeTheShowReturns) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  draw(0);

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  EXPECT_FALSE(access.busy());
  EXPECT_FALSE(isOnScreen(access.houseView()));
}

TEST_F(FullScreenFlowTest, WithoutAHostViewNothingIsPlaced) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv.setFullScreenView({});

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_EQ(access.houseView()->superview(), nullptr);
  EXPECT_FALSE(access.visible());
  EXPECT_FALSE(access.busy());
}

TEST_F(FullScreenFlowTest, ConfigurationNotReadyAnswersOne) {
  for (int state : {0, 1}) {
    SCOPED_TRACE(state);
    access.makeReady({}, {Advertisements::kMomentMainMenu});
    access.setConfigurationState(state);
    delegate->calls.clear();

    EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 1);
    EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  }
}

TEST_F(FullScreenFlowTest, AHideDuringARequestKeepsItsAdvertisementOff) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  access.makeReady({entry("Unstarted", 100)}, {Advertisements::kMomentMainMenu});
  adv.showFullScreenAd(Advertisements::kMomentMainMenu);

  adv.hideFullScreenAd();
  EXPECT_TRUE(access.hidePending());
  access.getHouseAd();  // the advertisement arrives

  EXPECT_FALSE(isOnScreen(access.houseView()));
  EXPECT_FALSE(access.busy());
  EXPECT_FALSE(access.hidePending());
  EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(FullScreenFlowTest, AHideFollowedByAShowDuringARequestLetsItsAdvertisementIn) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  access.makeReady({entry("Unstarted", 100)}, {Advertisements::kMomentMainMenu});
  adv.showFullScreenAd(Advertisements::kMomentMainMenu);

  adv.hideFullScreenAd();
  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 0);
  access.getHouseAd();

  EXPECT_TRUE(isOnScreen(access.houseView()));
  EXPECT_TRUE(access.visible());
}

TEST_F(FullScreenFlowTest, ContinueClosesTheAdvertisement) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv.showFullScreenAd(Advertisements::kMomentMainMenu);
  delegate->calls.clear();

  tap({160, 400});

  EXPECT_EQ(delegate->calls, Calls{"AdViewClose yes"});
  EXPECT_FALSE(isOnScreen(access.houseView()));
  EXPECT_FALSE(access.visible());
  // A hide with nothing on screen has no effect.
  adv.hideFullScreenAd();
  EXPECT_EQ(delegate->calls, Calls{"AdViewClose yes"});
}

TEST_F(FullScreenFlowTest, HidesDoNothingWhileALandingPageIsOpen) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv.showFullScreenAd(Advertisements::kMomentMainMenu);
  access.setBrowserMode(true);

  adv.hideFullScreenAd();

  EXPECT_TRUE(isOnScreen(access.houseView()));
}

TEST_F(FullScreenFlowTest, TheFirstAdvertisementIsReportedOnceWhenReadyAndAvailable) {
  struct Step {
    int state;
    bool initial;
    Calls heard;
  };
  struct Sequence {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Sequence> sequences{
      {"available while fetching, then accepted", {{1, false, {}}, {2, true, {"firstAdLoaded yes"}}, {2, false, {}}}},
      {"accepted before any advertisement", {{2, true, {}}, {2, true, {}}, {2, false, {"firstAdLoaded yes"}}}},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    Advertisements engine;
    engine.setDelegate(delegate);
    AdvertisementsTestAccess engineAccess(engine);
    for (const Step& step : sequence.steps) {
      delegate->calls.clear();
      engineAccess.setConfigurationState(step.state);
      engineAccess.fullScreenAdLoaded(step.initial);
      EXPECT_EQ(delegate->calls, step.heard);
    }
  }
}

TEST_F(FullScreenFlowTest, ARefusedConfigurationClearsTheRequestSilently) {
  access.makeReady({entry("Unstarted", 100)}, {Advertisements::kMomentMainMenu});
  adv.showFullScreenAd(Advertisements::kMomentMainMenu);
  adv.hideFullScreenAd();

  access.refuseConfiguration();

  EXPECT_FALSE(access.busy());
  EXPECT_FALSE(access.hidePending());
  EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(FullScreenFlowTest, WithoutADelegateEverythingWorksSilently) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv.setDelegate({});

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_TRUE(isOnScreen(access.houseView()));
  tap({160, 400});
  EXPECT_FALSE(isOnScreen(access.houseView()));
}

}  // namespace
