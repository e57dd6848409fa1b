/*
 * Keeps one launched application alive for the process and gives the fuzz harnesses control of its
 * time, drawing and randomness. Construction diverts the network, pins the clock, creates the
 * delegate, launches and settles; destruction takes the delegate and the clock override away
 * again. The instance outlives a single input, so resetRandom has to run before each one for the
 * draws to repeat.
 */
#include "fuzz/support/fuzz_app.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/base/random.h"
#include "platform/base/wall_clock.h"
#include "platform/store/application.h"
#include "platform/ui/window.h"

namespace fuzzsupport {

namespace {

constexpr runloop::Seconds kLongestWait = 60;

// libcurl takes its proxy from the environment: every request then goes to the discard
// port, whatever host it names, and no name is ever looked up.
testsupport::AppEnvironment::Options divertedNetwork() {
  for (const char* variable : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    ::setenv(variable, testsupport::kRefusingOrigin, 1);
  }
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  testsupport::AppEnvironment::Options options;
  options.network = net::NetworkMode::off;
  return options;
}

// 5 November 2009 at noon UTC.
constexpr std::chrono::seconds kPinnedDay{1257422400};

}  // namespace

FuzzApp& FuzzApp::shared() {
  static FuzzApp app;
  return app;
}

FuzzApp::FuzzApp() : environment_(divertedNetwork()) {
  base::setWallClockOverride(base::WallTime(kPinnedDay));
  delegate_ = std::make_shared<MindlarkAppDelegate>(std::static_pointer_cast<ui::Window>(window().shared_from_this()));
  store::Application::shared().setDelegate(delegate_.get());
  delegate_->applicationDidFinishLaunching(store::Application::shared());
  settle();
}

FuzzApp::~FuzzApp() {
  settle();
  // The application object was given a raw pointer, so it is cleared before the delegate is
  // released.
  store::Application::shared().setDelegate(nullptr);
  const std::vector<std::shared_ptr<ui::View>> views = window().subviews();
  for (const auto& view : views) view->removeFromSuperview();
  delegate_.reset();
  settle();
  base::setWallClockOverride(std::nullopt);
}

void FuzzApp::paint() { window().render(1); }

void FuzzApp::resetRandom() {
  base::process_random::seed(1);
  // Each call installs a fresh counter, so the draws start again at 0, 1, 2.
  base::chance_random::setSource([draw = std::uint32_t{0}]() mutable { return draw++; });
}

// A negative or NaN wait becomes 0, and 90 seconds become 60.
void FuzzApp::waitAtMost(runloop::Seconds seconds) { wait(seconds > 0 ? std::min(seconds, kLongestWait) : 0); }

}  // namespace fuzzsupport
