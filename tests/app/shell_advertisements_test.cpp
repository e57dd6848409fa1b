#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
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

}  // namespace
