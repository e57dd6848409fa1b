#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "platform/base/bytes.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/wall_clock.h"
#include "platform/store/application.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/control.h"
#include "platform/ui/window.h"
#include "tests/support/app_environment.h"
#include "tests/support/content_server.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/ui_harness.h"

namespace shelltest {

inline constexpr const char* kSocialKey = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kSocialSecret = "fedcba9876543210fedcba9876543210";
inline constexpr const char* kBaseUrlPath = "/stackwell/omnideck_baseurl.php";
inline constexpr const char* kDefaultLinkPath = "/stackwell/omnideck_v2";

// 5 November 2009 at noon UTC: the same calendar day in every time zone from UTC-11 to UTC+11.
inline base::WallTime dayOne() { return base::WallTime(std::chrono::seconds(1257422400)); }
inline base::WallTime daysLater(int days) { return dayOne() + std::chrono::hours(24 * days); }

inline base::Bytes bytesOf(const std::string& text) { return base::Bytes(text.begin(), text.end()); }
inline std::string textOf(const base::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline base::Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return base::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::filesystem::path resourcesDir() { return std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources"; }

// The application on a fresh data folder, with one loopback server as its content and social
// server, the network forced down and the wall clock pinned to dayOne(). Each test launches
// it when its stored state is ready.
class ShellTest : public testsupport::UiTest {
 protected:
  // contentServer: the loopback server's origin unless another is named. The ad server is
  // one that refuses, or the loopback server too. The store-page link is the build's unless
  // another is named.
  explicit ShellTest(const std::filesystem::path& resources = resourcesDir(),
                     const std::optional<std::string>& contentServer = std::nullopt, bool adsFromTheServer = false,
                     const std::optional<std::string>& storeLink = std::nullopt)
      : environment_(testsupport::AppEnvironment::Options{
            .contentServer = contentServer.value_or(server_.origin()),
            .socialServer = server_.origin(),
            .resources = resources,
            .network = net::NetworkMode::off,
            .adServer = adsFromTheServer ? server_.origin() : testsupport::kRefusingOrigin,
            .storeLink = storeLink}) {
    base::setWallClockOverride(dayOne());
  }

  ~ShellTest() override {
    // The first-run thread and every request end before the stores go.
    settle();
    store::Application::shared().setDelegate(nullptr);
    app_.reset();
    base::setWallClockOverride(std::nullopt);
    base::process_random::setSource({});
  }

  std::shared_ptr<ui::Window> windowPointer() {
    return std::static_pointer_cast<ui::Window>(window().shared_from_this());
  }

  // A new delegate on the window, launched as the host launches it.
  void launch() {
    app_ = std::make_shared<MindlarkAppDelegate>(windowPointer());
    store::Application::shared().setDelegate(app_.get());
    app_->applicationDidFinishLaunching(store::Application::shared());
  }

  // The next launch: the run so far ends, the store is read again from its file.
  void relaunch() {
    ASSERT_TRUE(settle());
    store::Application::shared().setDelegate(nullptr);
    app_.reset();
    const std::vector<std::shared_ptr<ui::View>> views = window().subviews();
    for (const auto& view : views) view->removeFromSuperview();
    environment_.reopen();
    launch();
  }

  // Launches on a fresh folder and waits for the first-run cache to open the catalogue.
  void launchFirstRun() {
    launch();
    ASSERT_TRUE(settle());
    ASSERT_NE(app_->viewMenu(), nullptr);
  }

  store::UserDefaults& defaults() { return environment_.defaults(); }
  std::string storedText(std::string_view key) { return defaults().text(key).value_or("<missing>"); }
  std::string storedData(std::string_view key) {
    const auto data = defaults().data(key);
    return data ? textOf(*data) : "<missing>";
  }

  ui::AlertView* frontAlert() { return ui::AlertView::frontmost(window()); }
  // Taps the alert's button as a person would and lets its fade-out end.
  void tapAlertButton(int index) {
    ui::AlertView* alert = frontAlert();
    ASSERT_NE(alert, nullptr);
    // The alert lays its buttons out in the display pass.
    window().displayPass();
    tap(*alert->button(index));
    wait(ui::AlertView::kFadeSeconds);
  }

  std::size_t baseUrlRequests() const { return server_.receivedFor(kBaseUrlPath).size(); }

  base::LogCapture log_;
  // The social network's key and secret, given to the build's settings through the environment.
  testsupport::ScopedEnvironment credentials_{testsupport::ScopedEnvironment::Values{
      {"MINDLARK_SOCIAL_KEY", kSocialKey}, {"MINDLARK_SOCIAL_SECRET", kSocialSecret}}};
  testsupport::ContentServer server_;
  testsupport::AppEnvironment environment_;
  std::shared_ptr<MindlarkAppDelegate> app_;
};

}  // namespace shelltest
