#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/services/ad_mobclix.h"
#include "tests/ads/ads_fullscreen_support.h"

namespace {

using adstest::entry;

// Networks of unknown names start nothing, so the last tried network shows what was picked
// and the request stays under way.
class NetworkChoiceTest : public adstest::EngineTest {};

struct PickCase {
  const char* name;
  std::vector<plist::Value> networks;
  std::uint32_t draw;
  std::string picked;  // empty: none
};

TEST_F(NetworkChoiceTest, WeightedPickTakesTheEntryWhoseWindowHoldsTheDraw) {
  const std::vector<plist::Value> halves{entry("A", 50), entry("B", 50)};
  const std::vector<plist::Value> thirties{entry("A", 30), entry("B", 30)};
  const std::vector<PickCase> cases{
      {"draw 0 picks nothing", halves, 0, ""},
      {"first window starts at 1", halves, 1, "A"},
      {"first window is closed above", halves, 50, "A"},
      {"second window opens above the first", halves, 51, "B"},
      {"last draw", halves, 99, "B"},
      {"draws are taken modulo 100", halves, 150, "A"},
      {"the top 32-bit draw", halves, UINT32_MAX, "B"},  // 4294967295 % 100 = 95
      {"single entry of 100, draw 0", {entry("X", 100)}, 0, ""},
      {"single entry of 100, draw 99", {entry("X", 100)}, 99, "X"},
      {"below the sum", thirties, 60, "B"},
      {"above the sum", thirties, 61, ""},
      {"zero, negative and missing weights are skipped",
       {entry("Z", 0), entry("N", -5), plist::Dictionary{{"network", "M"}}, entry("T", 40)},
       20,
       "T"},
      {"a weight given as text", {plist::Dictionary{{"network", "T"}, {"percent", "40"}}}, 40, "T"},
      {"weights near the 32-bit limit", {entry("A", INT_MAX), entry("B", INT_MAX), entry("C", 50)}, 50, "A"},
  };
  for (const PickCase& pickCase : cases) {
    SCOPED_TRACE(pickCase.name);
    Advertisements engine;
    engine.setDelegate(delegate);
    AdvertisementsTestAccess engineAccess(engine);
    engineAccess.makeReady(pickCase.networks, {Advertisements::kMomentMainMenu});
    delegate->calls.clear();
    draw(pickCase.draw);

    EXPECT_EQ(engine.showFullScreenAd(Advertisements::kMomentMainMenu), 2);

    EXPECT_EQ(engineAccess.lastTried(), pickCase.picked);
    if (pickCase.picked.empty()) {
      EXPECT_EQ(delegate->calls, std::vector<std::string>{"AllNetworksFailed 0"});
      EXPECT_FALSE(engineAccess.busy());
    } else {
      EXPECT_TRUE(delegate->calls.empty());
      EXPECT_TRUE(engineAccess.busy());
    }
  }
}

struct WalkCase {
  const char* name;
  std::vector<plist::Value> networks;
  std::uint32_t draw;
  // The network started by the pick, then by each failure; "failed" for the all-failed end.
  std::vector<std::string> started;
};

TEST_F(NetworkChoiceTest, PriorityWalkMovesOnInListOrderAfterEachFailure) {
  const std::vector<WalkCase> cases{
      {"a picked entry after the first is started again", {entry("A", 0), entry("B", 100)}, 50, {"B", "A", "B", "failed"}},
      {"the picked first entry is skipped", {entry("A", 50), entry("B", 50)}, 10, {"A", "B", "failed"}},
      {"a neighbour naming the network just tried is skipped",
       {entry("B", 100), entry("A", 0), entry("A", 0), entry("C", 0)},
       10,
       {"B", "A", "C", "failed"}},
  };
  for (const WalkCase& walk : cases) {
    SCOPED_TRACE(walk.name);
    Advertisements engine;
    engine.setDelegate(delegate);
    AdvertisementsTestAccess engineAccess(engine);
    engineAccess.makeReady(walk.networks, {Advertisements::kMomentMainMenu});
    delegate->calls.clear();
    draw(walk.draw);
    engine.showFullScreenAd(Advertisements::kMomentMainMenu);

    std::vector<std::string> started{engineAccess.lastTried()};
    while (delegate->calls.empty() && started.size() <= walk.started.size()) {
      engineAccess.fail();
      started.push_back(delegate->calls.empty() ? engineAccess.lastTried() : "failed");
    }

    EXPECT_EQ(started, walk.started);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"AllNetworksFailed 0"});
    EXPECT_EQ(engineAccess.priorityIndex(), 0);
    EXPECT_FALSE(engineAccess.busy());
  }
}

