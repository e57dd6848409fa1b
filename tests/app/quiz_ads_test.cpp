#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/plist/property_list.h"
#include "platform/services/ad_mediation.h"
#include "platform/ui/button.h"
#include "tests/app/menu_fixture.h"
#include "tests/app/quiz_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/fixed_chance_draw.h"

namespace quiztest {
namespace {

using testsupport::Pixel;

const Pixel kBlack{0, 0, 0, 255};
const Pixel kHouseRed{200, 0, 0, 255};
// The "Continue" button of a full-screen advertisement.
constexpr base::Point kContinue{160, 400};

// The loopback server as ad server, with a configuration whose only full-screen network is
// the house advertisement, enabled at one moment, and banners enabled at start-up, the
// moment every banner show passes. The network is up from the launch on, so the
// configuration is accepted and the house image cached before the test begins.
class QuizAdsTest : public QuizTest {
 protected:
  explicit QuizAdsTest(const std::string& fullScreenMoment) : QuizTest(AdServer::loopback) {
    server_.serve("/stackwell/adserver.php", plist::toXml(plist::Dictionary{{"url", server_.url("/ads/config")}}));
    const plist::Dictionary house{{"network", "KestrinFS"},
                                  {"key0", "https://store.example/app"},
                                  {"key1", server_.url("/ads/house.png")},
                                  {"percent", 100}};
    server_.serve("/ads/config", plist::toXml(plist::Dictionary{{"end_data", 1},
                                                                 {fullScreenMoment, 1},
                                                                 {"fullscreen", plist::Array{house}},
                                                                 {"adwhirl_key", "whirl-key"},
                                                                 {"other_show_in_startup", 1}}));
    server_.serve("/ads/house.png", {200, menutest::iconPng(200, 0, 0), "image/png"});
    environment_.setNetwork(net::NetworkMode::on);
  }

  void SetUp() override {
    QuizTest::SetUp();
    // The content server has no newer catalogue; "Cancel" keeps the bundled one.
    if (frontAlert() != nullptr) tapAlertButton(1);
    ASSERT_TRUE(settle());
  }

  // Its black frame covers the screen, its image the middle.
  bool houseAdInFront() {
    const testsupport::Screen screen = render();
    return screen.at(5, 300) == kBlack && screen.at(160, 240) == kHouseRed;
  }

  // The mediation view's answers since the log was cleared: this build's mediation service
  // answers every banner request that none came.
  std::size_t bannerRequests() {
    settle();
    const std::vector<std::string> lines = log_.lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("Roller Failed To Receive Ad");
    }));
  }

  void tapFindOutNow() { tap(*player().viewStart()->buttonStart()); }

  testsupport::FixedChanceDraw draw_{50};
};

struct MomentCase {
  std::string name;
  std::string fullScreenMoment;
  bool shownByFindOutNow;
  bool shownByTryAnother;

  friend void PrintTo(const MomentCase& c, std::ostream* out) { *out << c.name; }
};

class QuizAdMomentsTest : public QuizAdsTest, public testing::WithParamInterface<MomentCase> {
 protected:
  QuizAdMomentsTest() : QuizAdsTest(GetParam().fullScreenMoment) {}
};

