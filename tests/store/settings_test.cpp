/*
 * Checks where settings come from: build constants first, then environment variables for the
 * social key and secret, then the setters a host calls. It also checks how the data directory
 * follows from HOME and XDG_DATA_HOME. Environment changes are scoped objects, so a case holds its
 * variables until its block ends.
 */
#include "platform/store/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "build_settings.h"
#include "tests/support/scoped_environment.h"

namespace store {
namespace {

// True for a type when writing a const value of it to an ostream compiles.
template <typename T>
concept Printable = requires(std::ostream& stream, const T& value) { stream << value; };
// The social key and secret must never reach a log or a screen by way of a printed Settings.
static_assert(!Printable<Settings>);

using testsupport::ScopedEnvironment;

TEST(Settings, StartFromTheBuildAndTakeTheHostsOptions) {
  Settings settings = Settings::fromBuild();
  EXPECT_EQ(settings.contentServer(), build_settings::kContentServer);
  EXPECT_EQ(settings.adServer(), build_settings::kAdServer);
  EXPECT_EQ(settings.reportHost(), build_settings::kReportHost);
  EXPECT_EQ(settings.socialServer(), build_settings::kSocialServer);
  EXPECT_EQ(settings.storeLink(), build_settings::kStoreLink);
  EXPECT_EQ(settings.storeId(), build_settings::kStoreId);

  // Each address has its own port, so a setter that wrote to a neighbouring field would show up in
  // the checks.
  settings.setContentServer("http://127.0.0.1:8080");
  settings.setAdServer("http://127.0.0.1:8081");
  settings.setReportHost("http://127.0.0.1:8082");
  settings.setSocialServer("http://127.0.0.1:8083");
  settings.setStoreLink("http://127.0.0.1:8084/app");
  settings.setStoreId("42");
  EXPECT_EQ(settings.contentServer(), "http://127.0.0.1:8080");
  EXPECT_EQ(settings.adServer(), "http://127.0.0.1:8081");
  EXPECT_EQ(settings.reportHost(), "http://127.0.0.1:8082");
  EXPECT_EQ(settings.socialServer(), "http://127.0.0.1:8083");
  EXPECT_EQ(settings.storeLink(), "http://127.0.0.1:8084/app");
  EXPECT_EQ(settings.storeId(), "42");
}

TEST(Settings, TheSocialKeyAndSecretComeFromTheEnvironmentWhenItHasThem) {
  {
    ScopedEnvironment key("MINDLARK_SOCIAL_KEY", "0123456789abcdef0123456789abcdef");
    ScopedEnvironment secret("MINDLARK_SOCIAL_SECRET", "fedcba9876543210fedcba9876543210");
    const Settings settings = Settings::fromBuild();
    EXPECT_EQ(settings.socialKey(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(settings.socialSecret(), "fedcba9876543210fedcba9876543210");
  }
  // A variable that is set but empty counts as not given, just like one that is absent, and the
  // build's value is used.
  ScopedEnvironment key("MINDLARK_SOCIAL_KEY", "");
  ScopedEnvironment secret("MINDLARK_SOCIAL_SECRET", std::nullopt);
  const Settings settings = Settings::fromBuild();
  EXPECT_EQ(settings.socialKey(), build_settings::kSocialKey);
  EXPECT_EQ(settings.socialSecret(), build_settings::kSocialSecret);
}

TEST(DefaultDataDir, FollowsTheBaseDirectoryRules) {
  ScopedEnvironment home("HOME", "/home/someone");
  {
    // An absolute XDG_DATA_HOME wins over HOME, and the program's folder name is appended to it.
    ScopedEnvironment dataHome("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(defaultDataDir(), "/srv/data/mindlark");
  }
  {
    // The base directory specification has relative paths ignored, so the default below HOME
    // applies.
    ScopedEnvironment dataHome("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(defaultDataDir(), "/home/someone/.local/share/mindlark");
  }
  ScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(defaultDataDir(), "/home/someone/.local/share/mindlark");
}

}  // namespace
}  // namespace store
