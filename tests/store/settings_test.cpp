#include "platform/store/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "build_settings.h"

namespace store {
namespace {

template <typename T>
concept Printable = requires(std::ostream& stream, const T& value) { stream << value; };
// The social key and secret must never reach a log or a screen by way of a printed Settings.
static_assert(!Printable<Settings>);

// Sets (or, given nullptr, removes) one environment variable for the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Settings, StartFromTheBuildAndTakeTheHostsOptions) {
  Settings settings = Settings::fromBuild();
  EXPECT_EQ(settings.contentServer(), build_settings::kContentServer);
  EXPECT_EQ(settings.adServer(), build_settings::kAdServer);
  EXPECT_EQ(settings.reportHost(), build_settings::kReportHost);
  EXPECT_EQ(settings.socialServer(), build_settings::kSocialServer);
  EXPECT_EQ(settings.storeLink(), build_settings::kStoreLink);
  EXPECT_EQ(settings.storeId(), build_settings::kStoreId);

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
  ScopedEnvironment key("MINDLARK_SOCIAL_KEY", "");
  ScopedEnvironment secret("MINDLARK_SOCIAL_SECRET", nullptr);
  const Settings settings = Settings::fromBuild();
  EXPECT_EQ(settings.socialKey(), build_settings::kSocialKey);
  EXPECT_EQ(settings.socialSecret(), build_settings::kSocialSecret);
}

TEST(DefaultDataDir, FollowsTheBaseDirectoryRules) {
  ScopedEnvironment home("HOME", "/home/someone");
  {
    ScopedEnvironment dataHome("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(defaultDataDir(), "/srv/data/mindlark");
  }
  {
    ScopedEnvironment dataHome("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(defaultDataDir(), "/home/someone/.local/share/mindlark");
  }
  ScopedEnvironment dataHome("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(defaultDataDir(), "/home/someone/.local/share/mindlark");
}

}  // namespace
}  // namespace store