TEST_P(QuizAdMomentsTest, FindOutNowShowsTheMainMenuMomentAndTryAnotherTheBetweenLevelsMoment) {
  ASSERT_NE(open(storeQuiz("moments", quizWithValues({{"0"}}))), nullptr);
  tapFindOutNow();
  const bool shown = houseAdInFront();
  EXPECT_EQ(shown, GetParam().shownByFindOutNow);
  if (shown) tap(kContinue);
  finishFade();
  answer();
  declinePublishing();

  tap(*resultPage().buttonTryAnother());
  wait(1);
  // The catalogue's own hide comes before the show, or it would take this one away.
  EXPECT_EQ(houseAdInFront(), GetParam().shownByTryAnother);
  EXPECT_EQ(app_->viewMenu()->frame().x(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, QuizAdMomentsTest,
    testing::Values(MomentCase{"MainMenu", "fullscreen_show_in_mainmenu", true, false},
                    MomentCase{"BetweenLevels", "fullscreen_show_in_between_level", false, true}),
    testsupport::CaseName());

class QuizMainMenuAdTest : public QuizAdsTest {
 protected:
  QuizMainMenuAdTest() : QuizAdsTest("fullscreen_show_in_mainmenu") {}
};

TEST_F(QuizMainMenuAdTest, FindOutNowClosesTheAdvertisementOnScreenThenShowsItsOwnThenTheBanner) {
  ASSERT_NE(open(storeQuiz("first", quizWithValues({{"0"}}))), nullptr);
  tapFindOutNow();
  ASSERT_TRUE(houseAdInFront());
  // The shell puts the next quiz over it; the engine still counts that advertisement as on
  // screen and refuses to show another until it is closed.
  ASSERT_NE(open(storeQuiz("second", quizWithValues({{"0"}}))), nullptr);
  ASSERT_FALSE(houseAdInFront());
  log_.clear();
  tapFindOutNow();
  EXPECT_TRUE(houseAdInFront());
  std::vector<std::string> calls = log_.lines();
  std::erase_if(calls, [](const std::string& line) {
    return line != "AdWillClose" && line != "AdWillOpen" && line != "Failed" && line != "UIViewQuestion Initialized";
  });
  // No banner has ever come, so the banner show fails.
  EXPECT_EQ(calls, (std::vector<std::string>{"AdWillClose", "AdWillOpen", "Failed", "UIViewQuestion Initialized"}));
}

TEST_F(QuizMainMenuAdTest, ReturningToTheCatalogueClosesTheAdvertisementOnScreen) {
  ASSERT_NE(open(storeQuiz("covered", quizWithValues({{"0"}}))), nullptr);
  tapFindOutNow();
  ASSERT_TRUE(houseAdInFront());
  log_.clear();
  // What "See All" does; the advertisement covers its button.
  app_->gotoMenu();
  EXPECT_TRUE(log_.contains("AdWillClose"));
  wait(1);
  EXPECT_EQ(app_->viewMenu()->frame().x(), 0);
  EXPECT_FALSE(houseAdInFront()) << "the catalogue is not left under the advertisement";
}

TEST_F(QuizMainMenuAdTest, FindOutNowAndEveryAnswerAskForAStartUpBanner) {
  ASSERT_NE(open(storeQuiz("banner", quizWithValues({{"0"}, {"0"}}))), nullptr);
  log_.clear();
  tapFindOutNow();
  tap(kContinue);
  finishFade();
  EXPECT_EQ(bannerRequests(), 1u);
  answer();
  EXPECT_EQ(bannerRequests(), 2u);
  answer();
  EXPECT_EQ(bannerRequests(), 3u);
}

// The mediation service, played by the test: it delivers a banner as soon as its view
// starts, so that the shell places a banner at start-up and the quiz has one on screen.
class BannerAtStart : public services::AdMediationService {
 public:
  void fetch(services::AdMediationView& view, services::MediationFetch why) override {
    if (why == services::MediationFetch::start) {
      view.reportAdReceived("TestNetwork", std::make_shared<ui::View>(base::Rect{0, 0, 320, 50}));
    }
  }
};

class QuizBannerTest : public QuizAdsTest {
 protected:
  QuizBannerTest() : QuizAdsTest("fullscreen_show_in_mainmenu") {
    services::AdMediationService::install(std::make_shared<BannerAtStart>());
  }
  ~QuizBannerTest() override { services::AdMediationService::install(nullptr); }

  // The banner's comings and goings since the log was cleared.
  std::vector<std::string> bannerCalls() const {
    std::vector<std::string> calls = log_.lines();
    std::erase_if(calls, [](const std::string& line) {
      return line != "AdWillClose" && line != "AdWillOpen" && line != "Failed";
    });
    return calls;
  }
};

// A banner on screen is taken down before each answer shows it again: a banner already on
// screen would refuse the show.
TEST_F(QuizBannerTest, EveryAnswerTakesTheBannerDownBeforeShowingItAgain) {
  ASSERT_TRUE(log_.contains("AdWillOpen")) << "the start-up banner is on screen";
  ASSERT_NE(open(storeQuiz("banner", quizWithValues({{"0"}, {"0"}}))), nullptr);
  tapFindOutNow();
  tap(kContinue);
  finishFade();
  for (int question = 0; question < 2; ++question) {
    SCOPED_TRACE(question);
    log_.clear();
    answer();
    EXPECT_EQ(bannerCalls(), (std::vector<std::string>{"AdWillClose", "AdWillOpen"}));
  }
}

}  // namespace
}  // namespace quiztest
