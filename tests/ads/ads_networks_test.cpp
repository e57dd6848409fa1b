/*
 * Plays the AdMob, Mobclix and mediation clients through fakes and checks how the engine picks,
 * shows, refreshes and gives up on their advertisements. A test first sets a fake's answer, then
 * calls start(), which serves a configuration and runs the loop until the fetch ends; answers
 * given inside that call have already taken effect when it returns. The recording delegate answers
 * a first-advertisement report by hiding and showing at once, so a delivered banner or full-screen
 * view is normally on the window by then. Later steps drive the engine through
 * reportDeveloperSlot(), taps or direct client reports, and compare fetch counts taken before and
 * after. The last suite repeats one scenario for the three ways a landing page can cover the
 * banner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "tests/ads/ads_support.h"

namespace adstest {
namespace {

using testsupport::Pixel;

class NetworksTest : public AdsClientsTest {};

// The Mobclix full-screen advertisement as the only full-screen network, shown at start-up.
plist::Dictionary mobClixFullScreenConfiguration(const char* showKey = "fullscreen_show_in_startup") {
  // The caller's key becomes the event flag, so the same single-network list can be enabled for
  // start-up only or under the always flag.
  return {{"end_data", 1}, {showKey, 1}, {"fullscreen", plist::Array{entry("MobClix", "fs-key", {{"percent", 100}})}}};
}

bool isRectangle(const services::MobclixAdView& view) {
  return view.format() == services::MobclixAdView::Format::rectangle;
}

// Mobclix client.

TEST_F(NetworksTest, MobclixStartsOnceWithTheFullScreenEntrysKey) {
  plist::Dictionary configuration = bannerConfiguration({weighted("MobClixBanner", 100)});
  // The banner entry carries the key "MobClixBanner-key", so finding "fs-key" in the settings
  // tells which of the two entries started the client.
  configuration.emplace("fullscreen", plist::Array{entry("MobClix", "fs-key", {{"percent", 100}})});
  start(configuration);

  ASSERT_EQ(mobclix->starts.size(), 1u);
  const services::MobclixSettings& settings = mobclix->starts.front();
  EXPECT_EQ(settings.applicationId, "fs-key");
  EXPECT_FALSE(settings.usesLocation);
  EXPECT_FALSE(settings.notifiesUser);
  EXPECT_EQ(settings.logLevel, 16);
  // One start serves both formats: the rectangle and the banner are each fetched once.
  EXPECT_EQ(mobclix->rectangleFetches, 1);
  EXPECT_EQ(mobclix->bannerFetches, 1);
}

TEST_F(NetworksTest, ASecondMobClixEntryFindsTheFullScreenViewAndDoesNothing) {
  // The two entries differ only in their key, so the recorded application id shows that the first
  // in list order won and the second neither restarted the client nor fetched again.
  start({{"end_data", 1},
         {"fullscreen",
          plist::Array{entry("MobClix", "first", {{"percent", 50}}), entry("MobClix", "second", {{"percent", 50}})}}});

  ASSERT_EQ(mobclix->starts.size(), 1u);
  EXPECT_EQ(mobclix->starts.front().applicationId, "first");
  EXPECT_EQ(mobclix->rectangleFetches, 1);
}

TEST_F(NetworksTest, MobClixFullScreenViewHoldsTheRectangleBeneathContinue) {
  start(mobClixFullScreenConfiguration());

  ui::View* view = access().mobClixFullScreenView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->frame(), (base::Rect{0, 0, 320, 480}));
  EXPECT_EQ(view->backgroundColor(), base::Color::black());
  // This has to be an ASSERT, because the children are indexed below and a shorter list would be
  // read out of bounds.
  ASSERT_EQ(view->subviews().size(), 2u);
  auto* rectangle = dynamic_cast<services::MobclixAdView*>(view->subviews()[0].get());
  ASSERT_NE(rectangle, nullptr);
  EXPECT_TRUE(isRectangle(*rectangle));
  // The rectangle is centred on the 320 by 480 view: (320 - 300) / 2 = 10 and (480 - 250) / 2 =
  // 115. It ends at y = 365, which leaves 20 points above the button at 385.
  EXPECT_EQ(rectangle->frame(), (base::Rect{10, 115, 300, 250}));
  // The touch-through test below finds the rectangle by this tag, so the two must change together.
  EXPECT_EQ(rectangle->tag(), 11);
  auto* button = dynamic_cast<ui::Button*>(view->subviews()[1].get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->frame(), (base::Rect{110, 385, 100, 30}));
  EXPECT_EQ(button->title(ui::ControlState::normal), "Continue");
}

TEST_F(NetworksTest, ALoadedMobClixAdvertisementIsShownAndContinueClosesItAndLoadsTheNext) {
  // Set before start(), because the rectangle is fetched while the configuration is being read.
  // The blue fill gives the pixel probe something to recognise.
  mobclix->answer = [](services::MobclixAdView& view) {
    view.setBackgroundColor(kBlue);
    view.reportAdLoaded();
  };
  start(mobClixFullScreenConfiguration());

  // The open report comes last because the delegate shows the advertisement from inside
  // firstAdLoaded. Its hide call just before that adds no close report, as nothing was on screen
  // yet.
  EXPECT_EQ(delegate->calls, (Calls{"AdSystemInitialized", "firstAdLoaded yes", "AdViewOpen yes"}));
  ui::View* view = access().mobClixFullScreenView();
  ASSERT_EQ(view->superview(), &window());
  testsupport::Screen screen = render();
  // The point (5, 5) lies outside the rectangle, which spans x 10 to 310 and y 115 to 365, so the
  // black backing shows; (160, 240) is its centre.
  EXPECT_EQ(screen.at(5, 5), Pixel::of(base::Color::black()));
  EXPECT_EQ(screen.at(160, 240), Pixel::of(kBlue));
  EXPECT_EQ(mobclix->rectangleFetches, 1);

  delegate->calls.clear();
  tap(*view->subviews()[1]);

  EXPECT_EQ(delegate->calls, (Calls{"AdViewClose yes"}));
  EXPECT_EQ(view->superview(), nullptr);
  // The reload is answered by the same lambda, so the next advertisement is already loaded
  // although the view has left the window.
  EXPECT_EQ(mobclix->rectangleFetches, 2);
  EXPECT_TRUE(access().mobClixLoaded());
}

TEST_F(NetworksTest, ContinueUnderTheAlwaysFlagKeepsTheAdvertisementButStillLoadsTheNext) {
  mobclix->answer = [](services::MobclixAdView& view) { view.reportAdLoaded(); };
  start(mobClixFullScreenConfiguration("fullscreen_show_always"));
  ui::View* view = access().mobClixFullScreenView();
  ASSERT_EQ(view->superview(), &window());

  // The second child is the Continue button. Here the tap only triggers the next fetch, while in
  // the start-up case it also takes the view off the window.
  tap(*view->subviews()[1]);

  EXPECT_EQ(view->superview(), &window());
  EXPECT_EQ(mobclix->rectangleFetches, 2);
}

TEST_F(NetworksTest, TheEndOfATouchThroughClosesTheFullScreenAdvertisementWithoutANewLoad) {
  mobclix->answer = [](services::MobclixAdView& view) { view.reportAdLoaded(); };
  start(mobClixFullScreenConfiguration());
  ui::View* view = access().mobClixFullScreenView();
  auto& rectangle = dynamic_cast<services::MobclixAdView&>(*view->viewWithTag(11));
  delegate->calls.clear();

  ASSERT_TRUE(rectangle.reportTouchThrough());
  // While the touch-through is open, hiding leaves the view in place without a report, and showing
  // is refused with a failure for kind 0, the full-screen kind.
  adv->hideFullScreenAd();
  adv->showFullScreenAd(0);
  EXPECT_EQ(view->superview(), &window());
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0"}));

  rectangle.reportTouchThroughFinished();
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0", "AdViewClose yes"}));
  // Still the fetch from start-up: closing this way, unlike Continue, asks for no new rectangle.
  EXPECT_EQ(mobclix->rectangleFetches, 1);
}

TEST_F(NetworksTest, AFailedMobClixLoadMakesTheNextShowingMoveOnAndLoadAgain) {
  mobclix->answer = [](services::MobclixAdView& view) { view.reportAdFailed(); };
  start(mobClixFullScreenConfiguration());
  EXPECT_FALSE(access().mobClixLoaded());
  delegate->calls.clear();

  // The showing finds no loaded advertisement, reports failure and fetches again. The fake fails
  // that fetch too, so the view stays off the window.
  EXPECT_EQ(adv->showFullScreenAd(0), 2);

  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0"}));
  EXPECT_EQ(access().mobClixFullScreenView()->superview(), nullptr);
  EXPECT_EQ(mobclix->rectangleFetches, 2);
}

// AdMob client.

TEST_F(NetworksTest, AdMobIsAskedForTheEntrysKeyAndItsTestModeAndNeverForLocation) {
  struct Case {
    std::optional<plist::Value> testMode;
    bool testAd;
  };
  // Only the number 1 and the string "1" turn test mode on; another number, another word or a
  // missing key leaves it off.
  const std::vector<Case> cases = {{plist::Value(1), true},  {plist::Value("1"), true},    {plist::Value(0), false},
                                   {plist::Value(2), false}, {plist::Value("yes"), false}, {std::nullopt, false}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.testMode ? plist::toXml(*each.testMode) : "none");
    plist::Dictionary more;
    if (each.testMode) more.emplace("test_mode", *each.testMode);
    // A new engine for each case keeps the test mode of one case from reaching the next. It gets
    // no delegate, so nothing is shown in response to its reports.
    Advertisements engine;
    serveConfiguration(bannerConfiguration({weighted("AdMob", 100, more)}));
    // The fake is shared by all cases, so it is emptied before the engine starts; index 0 below is
    // then this case's own request.
    admob->requests.clear();
    engine.initAdSystem("1003", {});
    ASSERT_TRUE(settle());

    ASSERT_EQ(admob->requests.size(), 1u);
    EXPECT_EQ(admob->requests[0].publisherId, "AdMob-key");
    EXPECT_EQ(admob->requests[0].testAd, each.testAd);
    EXPECT_FALSE(admob->requests[0].mayAskForLocation);
  }
}

TEST_F(NetworksTest, AFreshAdvertisementOfTheShownAdMobBannerIsNotHandedOverAgain) {
  admob->answer = [](services::AdMobBannerView& view) { view.reportAdReceived(); };
  start(bannerConfiguration({weighted("AdMob", 100)}));
  services::AdMobBannerView* shown = access().adMobView();
  ASSERT_EQ(roller().banner(), shown);
  // A second hand-over would raise the banner above what came into the view after it.
  const auto later = std::make_shared<ui::View>(base::Rect{0, 0, 10, 10});
  roller().addSubview(later);
  // Counted after start-up, so that the check below measures only the request made by the
  // developer slot.
  const std::size_t requests = admob->requests.size();

  roller().reportDeveloperSlot();

  EXPECT_EQ(admob->requests.size(), requests + 1);
  EXPECT_EQ(access().adMobView(), shown);
  EXPECT_EQ(roller().banner(), shown);
  EXPECT_EQ(roller().subviews().back().get(), later.get());
  EXPECT_EQ(access().lastSuccessful(kBanner), "AdMob");
  EXPECT_EQ(access().lastTried(kBanner), "AdMob");
  EXPECT_FALSE(access().busy(kBanner));
}

TEST_F(NetworksTest, AnAdMobViewThatIsNotShownIsReplacedByANewOne) {
  start(bannerConfiguration({weighted("AdMob", 100)}));
  // A weak pointer does not keep the view alive, so its expiry proves that the engine let go of
  // the old view instead of merely making a second one.
  std::weak_ptr<ui::View> first = access().adMobView()->shared_from_this();

  roller().reportDeveloperSlot();

  EXPECT_TRUE(first.expired());
  ASSERT_NE(access().adMobView(), nullptr);
  EXPECT_EQ(admob->requests.size(), 2u);
  // The fake has no answer set, so the new view's fetch stays open and the request remains under
  // way.
  EXPECT_TRUE(access().busy(kBanner));
}

TEST_F(NetworksTest, AFailedFreshAdvertisementOfTheShownAdMobBannerMovesOnToTheNextNetwork) {
  admob->answer = [](services::AdMobBannerView& view) { view.reportAdReceived(); };
  // The weight of 0 keeps MobClixBanner from being drawn, so it can be reached only by moving on
  // after AdMob fails.
  start(bannerConfiguration({weighted("AdMob", 100), weighted("MobClixBanner", 0)}));
  ASSERT_EQ(roller().banner(), access().adMobView());
  const int mobClixFetches = mobclix->bannerFetches;
  // Swapped once the banner is up, so that only the refresh fails. The earlier success stays on
  // record, because that banner is still shown.
  admob->answer = [](services::AdMobBannerView& view) { view.reportAdFailed(); };

  roller().reportDeveloperSlot();

  EXPECT_EQ(access().lastTried(kBanner), "MobClixBanner");
  EXPECT_EQ(access().lastSuccessful(kBanner), "AdMob");
  EXPECT_EQ(mobclix->bannerFetches, mobClixFetches + 1);
}

TEST_F(NetworksTest, AFailedRefreshOfTheShownMobclixBannerIsDropped) {
  mobclix->answer = [](services::MobclixAdView& view) {
    view.setBackgroundColor(kBlue);
    view.reportAdLoaded();
  };
  start(bannerConfiguration({weighted("MobClixBanner", 100), weighted("AdMob", 0)}));
  services::MobclixAdView* banner = access().mobClixBannerView();
  ASSERT_EQ(roller().banner(), banner);
  EXPECT_EQ(banner->frame(), (base::Rect{0, 0, 320, 50}));
  // The fake painted the view blue before reporting the load, so a clear background means the
  // engine set the colour itself.
  EXPECT_EQ(banner->backgroundColor(), base::Color::clear());
  ASSERT_EQ(roller().superview(), &window());
  const std::size_t adMobRequests = admob->requests.size();
  mobclix->answer = [](services::MobclixAdView& view) { view.reportAdFailed(); };

  roller().reportDeveloperSlot();

  EXPECT_FALSE(access().busy(kBanner));
  // Unlike a failed AdMob refresh, this failure does not move on to the next network: AdMob gets
  // no request and the old banner stays.
  EXPECT_EQ(admob->requests.size(), adMobRequests);
  EXPECT_EQ(roller().banner(), banner);
  EXPECT_EQ(access().lastSuccessful(kBanner), "MobClixBanner");
}

// A refresh of the shown Mobclix banner only replaces what it shows: it answers no request,
// so the one that another network is still working on stays under way.
TEST_F(NetworksTest, ARefreshedMobclixBannerIsNoSuccessOfTheRequestUnderWay) {
  mobclix->answer = [](services::MobclixAdView& view) { view.reportAdLoaded(); };
  start(bannerConfiguration({weighted("MobClixBanner", 50), weighted("AdMob", 50)}));
  services::MobclixAdView* banner = access().mobClixBannerView();
  ASSERT_EQ(roller().banner(), banner);
  mobclix->answer = nullptr;  // the refresh is answered later

  roller().reportDeveloperSlot();  // draw 1: the shown Mobclix banner is refreshed
  ASSERT_FALSE(access().busy(kBanner));
  // With weights of 50 and 50, a draw of 1 falls on the first entry, while 51 goes past its share
  // and falls on AdMob.
  draw(51);
  roller().reportDeveloperSlot();  // the AdMob view, not shown, is made anew and loads
  ASSERT_TRUE(access().busy(kBanner));
  // The late answer to the first refresh arrives while AdMob is loading. Taking it for AdMob's
  // answer would clear the busy flag and end the wrong request.
  banner->reportAdLoaded();

  EXPECT_TRUE(access().busy(kBanner));
  EXPECT_EQ(access().lastTried(kBanner), "AdMob");
  EXPECT_EQ(roller().banner(), banner);
}

TEST_F(NetworksTest, AFailedMobclixBannerOutsideARefreshMovesOnAndForgetsItsSuccess) {
  mobclix->answer = [](services::MobclixAdView& view) { view.reportAdLoaded(); };
  start(bannerConfiguration({weighted("MobClixBanner", 100), weighted("AdMob", 0)}));
  ASSERT_EQ(access().lastSuccessful(kBanner), "MobClixBanner");
  const std::size_t adMobRequests = admob->requests.size();

  // Reported with no refresh pending, so it counts as a real failure: the recorded success is
  // cleared and AdMob is asked next.
  access().mobClixBannerView()->reportAdFailed();

  EXPECT_EQ(access().lastSuccessful(kBanner), "");
  EXPECT_EQ(access().lastTried(kBanner), "AdMob");
  EXPECT_EQ(admob->requests.size(), adMobRequests + 1);
}

TEST_F(NetworksTest, WithTheClientsOfThisBuildEveryBannerRequestEndsQuietly) {
  // Replaces the fakes installed by the fixture, so no client is there to answer a fetch.
  services::AdMediationService::install(nullptr);
  services::AdMobService::install(nullptr);
  services::MobclixService::install(nullptr);
  start(bannerConfiguration({weighted("AdMob", 50), weighted("MobClixBanner", 50)}));

  adv->showAd(0);
  ASSERT_TRUE(settle());

  // The whole list is compared in order, so a repeated failure report for either kind, at start-up
  // or from showAd(), would break the match.
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0", "AdSystemInitialized", "AllNetworksFailed 1"}));
  EXPECT_FALSE(access().busy(kBanner));
  EXPECT_EQ(roller().superview(), nullptr);
  EXPECT_TRUE(log.contains("Roller Failed To Receive Ad From \n.  \nUsing Backup: NO"));
}

// Landing pages of every banner network freeze the banner until they close.

struct LandingPage {
  const char* name;
  // Plain function pointers accept only lambdas without captures, which is why the fixture is
  // passed in as an argument.
  void (*open)(AdsClientsTest&);
  void (*close)(AdsClientsTest&);
};

class BannerLandingPageTest : public AdsClientsTest, public testing::WithParamInterface<LandingPage> {};

TEST_P(BannerLandingPageTest, FreezesShowHideAndTheDeveloperSlotUntilItCloses) {
  // The banner on screen comes from the mediation view's own network. The AdMob and Mobclix views
  // exist beside it, so their landing pages can open although neither is the one displayed.
  startWithBannerPlaced({weighted("AdMob", 100), weighted("MobClixBanner", 0)});
  const std::size_t adMobRequests = admob->requests.size();

  GetParam().open(*this);
  adv->hideAd();
  adv->showAd(0);
  roller().reportDeveloperSlot();
  EXPECT_EQ(roller().superview(), &window());
  // Only showAd() speaks up, with a failure for kind 1, the banner kind; the hide and the
  // developer slot are dropped silently.
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 1"}));
  EXPECT_EQ(admob->requests.size(), adMobRequests);

  GetParam().close(*this);
  adv->hideAd();
  EXPECT_EQ(roller().superview(), nullptr);
  // The banner view outlives its removal from the window, and its developer slot reaches AdMob
  // again now that the page has closed.
  roller().reportDeveloperSlot();
  EXPECT_EQ(admob->requests.size(), adMobRequests + 1);
}

// Each case opens and closes a page through a different client view, and all three must freeze the
// same banner.
INSTANTIATE_TEST_SUITE_P(
    Banner, BannerLandingPageTest,
    testing::Values(
        LandingPage{"MediationCanvas", [](AdsClientsTest& test) { test.roller().reportCanvasOpened(); },
                    [](AdsClientsTest& test) { test.roller().reportCanvasClosed(); }},
        LandingPage{"AdMobModal", [](AdsClientsTest& test) { test.access().adMobView()->reportFullScreenOpened(); },
                    [](AdsClientsTest& test) { test.access().adMobView()->reportFullScreenClosed(); }},
        LandingPage{"MobclixTouchThrough",
                    [](AdsClientsTest& test) { EXPECT_TRUE(test.access().mobClixBannerView()->reportTouchThrough()); },
                    [](AdsClientsTest& test) { test.access().mobClixBannerView()->reportTouchThroughFinished(); }}),
    testsupport::CaseName());

}  // namespace
}  // namespace adstest
