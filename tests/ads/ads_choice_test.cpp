/*
 * Checks which full-screen network a show starts and where the engine turns when that network
 * fails. Most tests bypass the server: they hand the engine a list and an enabled moment, some fix
 * the draw, and then they call the show and read the last tried network, the busy state and the
 * delegate's calls. The pick goes by weight, while the walk after a failure goes by list order and
 * ignores the weights. The last tests go through a real start instead, with the Mobclix client
 * played by the test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/services/ad_mobclix.h"
#include "tests/ads/ads_support.h"

namespace {

using adstest::Calls;
using adstest::kFullScreen;
using adstest::weighted;

constexpr int kMainMenu = Advertisements::kMomentMainMenu;

// Networks of unknown names start nothing, so the last tried network shows what was picked
// and the request stays under way.
class NetworkChoiceTest : public adstest::AdsTest {};

// Each entry with a positive weight owns the draws above the sum before it, up to and including
// its own sum. With weights 30 and 30, A owns 1 to 30 and B 31 to 60, so 61 picks nothing.
struct PickCase {
  const char* name;
  std::vector<plist::Value> networks;
  // The raw draw, before the engine reduces it modulo 100.
  std::uint32_t draw;
  std::string picked;  // empty: none
};

class WeightedPickTest : public NetworkChoiceTest, public testing::WithParamInterface<PickCase> {};

TEST_P(WeightedPickTest, TakesTheEntryWhoseWindowHoldsTheDraw) {
  access().makeReady(GetParam().networks, {kMainMenu});
  draw(GetParam().draw);

  // The result is 2 whether or not a network was picked, so only the delegate and the busy state
  // tell the two apart.
  EXPECT_EQ(adv->showFullScreenAd(kMainMenu), 2);

  EXPECT_EQ(access().lastTried(kFullScreen), GetParam().picked);
  if (GetParam().picked.empty()) {
    // With no pick the show ends at once: the walk through the list is not tried, even though it
    // has entries.
    EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
    EXPECT_FALSE(access().busy(kFullScreen));
  } else {
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(access().busy(kFullScreen));
  }
}

// The windows are 1 to 50 and 51 to 100. Draws end at 99 and 0 picks nothing, so A wins 50 draws
// in a hundred and B 49.
const std::vector<plist::Value> kHalves{weighted("A", 50), weighted("B", 50)};
const std::vector<plist::Value> kThirties{weighted("A", 30), weighted("B", 30)};

// The cases sit on the edges of the windows. Skipped entries take up no room: T with weight 40
// owns 1 to 40 although three entries precede it. In the last case signed 32-bit sums would reach
// -2 after B and 48 after C, and draw 0 would wrongly fall to C.
INSTANTIATE_TEST_SUITE_P(
    Draws, WeightedPickTest,
    testing::Values(
        PickCase{"drawZeroPicksNothing", kHalves, 0, ""},
        PickCase{"firstWindowStartsAtOne", kHalves, 1, "A"},
        PickCase{"firstWindowIsClosedAbove", kHalves, 50, "A"},
        PickCase{"secondWindowOpensAboveTheFirst", kHalves, 51, "B"},
        PickCase{"lastDraw", kHalves, 99, "B"},
        PickCase{"drawsAreTakenModulo100", kHalves, 150, "A"},
        PickCase{"theTop32BitDraw", kHalves, UINT32_MAX, "B"},  // 4294967295 % 100 = 95
        PickCase{"singleEntryOf100DrawZero", {weighted("X", 100)}, 0, ""},
        PickCase{"singleEntryOf100Draw99", {weighted("X", 100)}, 99, "X"},
        PickCase{"belowTheSum", kThirties, 60, "B"},
        PickCase{"aboveTheSum", kThirties, 61, ""},
        PickCase{"zeroNegativeAndMissingWeightsAreSkipped",
                 {weighted("Z", 0), weighted("N", -5), plist::Dictionary{{"network", "M"}}, weighted("T", 40)},
                 20,
                 "T"},
        PickCase{"aWeightGivenAsText", {plist::Dictionary{{"network", "T"}, {"percent", "40"}}}, 40, "T"},
        PickCase{"weightsNearThe32BitLimit",
                 {weighted("A", INT_MAX), weighted("B", INT_MAX), weighted("C", 50)},
                 50,
                 "A"},
        // Draw 0 passes every window, so the sum grows past 32 bits before the last entry.
        PickCase{"aSumPastThe32BitLimitDoesNotWrapIntoALaterWindow",
                 {weighted("A", INT_MAX), weighted("B", INT_MAX), weighted("C", 50)},
                 0,
                 ""}),
    testsupport::CaseName());

struct WalkCase {
  const char* name;
  std::vector<plist::Value> networks;
  std::uint32_t draw;
  // The network started by the pick, then by each failure; "failed" for the all-failed end.
  std::vector<std::string> started;
};

class PriorityWalkTest : public NetworkChoiceTest, public testing::WithParamInterface<WalkCase> {};

// The walk starts at the head of the list, wherever the pick was, and passes over an entry that
// names the network just tried.
TEST_P(PriorityWalkTest, MovesOnInListOrderAfterEachFailure) {
  access().makeReady(GetParam().networks, {kMainMenu});
  draw(GetParam().draw);
  adv->showFullScreenAd(kMainMenu);

  std::vector<std::string> started{access().lastTried(kFullScreen)};
  // Ends at the all-failed report, or one step beyond the expected length, so a walk that never
  // ends fails the test and does not hang it.
  while (delegate->calls.empty() && started.size() <= GetParam().started.size()) {
    access().fail();
    // After the last failure the last tried network keeps its old name, so the end is written as a
    // word of its own.
    started.push_back(delegate->calls.empty() ? access().lastTried(kFullScreen) : "failed");
  }

  EXPECT_EQ(started, GetParam().started);
  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  // The position is back at the head, ready for the next show's walk.
  EXPECT_EQ(access().priorityIndex(), 0);
  EXPECT_FALSE(access().busy(kFullScreen));
}

// In the first case B is drawn, the walk begins at A and then reaches B a second time. In the
// third, B at the head was just tried and is passed over, A is started, the second A is passed
// over, and C ends the list. Entries of weight 0 are never drawn but are started by the walk.
INSTANTIATE_TEST_SUITE_P(
    Lists, PriorityWalkTest,
    testing::Values(WalkCase{"aPickedEntryAfterTheFirstIsStartedAgain",
                             {weighted("A", 0), weighted("B", 100)},
                             50,
                             {"B", "A", "B", "failed"}},
                    WalkCase{"thePickedFirstEntryIsSkipped",
                             {weighted("A", 50), weighted("B", 50)},
                             10,
                             {"A", "B", "failed"}},
                    WalkCase{"aNeighbourNamingTheNetworkJustTriedIsSkipped",
                             {weighted("B", 100), weighted("A", 0), weighted("A", 0), weighted("C", 0)},
                             10,
                             {"B", "A", "C", "failed"}}),
    testsupport::CaseName());

// This network fails inside the show itself. Being the only entry, it is passed over by the walk,
// so the failure is reported before the result comes back.
TEST_F(NetworkChoiceTest, AGreyStripeEntryFailsBeforeTheShowReturns) {
  access().makeReady({weighted("GreyStripe", 100)}, {kMainMenu});
  draw(7);

  EXPECT_EQ(adv->showFullScreenAd(kMainMenu), 2);

  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  EXPECT_EQ(access().lastTried(kFullScreen), "GreyStripe");
  EXPECT_EQ(access().priorityIndex(), 0);
  EXPECT_FALSE(access().busy(kFullScreen));
}

TEST_F(NetworkChoiceTest, AnEmptyListEndsInTheAllFailedHandler) {
  access().makeReady({}, {kMainMenu});

  EXPECT_EQ(adv->showFullScreenAd(kMainMenu), 2);
  // A failure with no entries to walk through reports again, which accounts for the second call.
  access().fail();

  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0", "AllNetworksFailed 0"}));
  EXPECT_FALSE(access().busy(kFullScreen));
}

TEST_F(NetworkChoiceTest, AMobClixEntryWithoutItsViewStartsNothing) {
  // The list alone is filled in here, without the client view that the entry would need.
  access().makeReady({weighted("MobClix", 100)}, {kMainMenu});

  EXPECT_EQ(adv->showFullScreenAd(kMainMenu), 2);

  EXPECT_EQ(access().lastTried(kFullScreen), "MobClix");
  EXPECT_TRUE(delegate->calls.empty());
  // Nothing reported: the request stays under way.
  EXPECT_TRUE(access().busy(kFullScreen));
}

// The only full-screen network is "MobClix", preloaded as the configuration starts it; the
// Mobclix client answers every request at once, with an advertisement or, once the test
// says so, without. The delegate only records.
class MobClixChoiceTest : public adstest::AdsClientsTest {
 protected:
  MobClixChoiceTest() {
    // With an engine set, the delegate would answer the first full-screen report with a show of
    // its own and use up the preloaded advertisement.
    delegate->engine = nullptr;
    // Reads the serves flag at each request, so a test can change the outcome at any time.
    mobclix->answer = [this](services::MobclixAdView& view) {
      if (serves) {
        view.reportAdLoaded();
      } else {
        view.reportAdFailed();
      }
    };
  }

  void startWithMobClix() {
    start({{"end_data", 1},
           {"fullscreen_show_in_mainmenu", 1},
           {"fullscreen", plist::Array{weighted("MobClix", 100)}}});
    // Drops the reports of the start, so each test sees only what its own show causes.
    delegate->calls.clear();
  }
  // The topmost view of the window, or null when the window is empty.
  ui::View* placedView() { return window().subviews().empty() ? nullptr : window().subviews().back().get(); }

  bool serves = true;
};

TEST_F(MobClixChoiceTest, ALoadedMobClixAdvertisementIsPlacedAtOnce) {
  startWithMobClix();

  EXPECT_EQ(adv->showFullScreenAd(kMainMenu), 2);

  EXPECT_EQ(delegate->calls, Calls{"AdViewOpen yes"});
  ASSERT_NE(placedView(), nullptr);
  EXPECT_NE(placedView()->viewWithTag(11), nullptr);
  // The preload is the only request: placing the loaded advertisement asks for no other.
  EXPECT_EQ(mobclix->rectangleFetches, 1);
}

TEST_F(MobClixChoiceTest, AMobClixMissWalksOnAndAsksForTheNextAdvertisement) {
  // Has to come before the start, because the preload is requested and answered during it.
  serves = false;
  startWithMobClix();

  EXPECT_EQ(adv->showFullScreenAd(kMainMenu), 2);

  // The list has a single entry, the one that just missed, so the walk finds nothing else to
  // start.
  EXPECT_EQ(delegate->calls, Calls{"AllNetworksFailed 0"});
  EXPECT_TRUE(window().subviews().empty());
  EXPECT_FALSE(access().busy(kFullScreen));
  // The preload at the start, then the one after the miss.
  EXPECT_EQ(mobclix->rectangleFetches, 2);
}

}  // namespace
