/*
 * Drives full-screen advertisements from the show to the close and reads each result in three
 * places: the number showFullScreenAd returns, the texts the delegate records, and whether the
 * house view is on screen. In these tests 0 means the show was refused, 1 that the configuration
 * is not ready, and 2 that a request was started, even if it has already failed. The request picks
 * a network by a weighted draw and can walk on to the house advertisement. Many tests clear the
 * recorded calls after arranging, so that exact lists can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ads/ads_support.h"

namespace {

using adstest::Calls;
using adstest::kFullScreen;
using adstest::weighted;

// The house advertisement as the only full-screen network, its image served and cached,
// enabled at the given moments.
class FullScreenFlowTest : public adstest::AdsTest {
 public:
  // Settling lets the image download finish, so a later show finds the picture in the cache and
  // can place it at once. The finished download makes a firstAdLoaded call, which is cleared to
  // keep it out of the lists compared later.
  void readyWithCachedHouseAd(std::vector<int> moments) {
    readyWithHouseAd(std::move(moments), "http://store.example/app");
    settle();
    delegate->calls.clear();
  }
};

struct Refusal {
  const char* name;
  void (*arrange)(FullScreenFlowTest&);
};

class FullScreenRefusalTest : public FullScreenFlowTest, public testing::WithParamInterface<Refusal> {};

TEST_P(FullScreenRefusalTest, ReportsTheFullScreenKindAndPlacesNothing) {
  readyWithCachedHouseAd({Advertisements::kMomentBetweenLevels});
  // An arrangement may start a show of its own, so the record is cleared after it. What remains is
  // the answer to the one show below.
  GetParam().arrange(*this);
  delegate->calls.clear();

  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentBetweenLevels), 0);

  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  EXPECT_FALSE(isOnScreen(access().houseView()));
}

INSTANTIATE_TEST_SUITE_P(
    FullScreen, FullScreenRefusalTest,
    testing::Values(
        Refusal{"NetworkDown", [](FullScreenFlowTest& test) { test.environment.setNetwork(net::NetworkMode::off); }},
        Refusal{"LandingPageOpen", [](FullScreenFlowTest& test) { test.access().setBrowserMode(true); }},
        Refusal{"MomentNotEnabled", [](FullScreenFlowTest& test) { test.access().makeReady({}, {}); }},
        Refusal{"RequestUnderWay",
                [](FullScreenFlowTest& test) {
                  // The single entry takes the pick and its network gives no answer here, so the
                  // first show leaves a request open and the show under test meets it.
                  test.access().makeReady({weighted("Unstarted", 100)}, {Advertisements::kMomentBetweenLevels});
                  test.adv->showFullScreenAd(Advertisements::kMomentBetweenLevels);
                }}),
    testsupport::CaseName());

TEST_F(FullScreenFlowTest, TheHouseAdvertisementIsPlacedBeforeTheShowReturns) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});

  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_EQ(delegate->calls, Calls{"AdViewOpen yes"});
  EXPECT_TRUE(isOnScreen(access().houseView()));
  EXPECT_EQ(window().subviews().back().get(), access().houseView());
  EXPECT_TRUE(access().visible(kFullScreen));
  EXPECT_FALSE(access().busy(kFullScreen));
  const testsupport::Screen screen = render();
  // The image covers x from 10 to 310 and y from 115 to 365. The point (5, 5) lies outside it and
  // shows the view's own black, while x = 80 and x = 240 lie on either side of the middle at 160.
  EXPECT_TRUE(testsupport::pixelNear(screen.at(5, 5), base::Color::black()));
  EXPECT_TRUE(testsupport::pixelNear(screen.at(80, 240), adstest::kRed));
  EXPECT_TRUE(testsupport::pixelNear(screen.at(240, 240), adstest::kBlue));
  EXPECT_TRUE(screen.hasInk({110, 385, 100, 30}, base::Color::black()));
}

TEST_F(FullScreenFlowTest, OnlyTheEnabledMomentShows) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});

  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentStartUp), 0);
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentBetweenLevels), 0);
  EXPECT_EQ(adv->showFullScreenAd(7), 0);
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_EQ(delegate->calls,
            (Calls{"AllNetworksFailed 0", "AllNetworksFailed 0", "AllNetworksFailed 0", "AdViewOpen yes"}));
}

TEST_F(FullScreenFlowTest, ShowingOverAVisibleAdvertisementIsRefusedAndKeepsIt) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);
  delegate->calls.clear();

  // The failure report concerns the new show only, so it must not be read as a sign that the
  // screen is free.
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 0);

  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  EXPECT_TRUE(isOnScreen(access().houseView()));
}

TEST_F(FullScreenFlowTest, TheAlwaysFlagShowsAtEveryMomentAndIgnoresHides) {
  readyWithCachedHouseAd({Advertisements::kMomentAlways});
  // A placed advertisement would make the next show return 0, and the always flag would keep it
  // from being closed. Draws of 0 let one engine answer several moments in turn.
  for (int moment : {Advertisements::kMomentStartUp, Advertisements::kMomentMainMenu}) {
    draw(0);  // picks nothing: the showing ends at once
    EXPECT_EQ(adv->showFullScreenAd(moment), 2);
  }
  draw(1);
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentBetweenLevels), 2);

  adv->hideFullScreenAd();
  tap({160, 400});  // "Continue"

  EXPECT_TRUE(isOnScreen(access().houseView()));
  EXPECT_TRUE(access().visible(kFullScreen));
}

TEST_F(FullScreenFlowTest, ADrawOfZeroFailsBeforeTheShowReturns) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  draw(0);

  // The 2 says that a request began, not that an advertisement is up. A draw of 0 picks no entry,
  // and the request is over before the call returns.
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  EXPECT_FALSE(access().busy(kFullScreen));
  EXPECT_FALSE(isOnScreen(access().houseView()));
}

TEST_F(FullScreenFlowTest, WithoutAHostViewNothingIsPlaced) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv->setFullScreenView({});

  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  // Neither an opening nor a failure is reported, and the 2 above is the same as for a placed
  // advertisement. Only the missing superview and the engine's state show the difference.
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_EQ(access().houseView()->superview(), nullptr);
  EXPECT_FALSE(access().visible(kFullScreen));
  EXPECT_FALSE(access().busy(kFullScreen));
}

TEST_F(FullScreenFlowTest, ConfigurationNotReadyAnswersOneAndOnlyNoConfigurationFetchesAgain) {
  refetchAfterARefusalWith("fullscreen_show_in_mainmenu",
                           [this] { EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 1); });

  // These two shows find the repeated fetch still under way. They also answer 1 and report a
  // failure, but start no fetch of their own.
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 1);
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 1);

  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0", "AllNetworksFailed 0", "AllNetworksFailed 0"}));
  server.release(adstest::kAddressPath);
  ASSERT_TRUE(settle());
  EXPECT_EQ(requestsFor(adstest::kAddressPath), 2u);
}

// Each showing walks from the top of the list again: here the pick's network fails and the
// walk goes on to the house advertisement, at the first showing and at the second.
TEST_F(FullScreenFlowTest, EveryShowingWalksTheListFromItsTop) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  access().makeReady({weighted("KestrinFS", 50), weighted("GreyStripe", 50)}, {Advertisements::kMomentMainMenu});
  // Weights are counted up along the list: KestrinFS covers draws 1 to 50 and GreyStripe 51 to
  // 100, so 51 is the lowest draw that picks GreyStripe.
  draw(51);

  for (int showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE(showing);
    delegate->calls.clear();
    EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);
    EXPECT_EQ(delegate->calls, Calls{"AdViewOpen yes"});
    EXPECT_TRUE(isOnScreen(access().houseView()));
    // Without this close the second showing would be refused for the advertisement still on
    // screen.
    tap({160, 400});  // "Continue"
  }
}

// The delegate hears that no network is left while the request is still under way, so that
// a show from inside its answer is refused rather than started over the ending one.
TEST_F(FullScreenFlowTest, NoNetworkLeftIsReportedBeforeTheRequestEnds) {
  std::vector<bool> busyWhenReported;
  // The hook reads the busy state from inside the delegate's call, since after the show the
  // request is already over. It refers to the local vector, so it may run only while this test
  // does.
  delegate->whenAllFailed = [this, &busyWhenReported] { busyWhenReported.push_back(access().busy(kFullScreen)); };
  access().makeReady({weighted("GreyStripe", 100)}, {Advertisements::kMomentMainMenu});

  draw(0);  // the pick finds no entry
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);
  draw(1);  // the pick's entry fails and the walk finds none after it
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);

  EXPECT_EQ(busyWhenReported, (std::vector<bool>{true, true}));
  EXPECT_FALSE(access().busy(kFullScreen));
}

// A failed fetch clears every event flag, so no later showing, at any moment, fetches again.
struct FailedFetch {
  const char* name;
  void (*fail)(FullScreenFlowTest&);
};

class FullScreenAfterAFailedFetchTest : public FullScreenFlowTest, public testing::WithParamInterface<FailedFetch> {};

TEST_P(FullScreenAfterAFailedFetchTest, NoShowingFetchesAgain) {
  GetParam().fail(*this);
  // In state 0 a show at an enabled moment would start a fetch, so a silent server afterwards
  // points to the cleared flags.
  ASSERT_EQ(access().state(), 0);
  ASSERT_TRUE(settle());
  delegate->calls.clear();
  server.clearReceived();

  // The loop needs the moment constants to be consecutive, from start-up to always. That makes
  // four shows, matched by the four reports expected below.
  for (int moment = Advertisements::kMomentStartUp; moment <= Advertisements::kMomentAlways; ++moment) {
    EXPECT_EQ(adv->showFullScreenAd(moment), 0) << moment;
  }
  ASSERT_TRUE(settle());

  EXPECT_EQ(delegate->calls, Calls(4, "AllNetworksFailed 0"));
  EXPECT_TRUE(server.received().empty());
}

INSTANTIATE_TEST_SUITE_P(
    FullScreen, FullScreenAfterAFailedFetchTest,
    testing::Values(FailedFetch{"OfflineAtLaunch",
                                [](FullScreenFlowTest& test) {
                                  test.environment.setNetwork(net::NetworkMode::off);
                                  test.adv->initAdSystem("1003", test.delegate);
                                  // The network comes back so that the later shows are not refused
                                  // for being offline and a fetch could reach the server.
                                  test.environment.setNetwork(net::NetworkMode::on);
                                }},
                    // A refused configuration kept its always flag, and the fetch that a
                    // showing started with it broke off before any reply.
                    FailedFetch{"AfterARefusalThatShowedAlways",
                                [](FullScreenFlowTest& test) {
                                  test.start({{"end_data", 1}, {"status", false}, {"fullscreen_show_always", 1}});
                                  test.server.serve(adstest::kAddressPath,
                                                    {200, "<plist>cut</plist>", "text/xml", true});
                                  // The flag kept from the refused configuration still enables
                                  // this moment, so the answer is 1 and not 0.
                                  EXPECT_EQ(test.adv->showFullScreenAd(Advertisements::kMomentStartUp), 1);
                                  ASSERT_TRUE(test.settle());
                                  EXPECT_EQ(test.requestsFor(adstest::kAddressPath), 2u);
                                  // The refusal of the showing, then the failed fetch.
                                  EXPECT_EQ(test.delegate->calls, Calls(2, "AllNetworksFailed 0"));
                                }}),
    testsupport::CaseName());

TEST_F(FullScreenFlowTest, AHideDuringARequestKeepsItsAdvertisementOff) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  access().makeReady({weighted("Unstarted", 100)}, {Advertisements::kMomentMainMenu});
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);

  adv->hideFullScreenAd();
  EXPECT_TRUE(access().hidePending());
  access().getHouseAd();  // the advertisement arrives

  // The arrival uses up the pending hide and ends the request, so neither is carried over to the
  // next show.
  EXPECT_FALSE(isOnScreen(access().houseView()));
  EXPECT_FALSE(access().busy(kFullScreen));
  EXPECT_FALSE(access().hidePending());
  EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(FullScreenFlowTest, AHideFollowedByAShowDuringARequestLetsItsAdvertisementIn) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  access().makeReady({weighted("Unstarted", 100)}, {Advertisements::kMomentMainMenu});
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);

  adv->hideFullScreenAd();
  // The show is refused because a request is running, yet it takes back the pending hide. The
  // return value alone does not reveal that effect.
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 0);
  access().getHouseAd();

  EXPECT_TRUE(isOnScreen(access().houseView()));
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0", "AdViewOpen yes"}));
}

TEST_F(FullScreenFlowTest, ContinueClosesTheAdvertisement) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);
  delegate->calls.clear();

  // The Continue button spans x from 110 to 210 and y from 385 to 415, so this is its centre.
  tap({160, 400});

  EXPECT_EQ(delegate->calls, Calls{"AdViewClose yes"});
  EXPECT_FALSE(isOnScreen(access().houseView()));
  EXPECT_FALSE(access().visible(kFullScreen));
  // A hide with nothing on screen has no effect.
  adv->hideFullScreenAd();
  EXPECT_EQ(delegate->calls, Calls{"AdViewClose yes"});
}

TEST_F(FullScreenFlowTest, AGreyStripeDisplayOpeningEndsTheRequestAndFreezesShowsAndHides) {
  access().makeReady({weighted("Unstarted", 100)}, {Advertisements::kMomentMainMenu});
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);
  adv->hideFullScreenAd();
  // Without these two checks the later ones could pass on states that had not been set.
  ASSERT_TRUE(access().busy(kFullScreen));
  ASSERT_TRUE(access().hidePending());

  access().greystripeDisplayWillOpen();

  EXPECT_TRUE(access().browserMode());
  EXPECT_FALSE(access().busy(kFullScreen));
  EXPECT_FALSE(access().hidePending());
  // The display is the client's own: nothing is placed, and it counts as the first
  // full-screen advertisement.
  EXPECT_TRUE(window().subviews().empty());
  EXPECT_EQ(delegate->calls, Calls{"firstAdLoaded yes"});
  // Browser mode is what refuses this show, since the request is already over.
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 0);
}

TEST_F(FullScreenFlowTest, AGreyStripeDisplayClosingClosesTheAdvertisementOnScreen) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);
  access().greystripeDisplayWillOpen();
  // Ignored because the display has switched browser mode on, so the house advertisement is still
  // up when the display closes.
  adv->hideFullScreenAd();
  ASSERT_TRUE(isOnScreen(access().houseView()));
  delegate->calls.clear();

  access().greystripeDisplayWillClose();

  EXPECT_FALSE(access().browserMode());
  EXPECT_EQ(delegate->calls, Calls{"AdViewClose yes"});
  EXPECT_FALSE(isOnScreen(access().houseView()));
}

TEST_F(FullScreenFlowTest, HidesDoNothingWhileALandingPageIsOpen) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);
  access().setBrowserMode(true);

  adv->hideFullScreenAd();

  EXPECT_TRUE(isOnScreen(access().houseView()));
}

// The configuration's state at each report of an available advertisement, and what the
// delegate hears of it.
struct Step {
  int state;
  // False reports an advertisement that has become available, which is remembered; true only asks
  // whether one was remembered earlier.
  bool initial;
  Calls heard;
};

struct FirstAdSequence {
  const char* name;
  std::vector<Step> steps;
};

class FirstFullScreenAdTest : public FullScreenFlowTest, public testing::WithParamInterface<FirstAdSequence> {};

TEST_P(FirstFullScreenAdTest, IsReportedOnceWhenReadyAndAvailable) {
  for (const Step& step : GetParam().steps) {
    delegate->calls.clear();
    access().setConfigurationState(step.state);
    access().fullScreenAdLoaded(step.initial);
    EXPECT_EQ(delegate->calls, step.heard);
  }
}

// In the first sequence the advertisement arrives in state 1, which is silent but remembered; the
// check in state 2 reports it, and a further arrival adds nothing. In the second, two checks find
// nothing to report and the arrival after them does.
INSTANTIATE_TEST_SUITE_P(
    Sequences, FirstFullScreenAdTest,
    testing::Values(FirstAdSequence{"availableWhileFetchingThenAccepted",
                                    {{1, false, {}}, {2, true, {"firstAdLoaded yes"}}, {2, false, {}}}},
                    FirstAdSequence{"acceptedBeforeAnyAdvertisement",
                                    {{2, true, {}}, {2, true, {}}, {2, false, {"firstAdLoaded yes"}}}}),
    testsupport::CaseName());

TEST_F(FullScreenFlowTest, ARefusedConfigurationClearsTheRequestSilently) {
  access().makeReady({weighted("Unstarted", 100)}, {Advertisements::kMomentMainMenu});
  adv->showFullScreenAd(Advertisements::kMomentMainMenu);
  adv->hideFullScreenAd();

  // Unlike a refused show, this drops the running request and the pending hide without a failure
  // report.
  access().refuseConfiguration();

  EXPECT_FALSE(access().busy(kFullScreen));
  EXPECT_FALSE(access().hidePending());
  EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(FullScreenFlowTest, WithoutADelegateEverythingWorksSilently) {
  readyWithCachedHouseAd({Advertisements::kMomentMainMenu});
  adv->setDelegate({});

  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_TRUE(isOnScreen(access().houseView()));
  tap({160, 400});
  EXPECT_FALSE(isOnScreen(access().houseView()));
}

}  // namespace
