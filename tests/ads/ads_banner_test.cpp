/*
 * Exercises the ad engine's banner from first delivery to teardown, with the mediation service and
 * the ad networks played by the test. A test first sets the engine up with start or
 * startWithBannerPlaced, then calls the engine as an application would or makes the mediation view
 * report an event. The outcome is read from the delegate's ordered calls, the recorded fetches,
 * the view tree and rendered pixels. Recorded calls and fetches pile up from set-up on, so a test
 * clears them, or notes a count, before the step it judges.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/store/environment.h"
#include "tests/ads/ads_support.h"

namespace adstest {
namespace {

using testsupport::Pixel;

// Adds nothing to its base; it names the suite and gives BannerRefusalTest the same helpers.
class BannerTest : public AdsClientsTest {};

// Where the banner shows on the 320 by 480 window, and a point just above it.
constexpr float kBannerProbeY = 455;
// The banner covers y 430 to 480, so 455 is its middle and 420 lies 10 above its top edge.
constexpr float kAboveBannerProbeY = 420;

// The banner arrives before the configuration is accepted, yet firstAdLoaded must come after
// AdSystemInitialized. The leading AllNetworksFailed 0 is missing from the next test's list, where
// a full-screen entry is configured.
TEST_F(BannerTest, FirstBannerDeliveredWhileTheConfigurationIsReadIsPlacedAtAcceptance) {
  deliverBannerAtStart();
  start(bannerConfiguration());

  EXPECT_EQ(delegate->calls,
            (Calls{"AllNetworksFailed 0", "AdSystemInitialized", "firstAdLoaded no", "AdViewOpen no"}));
  EXPECT_EQ(roller().applicationKey(), "whirl-key");
  ASSERT_EQ(roller().superview(), &window());
  EXPECT_EQ(frameInWindow(roller()), (base::Rect{0, 430, 320, 50}));
  const testsupport::Screen screen = render();
  EXPECT_EQ(screen.at(160, kBannerProbeY), Pixel::of(kRed));
  EXPECT_NE(screen.at(160, kAboveBannerProbeY), Pixel::of(kRed));
  EXPECT_TRUE(log.contains("Roller success To Receive Ad From \nTestNetwork."));
}

// Both first advertisements came while the configuration was read: the full-screen one is
// reported first, so that the banner the application places after it lies on top.
TEST_F(BannerTest, AtAcceptanceTheFirstFullScreenAdvertisementIsReportedBeforeTheFirstBanner) {
  // With the picture already in the documents store the full-screen advertisement is ready without
  // a download, which the count of 0 requests for /house.png confirms below.
  ASSERT_TRUE(store::documents().writeAtomically("ads-house.png", testPicture().encodePng()));
  deliverBannerAtStart();
  plist::Dictionary configuration = bannerConfiguration();
  configuration.emplace("fullscreen_show_in_startup", 1);
  configuration.emplace("fullscreen", plist::Array{entry("KestrinFS", "https://store.example/app",
                                                         {{"key1", server.url("/house.png")}, {"percent", 100}})});
  start(configuration);

  EXPECT_EQ(delegate->calls, (Calls{"AdSystemInitialized", "firstAdLoaded yes", "AdViewOpen yes", "firstAdLoaded no",
                                    "AdViewOpen no"}));
  EXPECT_EQ(requestsFor("/house.png"), 0u);
  ASSERT_TRUE(isOnScreen(access().houseView()));
  ASSERT_TRUE(isOnScreen(access().roller()));
  // The last subview is drawn on top, so this checks the stacking that the order of the two
  // reports is meant to give.
  EXPECT_EQ(window().subviews().back().get(), access().roller());
  EXPECT_EQ(render().at(160, kBannerProbeY), Pixel::of(kRed));
}

// The first-banner report belongs to the first delivery, not to the show that came before it: the
// show fails with kind 1, and the delivery then places the banner through the delegate's answer.
TEST_F(BannerTest, FirstBannerAfterAcceptanceIsReportedOnceWhenItArrives) {
  start(bannerConfiguration());
  delegate->calls.clear();

  // No banner network has delivered yet: nothing can be placed, but the mediation view is
  // asked for its next advertisement all the same.
  adv->showAd(0);
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 1"}));
  // The start fetch comes from the set-up, the asked one from the show, although that show was
  // reported as failed.
  EXPECT_EQ(mediation->fetches, (std::vector<MediationFetch>{MediationFetch::start, MediationFetch::asked}));

  deliverBanner(roller());
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 1", "firstAdLoaded no", "AdViewOpen no"}));
  EXPECT_EQ(roller().superview(), &window());

  delegate->calls.clear();
  // A later banner replaces the picture inside the view already placed, so the pixel changes while
  // the delegate hears nothing.
  deliverBanner(roller(), kBlue);
  EXPECT_EQ(delegate->calls, Calls{});
  EXPECT_EQ(render().at(160, kBannerProbeY), Pixel::of(kBlue));
  EXPECT_EQ(access().lastTried(kBanner), "AdWhirl");
  EXPECT_EQ(access().lastSuccessful(kBanner), "AdWhirl");
}

// 320 wide whatever the host's width.
TEST_F(BannerTest, BannerSitsOnTheBottomEdgeOfWhateverHostViewItIsGiven) {
  startWithBannerPlaced();
  for (const base::Size hostSize : {base::Size{320, 480}, base::Size{320, 460}, base::Size{480, 320}}) {
    // The three heights differ, so the height alone tells which host failed.
    SCOPED_TRACE(hostSize.height);
    auto host = add(std::make_shared<ui::View>(base::Rect{{0, 0}, hostSize}));
    adv->hideAd();
    adv->setView320x50(host);
    adv->showAd(0);
    ASSERT_EQ(roller().superview(), host.get());
    // The top edge is the host's height less 50: 430, 410 and 270 for the three hosts. On the host
    // 480 wide the banner still starts at x 0 and is not centred.
    EXPECT_EQ(roller().frame(), (base::Rect{0, hostSize.height - 50, 320, 50}));
    EXPECT_EQ(host->subviews().back().get(), &roller());
  }
}

TEST_F(BannerTest, MakeBannerVisibleUnhidesTheMediationView) {
  access().makeBannerVisible();  // no mediation view yet: nothing happens
  startWithBannerPlaced();
  roller().setHidden(true);
  // Proves that hiding took the banner off the screen; otherwise the red pixel expected at the end
  // would show nothing about makeBannerVisible.
  ASSERT_NE(render().at(160, kBannerProbeY), Pixel::of(kRed));

  access().makeBannerVisible();

  EXPECT_FALSE(roller().isHidden());
  EXPECT_EQ(render().at(160, kBannerProbeY), Pixel::of(kRed));
}

// One way to have a show refused: arrange runs once the banner is placed, and moment is then
// passed to showAd.
struct Refusal {
  const char* name;
  std::function<void(BannerTest&)> arrange;
  int moment;
};

class BannerRefusalTest : public BannerTest, public testing::WithParamInterface<Refusal> {};

TEST_P(BannerRefusalTest, ReportsTheBannerKindAndLeavesThePlacedBannerAlone) {
  startWithBannerPlaced();
  // Counted before arrange runs, so a fetch caused by the arrangement or by the show would both
  // break the comparison.
  const std::size_t fetches = mediation->fetches.size();
  GetParam().arrange(*this);

  adv->showAd(GetParam().moment);

  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 1"}));
  EXPECT_EQ(mediation->fetches.size(), fetches);
  EXPECT_EQ(roller().superview(), &window());
}

// NoConnection and LandingPageOpen use moment 0, which the set-up enabled, so only the arranged
// state can cause the refusal. The other two arrange nothing and differ only in the moment.
INSTANTIATE_TEST_SUITE_P(
    Banner, BannerRefusalTest,
    testing::Values(Refusal{"NoConnection",
                            [](BannerTest& test) { test.environment.setNetwork(net::NetworkMode::off); }, 0},
                    Refusal{"MomentNotEnabled", [](BannerTest&) {}, 1}, Refusal{"UnknownMoment", [](BannerTest&) {}, 7},
                    Refusal{"LandingPageOpen", [](BannerTest& test) { test.roller().reportCanvasOpened(); }, 0}),
    testsupport::CaseName());

// The three failures are one from the show passed to the helper and one from each show made here.
// The address is requested twice in all, for the refused fetch and the one replacing it; if these
// two shows started fetches of their own, the count would be higher.
TEST_F(BannerTest, ShowWhileTheConfigurationIsFetchedIsRefusedAndStartsNothing) {
  refetchAfterARefusalWith("other_show_in_startup", [this] { adv->showAd(0); });

  adv->showAd(0);
  adv->showAd(0);

  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 1", "AllNetworksFailed 1", "AllNetworksFailed 1"}));
  server.release(kAddressPath);
  ASSERT_TRUE(settle());
  EXPECT_EQ(requestsFor(kAddressPath), 2u);
}

// The connection is off only during initAdSystem and back before the show, so a missing connection
// cannot explain the show's failure. The count of 0 means that neither the set-up nor the show
// reached the server.
TEST_F(BannerTest, AfterAFailedFetchNoShowFetchesAgain) {
  environment.setNetwork(net::NetworkMode::off);
  adv->initAdSystem("1003", delegate);
  environment.setNetwork(net::NetworkMode::on);

  adv->showAd(0);
  ASSERT_TRUE(settle());

  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0", "AllNetworksFailed 1"}));
  EXPECT_EQ(requestsFor(kAddressPath), 0u);
}

// The refused configuration still counts for which moments are enabled. The show fails at once but
// starts a new fetch, which makes the second address request after the one from start.
TEST_F(BannerTest, ARefusedConfigurationThatEnabledTheMomentIsFetchedAgainByAShow) {
  start({{"end_data", 1}, {"status", false}, {"other_show_in_startup", 1}});
  delegate->calls.clear();

  adv->showAd(0);
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 1"}));
  ASSERT_TRUE(settle());
  EXPECT_EQ(requestsFor(kAddressPath), 2u);
}

// The moment is enabled, but without a mediation key no mediation view is made. A show then has
// nothing to ask, and each one reports its own failure.
TEST_F(BannerTest, WithoutAMediationKeyEveryShowFailsAndAsksNothing) {
  start({{"end_data", 1},
         {"other_show_in_startup", 1},
         {"fullscreen", plist::Array{plist::Dictionary{{"network", "GreyStripe"}, {"key0", "grey"}}}}});
  delegate->calls.clear();

  adv->showAd(0);
  adv->showAd(0);

  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 1", "AllNetworksFailed 1"}));
  EXPECT_EQ(access().roller(), nullptr);
  EXPECT_TRUE(mediation->fetches.empty());
}

TEST_F(BannerTest, HideTakesThePlacedBannerDownAtOnceAndKeepsItsView) {
  startWithBannerPlaced();
  // The address is kept so that the show at the end can be seen to reuse this very view instead of
  // making a new one.
  services::AdMediationView* placed = &roller();

  adv->hideAd();
  EXPECT_EQ(delegate->calls, (Calls{"AdViewClose no"}));
  EXPECT_EQ(roller().superview(), nullptr);
  EXPECT_NE(render().at(160, kBannerProbeY), Pixel::of(kRed));

  // Hiding a banner that is already down is not reported, so the list keeps its single
  // AdViewClose.
  adv->hideAd();
  EXPECT_EQ(delegate->calls, (Calls{"AdViewClose no"}));

  adv->showAd(0);
  EXPECT_EQ(&roller(), placed);
  EXPECT_EQ(roller().superview(), &window());
  EXPECT_EQ(render().at(160, kBannerProbeY), Pixel::of(kRed));
}

// Checks the timer in three states: before a banner is placed, while it is up, and after a hide.
TEST_F(BannerTest, TheRefreshTimerIsObeyedOnlyWhileTheBannerIsPlaced) {
  start(bannerConfiguration());
  mediation->fetches.clear();
  // No banner has come, so none is placed.
  wait(3 * services::AdMediationView::kRefreshInterval);
  EXPECT_EQ(mediation->fetches, std::vector<MediationFetch>{});

  deliverBanner(roller());
  ASSERT_TRUE(isOnScreen(access().roller()));
  // Drops whatever placing the banner fetched, so that one interval must account for exactly one
  // timer fetch.
  mediation->fetches.clear();

  wait(services::AdMediationView::kRefreshInterval);
  EXPECT_EQ(mediation->fetches, (std::vector<MediationFetch>{MediationFetch::refreshTimer}));

  adv->hideAd();
  wait(3 * services::AdMediationView::kRefreshInterval);
  // Three more intervals after the hide add nothing to the single fetch counted above.
  EXPECT_EQ(mediation->fetches.size(), 1u);
  EXPECT_TRUE(roller().isRefreshTimerIgnored());
}

// The start-up flag is swapped for the always flag, and the show uses moment 2, so the always flag
// alone has to account for the result.
TEST_F(BannerTest, AlwaysFlagKeepsTheBannerUpAndEveryShowStillAsksForANewOne) {
  deliverBannerAtStart();
  plist::Dictionary configuration = bannerConfiguration();
  configuration.erase("other_show_in_startup");
  configuration.emplace("other_show_always", 1);
  start(configuration);
  // The fetch asked for by the show below is to stay unanswered, so that no delivery mixes with
  // what is checked.
  mediation->answer = nullptr;
  ASSERT_EQ(roller().superview(), &window());
  delegate->calls.clear();
  mediation->fetches.clear();

  adv->hideAd();
  adv->showAd(2);

  EXPECT_EQ(roller().superview(), &window());
  // No AdViewClose appears, so the hide was ignored without a report. The show is answered as
  // failed, with the banner still up, and yet it asks for a new advertisement.
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 1"}));
  EXPECT_EQ(mediation->fetches, (std::vector<MediationFetch>{MediationFetch::asked}));
}

TEST_F(BannerTest, WhileTheCanvasIsOpenHideDoesNothingAndAfterItWorksAgain) {
  startWithBannerPlaced();

  roller().reportCanvasOpened();
  adv->hideAd();
  EXPECT_EQ(roller().superview(), &window());

  roller().reportCanvasClosed();
  adv->hideAd();
  EXPECT_EQ(roller().superview(), nullptr);
  // A single close report: the hide made while the canvas was open left no trace.
  EXPECT_EQ(delegate->calls, (Calls{"AdViewClose no"}));
}

// Before any delivery the mediation view exists but has no superview, and neither call may put it
// into the window.
TEST_F(BannerTest, BringToFrontAndSendToBackMoveOnlyAPlacedBanner) {
  start(bannerConfiguration());
  adv->bringToFront();
  adv->sendToBack();
  EXPECT_EQ(roller().superview(), nullptr);

  deliverBanner(roller());
  adv->showAd(0);
  ASSERT_EQ(roller().superview(), &window());
  // The page fills the window and is added after the banner, so it covers it; the probe can then
  // tell front from back.
  auto page = add(std::make_shared<ui::View>(base::Rect{0, 0, 320, 480}));
  page->setBackgroundColor(base::Color::white());
  EXPECT_NE(render().at(160, kBannerProbeY), Pixel::of(kRed));

  adv->bringToFront();
  EXPECT_EQ(window().subviews().back().get(), &roller());
  EXPECT_EQ(render().at(160, kBannerProbeY), Pixel::of(kRed));

  adv->sendToBack();
  EXPECT_EQ(window().subviews().front().get(), &roller());
  EXPECT_EQ(render().at(160, kBannerProbeY), Pixel::of(base::Color::white()));
}

// The second argument says whether a backup is used and is logged as YES or NO. The delegate hears
// of neither failure.
TEST_F(BannerTest, MediationFailuresAreOnlyLogged) {
  start(bannerConfiguration());
  delegate->calls.clear();

  roller().reportAdFailed("NetworkX", true);
  roller().reportAdFailed("NetworkY", false);

  EXPECT_EQ(delegate->calls, Calls{});
  EXPECT_TRUE(log.contains("Roller Failed To Receive Ad From \nNetworkX.  \nUsing Backup: YES"));
  EXPECT_TRUE(log.contains("Roller Failed To Receive Ad From \nNetworkY.  \nUsing Backup: NO"));
}

// The developer slot: the mediation view leaves a slot to the engine's own networks.

TEST_F(BannerTest, DeveloperSlotShowsTheChosenOwnNetworksBanner) {
  start(bannerConfiguration({weighted("AdMob", 100)}));
  // Set after start, so the request made when the AdMob view was started stays open and only the
  // one caused by the slot is answered.
  admob->answer = [](services::AdMobBannerView& view) {
    view.setBackgroundColor(kBlue);
    view.reportAdReceived();
  };
  delegate->calls.clear();

  adv->showAd(0);
  roller().reportDeveloperSlot();

  // The show fails because no banner has come yet; the own network's banner then counts as the
  // first one and is reported like one from mediation.
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 1", "firstAdLoaded no", "AdViewOpen no"}));
  EXPECT_FALSE(access().busy(kBanner));
  EXPECT_EQ(access().lastSuccessful(kBanner), "AdMob");
  ASSERT_NE(access().adMobView(), nullptr);
  // The AdMob view becomes the banner inside the mediation view, which is why it fills the same
  // frame in the window.
  EXPECT_EQ(roller().banner(), access().adMobView());
  EXPECT_EQ(frameInWindow(*access().adMobView()), (base::Rect{0, 430, 320, 50}));
  EXPECT_EQ(render().at(160, kBannerProbeY), Pixel::of(kBlue));
}

TEST_F(BannerTest, DeveloperSlotIsRefusedWhileAnOwnNetworkWorks) {
  start(bannerConfiguration({weighted("AdMob", 100)}));
  // Starting the AdMob view already made a request, so the checks count from here: the first slot
  // adds one, the second none while that request is unanswered.
  const std::size_t requests = admob->requests.size();

  roller().reportDeveloperSlot();
  ASSERT_TRUE(access().busy(kBanner));
  EXPECT_EQ(admob->requests.size(), requests + 1);

  roller().reportDeveloperSlot();
  EXPECT_EQ(admob->requests.size(), requests + 1);
}

TEST_F(BannerTest, ShowWhileAnOwnNetworkWorksPlacesTheBannerWithoutAskingAgain) {
  startWithBannerPlaced({weighted("AdMob", 100)});
  // The slot comes while the banner is down, so an own network is at work with nothing placed. The
  // show must then put the view back but leave the mediation service alone.
  adv->hideAd();
  roller().reportDeveloperSlot();
  ASSERT_TRUE(access().busy(kBanner));
  mediation->fetches.clear();
  delegate->calls.clear();

  adv->showAd(0);

  EXPECT_EQ(delegate->calls, (Calls{"AdViewOpen no"}));
  EXPECT_EQ(roller().superview(), &window());
  EXPECT_TRUE(mediation->fetches.empty());
}

TEST_F(BannerTest, DeveloperSlotIsRefusedBeforeTheConfigurationIsReady) {
  // Reports the slot from within the very first fetch, before the configuration has been read. Had
  // it been accepted, the engine would be busy and a second AdMob request would be recorded.
  mediation->answer = [](services::AdMediationView& view, MediationFetch why) {
    if (why == MediationFetch::start) view.reportDeveloperSlot();
  };
  start(bannerConfiguration({weighted("AdMob", 100)}));

  EXPECT_FALSE(access().busy(kBanner));
  // Only the request the AdMob view makes when it is started.
  EXPECT_EQ(admob->requests.size(), 1u);
}

// Both networks fail inside the fetch call itself, so the slot, both attempts and the roll-over
// all run before reportDeveloperSlot returns.
TEST_F(BannerTest, WhenEveryOwnNetworkFailsTheMediationViewRollsOverOnce) {
  start(bannerConfiguration({weighted("AdMob", 50), weighted("MobClixBanner", 50)}));
  admob->answer = [](services::AdMobBannerView& view) { view.reportAdFailed(); };
  mobclix->answer = [](services::MobclixAdView& view) { view.reportAdFailed(); };
  mediation->fetches.clear();

  roller().reportDeveloperSlot();
  EXPECT_EQ(mediation->fetches, (std::vector<MediationFetch>{MediationFetch::rollOver}));
  EXPECT_TRUE(access().allOwnNetworksFailed());
  EXPECT_FALSE(access().busy(kBanner));

  // Refused until the next show.
  const std::size_t requests = admob->requests.size();
  roller().reportDeveloperSlot();
  EXPECT_EQ(admob->requests.size(), requests);
  EXPECT_EQ(mediation->fetches.size(), 1u);

  // The show clears the failed state, and the next slot goes through the networks again, asking
  // AdMob once more.
  adv->showAd(0);
  EXPECT_FALSE(access().allOwnNetworksFailed());
  roller().reportDeveloperSlot();
  EXPECT_EQ(admob->requests.size(), requests + 1);
}

// The answer arrives after the hide. It ends the busy state, but the banner stays down and no
// AdViewOpen follows.
TEST_F(BannerTest, HideDuringAnOwnNetworksRequestIsNotUndoneByItsOutcome) {
  startWithBannerPlaced({weighted("AdMob", 100)});
  roller().reportDeveloperSlot();
  ASSERT_TRUE(access().busy(kBanner));

  adv->hideAd();
  access().adMobView()->reportAdReceived();

  EXPECT_FALSE(access().busy(kBanner));
  EXPECT_EQ(roller().superview(), nullptr);
  EXPECT_EQ(delegate->calls, (Calls{"AdViewClose no"}));
}

TEST_F(BannerTest, TeardownLeavesNoCallbackToTheEngine) {
  startWithBannerPlaced({weighted("AdMob", 100), weighted("MobClixBanner", 0)});
  // A weak reference does not keep the view alive, so finding it unexpired after the teardown
  // means the window still holds it.
  std::weak_ptr<ui::View> placed = roller().shared_from_this();
  // Each fetch now reports a developer slot, which would call into the engine if the view were
  // still connected to it.
  mediation->answer = [](services::AdMediationView& view, MediationFetch) { view.reportDeveloperSlot(); };

  // The delegate holds a plain pointer to the engine, so it is cleared before the engine is
  // destroyed.
  delegate->engine = nullptr;
  adv.reset();
  wait(2 * services::AdMediationView::kRefreshInterval);

  // The window still holds the banner; its answers reach no one.
  ASSERT_FALSE(placed.expired());
  // The last fetch came from the timer, so the view kept working without the engine and the
  // delegate's silence is a real result.
  EXPECT_EQ(mediation->fetches.back(), MediationFetch::refreshTimer);
  EXPECT_EQ(delegate->calls, Calls{});
}

}  // namespace
}  // namespace adstest
