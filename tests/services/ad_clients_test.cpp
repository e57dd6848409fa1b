/*
 * Checks how three advertisement views report to their delegates, when they fetch, and what
 * happens when a view is released early. With no network installed, the views answer with a
 * failure on a later turn of the run loop, so tests must let the loop run before they look at what
 * was heard. Other tests install a service that records fetches and gives no answer, or call the
 * report methods directly. Installed services are static state and have to be removed again after
 * use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/ad_admob.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/ad_mobclix.h"
#include "tests/support/ui_harness.h"

namespace {

// What the three ad clients tell their delegate.
class Listener : public services::AdMediationDelegate,
                 public services::AdMobDelegate,
                 public services::MobclixAdViewDelegate {
 public:
  std::string adWhirlApplicationKey() override { return "whirl-key"; }
  void rollerDidReceiveAd(services::AdMediationView&) override { heard.push_back("mediation received"); }
  void rollerDidFailToReceiveAd(services::AdMediationView&, bool usingBackup) override {
    heard.push_back(std::string("mediation failed") + (usingBackup ? " with backup" : ""));
  }
  std::string publisherId() override { return "publisher"; }
  // The AdMob request test looks for this answer in the request's testAd.
  bool useTestAd() override { return true; }
  void didReceiveAd(services::AdMobBannerView&) override { heard.push_back("admob received"); }
  void didFailToReceiveAd(services::AdMobBannerView&) override { heard.push_back("admob failed"); }
  void adViewDidFinishLoad(services::MobclixAdView&) override { heard.push_back("mobclix loaded"); }
  void adViewDidFailLoad(services::MobclixAdView&) override { heard.push_back("mobclix failed"); }

  std::vector<std::string> heard;
};

// Counts the mediation view's fetches and answers none.
class CountingMediation : public services::AdMediationService {
 public:
  // Since no answer goes back to the view, the recorded reasons come from its start and its timer
  // alone, not from a reaction to a failure.
  void fetch(services::AdMediationView&, services::MediationFetch why) override { fetches.push_back(why); }
  std::vector<services::MediationFetch> fetches;
};

class AdClientsTest : public testsupport::UiTest {
 protected:
  // The service outlives the fixture unless it is removed, and would then take the fetches of
  // views made by later tests.
  ~AdClientsTest() override { services::AdMediationService::install(nullptr); }

  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(AdClientsTest, WithoutANetworkEveryClientReportsNoAdvertisementOnALaterTurn) {
  auto mediation = services::AdMediationView::make(listener);
  auto admob = services::AdMobBannerView::make(listener);
  auto mobclix = services::MobclixAdView::makeBanner();
  mobclix->setDelegate(listener);
  // This banner is made without a delegate and is asked for an ad explicitly. The other two fetch
  // as soon as they are made.
  mobclix->fetchAd();
  EXPECT_TRUE(listener->heard.empty());

  turn();

  // The answers come in the order in which the three fetches were started.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"mediation failed", "admob failed", "mobclix failed"}));
  EXPECT_EQ(mediation->applicationKey(), "whirl-key");
}

TEST_F(AdClientsTest, AViewGivenUpBeforeItsAnswerHearsNothing) {
  // Only weak pointers are kept, so the test owns neither view once its statement ends, while the
  // first answers are still to come.
  std::weak_ptr<services::AdMediationView> mediation = services::AdMediationView::make(listener);
  std::weak_ptr<services::AdMobBannerView> admob = services::AdMobBannerView::make(listener);

  ASSERT_TRUE(settle());

  EXPECT_TRUE(mediation.expired());
  EXPECT_TRUE(admob.expired());
  EXPECT_TRUE(listener->heard.empty());
}

TEST_F(AdClientsTest, ADelegateMayGiveAViewUpFromInsideItsReport) {
  // Holds the views, and gives each up from inside its report.
  struct GivingUp : services::AdMediationDelegate, services::AdMobDelegate, services::MobclixAdViewDelegate {
    void rollerDidFailToReceiveAd(services::AdMediationView& view, bool) override { giveUp(view); }
    void didFailToReceiveAd(services::AdMobBannerView& view) override { giveUp(view); }
    void adViewDidFailLoad(services::MobclixAdView& view) override { giveUp(view); }
    void giveUp(ui::View& view) {
      // Erasing drops the last owner the test has. The pointer from shared_from_this is a
      // temporary that dies with this statement, so the call after it works only if the reporting
      // code itself holds the view.
      std::erase(held, view.shared_from_this());
      // The view is still there for the rest of the report.
      view.setTag(1);
    }
    std::vector<std::shared_ptr<ui::View>> held;
  };
  auto givingUp = std::make_shared<GivingUp>();
  auto mediation = services::AdMediationView::make(givingUp);
  auto admob = services::AdMobBannerView::make(givingUp);
  auto mobclix = services::MobclixAdView::makeBanner();
  mobclix->setDelegate(givingUp);
  // The clients' own first answers, which find the views still held elsewhere.
  ASSERT_TRUE(settle());
  // Filled only after the first answers have been delivered. Until then the list is empty, so the
  // erase in giveUp finds nothing and the views stay alive.
  givingUp->held = {mediation, admob, mobclix};
  std::vector<std::weak_ptr<ui::View>> views(givingUp->held.begin(), givingUp->held.end());
  // Emptying the three locals leaves held as the test's sole owner. The raw pointers stay valid
  // until the report on each view, which is the last use made of them.
  services::AdMediationView* mediationView = std::exchange(mediation, nullptr).get();
  services::AdMobBannerView* admobView = std::exchange(admob, nullptr).get();
  services::MobclixAdView* mobclixView = std::exchange(mobclix, nullptr).get();

  mediationView->reportAdFailed("Network", false);
  admobView->reportAdFailed();
  mobclixView->reportAdFailed();

  for (const std::weak_ptr<ui::View>& view : views) EXPECT_TRUE(view.expired());
}

TEST_F(AdClientsTest, TheMediationViewFetchesOnItsOwnOnlyWhileItObeysItsRefreshTimer) {
  auto counting = std::make_shared<CountingMediation>();
  // Has to come before the view is made, because making it already causes the start fetch.
  services::AdMediationService::install(counting);
  auto view = services::AdMediationView::make(listener);
  using services::MediationFetch;

  // One fetch at the start and one at the end of each interval give three.
  wait(2 * services::AdMediationView::kRefreshInterval);
  EXPECT_EQ(counting->fetches, (std::vector<MediationFetch>{MediationFetch::start, MediationFetch::refreshTimer,
                                                            MediationFetch::refreshTimer}));

  // Two more intervals pass with the timer ignored, and the count stays at three.
  view->setRefreshTimerIgnored(true);
  wait(2 * services::AdMediationView::kRefreshInterval);
  EXPECT_EQ(counting->fetches.size(), 3u);

  view->setRefreshTimerIgnored(false);
  // A single interval brings a single fetch, 3 + 1 = 4, so the ticks ignored before are not made
  // up for.
  wait(services::AdMediationView::kRefreshInterval);
  EXPECT_EQ(counting->fetches.back(), MediationFetch::refreshTimer);
  EXPECT_EQ(counting->fetches.size(), 4u);
}

TEST_F(AdClientsTest, TheMediationViewShowsOneBannerAtATime) {
  auto view = add(services::AdMediationView::make(listener));
  auto first = std::make_shared<ui::View>(base::Rect{0, 0, 320, 50});
  auto second = std::make_shared<ui::View>(base::Rect{0, 0, 320, 50});

  view->reportAdReceived("First", first);
  // An own banner takes the place of the network's one but is not a received ad: the network name
  // stays "First" and the delegate hears nothing more.
  view->showOwnBanner(second);

  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(view->banner(), second.get());
  ASSERT_EQ(view->subviews().size(), 1u);
  EXPECT_EQ(view->lastNetworkName(), "First");
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"mediation received"}));
}

TEST_F(AdClientsTest, AnAdMobRequestCarriesTheDelegatesAnswers) {
  struct Recording : services::AdMobService {
    void fetch(services::AdMobBannerView&, const services::AdMobAdRequest& request) override {
      requests.push_back(request);
    }
    std::vector<services::AdMobAdRequest> requests;
  };
  auto recording = std::make_shared<Recording>();
  services::AdMobService::install(recording);

  auto view = services::AdMobBannerView::make(listener);
  // Making the view sent the first request and this sends the second, hence the two expected
  // below.
  view->fetchFreshAd();
  // The fixture's destructor removes only the mediation service, so this one is removed here,
  // ahead of the ASSERT that could leave the test early.
  services::AdMobService::install(nullptr);

  ASSERT_EQ(recording->requests.size(), 2u);
  for (const services::AdMobAdRequest& request : recording->requests) {
    EXPECT_EQ(request.publisherId, "publisher");
    EXPECT_TRUE(request.testAd);
    // Listener says nothing about location, and the request then carries false.
    EXPECT_FALSE(request.mayAskForLocation);
  }
}

}  // namespace
