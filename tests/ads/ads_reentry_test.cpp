#include <gtest/gtest.h>

#include "tests/ads/ads_support.h"

namespace adstest {
namespace {

// Networks that answer before the call that asked them returns, with the delegate showing
// the first advertisements from inside the engine's reports.
class ReentryTest : public AdsClientsTest {};

TEST_F(ReentryTest, AnAdMobBannerThatAnswersAtOnceAndBringsTheFirstBannerStaysTheEnginesOwn) {
  start(bannerConfiguration({weighted("AdMob", 100)}));
  // Every request to the mediation view is the developer slot, and every AdMob view
  // delivers as soon as it is made: the first banner's report shows the banner, whose
  // request makes a second AdMob view before the first one is handed back.
  mediation->answer = [](services::AdMediationView& view, MediationFetch why) {
    if (why == MediationFetch::asked) view.reportDeveloperSlot();
  };
  admob->answer = [](services::AdMobBannerView& view) { view.reportAdReceived(); };

  adv->showAd(0);

  ASSERT_TRUE(isOnScreen(access().roller()));
  ASSERT_NE(access().adMobView(), nullptr);
  EXPECT_EQ(roller().banner(), access().adMobView());
  EXPECT_FALSE(access().busy(kBanner));
}

}  // namespace
}  // namespace adstest
