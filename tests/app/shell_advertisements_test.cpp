#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "platform/plist/property_list.h"
#include "tests/app/shell_fixture.h"

namespace {

// The application as it ships: its ad engine asks the build's ad server, which cannot be
// reached, and the launch goes on without advertisements.
class ShellAdvertisementsTest : public shelltest::ShellTest {
 protected:
  std::vector<std::string> adLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : log_.lines()) {
      if (line == "AppSToreMode" || line == "Failed" || line == "Initialized") lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(ShellAdvertisementsTest, WithTheNetworkDownTheEngineFailsWithinTheLaunch) {
  launch();
  EXPECT_EQ(adLines(), (std::vector<std::string>{"Failed"})) << "no fetch is started";
  ASSERT_TRUE(settle());
  EXPECT_NE(app_->viewMenu(), nullptr);
}

TEST_F(ShellAdvertisementsTest, AnAdServerThatRefusesFailsAndTheShellGoesOn) {
  environment_.setNetwork(net::NetworkMode::on);
  launch();
  EXPECT_EQ(adLines(), (std::vector<std::string>{"AppSToreMode"}));
  ASSERT_TRUE(settle());
  EXPECT_EQ(adLines(), (std::vector<std::string>{"AppSToreMode", "Failed"}));
  EXPECT_NE(app_->viewMenu(), nullptr);
}

// The loopback server as the ad server, with a configuration that enables banners at
// start-up only and has no banner network of its own: each banner show at that moment asks
// the mediation service, which answers that none came; a show at any other moment asks
// nothing.
class ShellStartUpBannerTest : public shelltest::ShellTest {
 protected:
  ShellStartUpBannerTest() : ShellTest(shelltest::resourcesDir(), std::nullopt, true) {
    server_.serve("/stackwell/adserver.php", plist::toXml(plist::Dictionary{{"url", server_.url("/ads/config")}}));
    server_.serve("/ads/config", plist::toXml(plist::Dictionary{
                                     {"end_data", 1}, {"other_show_in_startup", 1}, {"adwhirl_key", "whirl-key"}}));
    environment_.setNetwork(net::NetworkMode::on);
  }

  std::size_t bannerRequests() {
    settle();
    const std::vector<std::string> lines = log_.lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("Roller Failed To Receive Ad");
    }));
  }
};

TEST_F(ShellStartUpBannerTest, TheFirstBannerIsShownForTheStartUpMoment) {
  launchFirstRun();
  ASSERT_TRUE(log_.contains("Initialized"));
  log_.clear();
  app_->firstAdLoaded(false);
  EXPECT_EQ(bannerRequests(), 1u);
  app_->firstAdLoaded(false);
  EXPECT_EQ(bannerRequests(), 2u);
}

}  // namespace