TEST_F(NetworkChoiceTest, AGreyStripeEntryFailsBeforeTheShowReturns) {
  access.makeReady({entry("GreyStripe", 100)}, {Advertisements::kMomentMainMenu});
  draw(7);

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_EQ(delegate->calls, std::vector<std::string>{"AllNetworksFailed 0"});
  EXPECT_EQ(access.lastTried(), "GreyStripe");
  EXPECT_EQ(access.priorityIndex(), 0);
  EXPECT_FALSE(access.busy());
}

TEST_F(NetworkChoiceTest, AnEmptyListEndsInTheAllFailedHandler) {
  access.makeReady({}, {Advertisements::kMomentMainMenu});

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  access.fail();

  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"AllNetworksFailed 0", "AllNetworksFailed 0"}));
  EXPECT_FALSE(access.busy());
}

TEST_F(NetworkChoiceTest, AMobClixEntryWithoutItsViewStartsNothing) {
  access.makeReady({entry("MobClix", 100)}, {Advertisements::kMomentMainMenu});

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_EQ(access.lastTried(), "MobClix");
  EXPECT_TRUE(delegate->calls.empty());
  // Nothing reported: the request stays under way.
  EXPECT_TRUE(access.busy());
}

// A Mobclix network that answers every request at once, with an advertisement or without.
class AnsweringMobclix : public services::MobclixService {
 public:
  void fetch(services::MobclixAdView& view) override {
    ++fetches;
    if (serves) {
      view.reportAdLoaded();
    } else {
      view.reportAdFailed();
    }
  }
  bool serves = true;
  int fetches = 0;
};

class MobClixChoiceTest : public NetworkChoiceTest {
 protected:
  MobClixChoiceTest() { services::MobclixService::install(mobclix); }
  ~MobClixChoiceTest() override { services::MobclixService::install(nullptr); }

  // "MobClix" as the only full-screen network, preloaded as the configuration starts it.
  void startWithMobClix() {
    const plist::Value mobclixEntry = plist::Dictionary{{"network", "MobClix"}, {"key0", "mobclix-key"}, {"percent", 100}};
    adstest::serveAdConfiguration(server, {{"fullscreen_show_in_mainmenu", 1}, {"fullscreen", plist::Array{mobclixEntry}}});
    adv.initAdSystem("1003", delegate);
    settle();
    delegate->calls.clear();
  }
  ui::View* placedView() { return window().subviews().empty() ? nullptr : window().subviews().back().get(); }

  std::shared_ptr<AnsweringMobclix> mobclix = std::make_shared<AnsweringMobclix>();
};

TEST_F(MobClixChoiceTest, ALoadedMobClixAdvertisementIsPlacedAtOnce) {
  startWithMobClix();

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_EQ(delegate->calls, std::vector<std::string>{"AdViewOpen yes"});
  ASSERT_NE(placedView(), nullptr);
  EXPECT_NE(placedView()->viewWithTag(11), nullptr);
  EXPECT_EQ(mobclix->fetches, 1);
}

TEST_F(MobClixChoiceTest, AMobClixMissWalksOnAndAsksForTheNextAdvertisement) {
  mobclix->serves = false;
  startWithMobClix();

  EXPECT_EQ(adv.showFullScreenAd(Advertisements::kMomentMainMenu), 2);

  EXPECT_EQ(delegate->calls, std::vector<std::string>{"AllNetworksFailed 0"});
  EXPECT_TRUE(window().subviews().empty());
  EXPECT_FALSE(access.busy());
  // The preload at the start, then the one after the miss.
  EXPECT_EQ(mobclix->fetches, 2);
}

}  // namespace
