#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KestrinAdLibrary/Advertisements.h"
#include "KestrinAdLibrary/AdvertisementsDelegate.h"
#include "platform/ui/window.h"
#include "tests/support/ui_harness.h"

namespace {

// Every callback the engine sends, in order: the failed kind, or -1 for any other callback.
class CallbackRecorder : public AdvertisementsDelegate {
 public:
  void AdSystemInitialized() override { calls.push_back(-1); }
  void firstAdLoaded(bool) override { calls.push_back(-1); }
  void AdViewOpen(bool) override { calls.push_back(-1); }
  void AdViewClose(bool) override { calls.push_back(-1); }
  void AllNetworksFailed(int adKind) override { calls.push_back(adKind); }

  std::vector<int> calls;
};

// The engine as the launch sets it up: over the window, for a delegate.
class ShellAdvertisementsTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    engine_.initAdSystem("1003", recorder_);
    engine_.setFullScreenView(window().weak_from_this());
    engine_.setView320x50(window().weak_from_this());
  }

  std::shared_ptr<CallbackRecorder> recorder_ = std::make_shared<CallbackRecorder>();
  Advertisements engine_;
};

TEST_F(ShellAdvertisementsTest, WithoutAConfigurationTheSetUpReportsTheFullScreenKindFailed) {
  EXPECT_EQ(recorder_->calls, (std::vector<int>{0}));
}

TEST_F(ShellAdvertisementsTest, EveryShowIsRefusedWithItsKindAndShowsNothing) {
  recorder_->calls.clear();
  const std::size_t views = window().subviews().size();
  for (int moment = 0; moment <= 3; ++moment) {
    engine_.hideFullScreenAd();
    EXPECT_EQ(engine_.showFullScreenAd(moment), 0) << "moment " << moment << ": no moment is enabled";
    engine_.hideAd();
    engine_.showAd(moment);
  }
  EXPECT_EQ(recorder_->calls, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(window().subviews().size(), views);
  EXPECT_TRUE(window().modalViews().empty());
}

TEST_F(ShellAdvertisementsTest, HidesAndBringingToFrontDoNothing) {
  recorder_->calls.clear();
  engine_.hideFullScreenAd();
  engine_.hideAd();
  engine_.bringToFront();
  EXPECT_TRUE(recorder_->calls.empty());
}

TEST_F(ShellAdvertisementsTest, AGoneDelegateHearsNothing) {
  recorder_.reset();
  EXPECT_EQ(engine_.showFullScreenAd(1), 0);
  engine_.showAd(0);
}

}  // namespace
