/*
 * Keeps one application running for the whole process and lets a fuzz input start it again from a
 * known state. The constructor launches it once on a pinned day without network and saves the
 * store file that launch leaves. From then on restoreStore() copies that file back, and relaunch()
 * ends the run, reopens the store and launches again.
 */
#include "fuzz/support/fuzz_app.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/base/random.h"
#include "platform/base/wall_clock.h"
#include "platform/store/application.h"
#include "platform/store/environment.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/control.h"
#include "platform/ui/window.h"

namespace fuzzsupport {

namespace {

constexpr runloop::Seconds kLongestWait = 60;
constexpr runloop::Seconds kPastTheEnd = 0.01;

testsupport::AppEnvironment::Options withoutNetwork() {
  testsupport::AppEnvironment::Options options;
  options.network = net::NetworkMode::off;
  return options;
}

// 5 November 2009 at noon UTC.
constexpr std::chrono::seconds kPinnedDay{1257422400};

std::filesystem::path storeFileIn(const std::filesystem::path& folder) {
  return folder / store::UserDefaults::kFileName;
}

// A closed store keeps everything in its main file.
void replaceStoreFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // SQLite would otherwise apply a leftover write-ahead log to the file copied in.
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(to.string() + suffix);
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

FuzzApp& FuzzApp::shared(const std::string& requestsTo) {
  // Built at the first call, so a different requestsTo in a later call has no effect.
  static FuzzApp app(requestsTo);
  return app;
}

FuzzApp::FuzzApp(const std::string& requestsTo) : proxy_(requestsTo), environment_(withoutNetwork()) {
  base::setWallClockOverride(base::WallTime(kPinnedDay));
  launch();
  store::clearEnvironment();
  replaceStoreFile(storeFileIn(environment_.dataDir()), storeFileIn(snapshot_.path()));
  environment_.reopen();
}

FuzzApp::~FuzzApp() {
  endRun();
  base::setWallClockOverride(std::nullopt);
}

void FuzzApp::launch() {
  delegate_ = std::make_shared<MindlarkAppDelegate>(std::static_pointer_cast<ui::Window>(window().shared_from_this()));
  // The application gets a raw pointer while delegate_ owns the object, so endRun() clears it
  // before the reset.
  store::Application::shared().setDelegate(delegate_.get());
  delegate_->applicationDidFinishLaunching(store::Application::shared());
  settle();
}

void FuzzApp::endRun() {
  settle();
  store::Application::shared().setDelegate(nullptr);
  // A copy, because removing a view changes the window's list during the loop.
  const std::vector<std::shared_ptr<ui::View>> views = window().subviews();
  for (const auto& view : views) view->removeFromSuperview();
  delegate_.reset();
  settle();
}

void FuzzApp::paint() { window().render(1); }

void FuzzApp::resetRandom(std::uint32_t seed) {
  base::process_random::seed(seed);
  // Draws count 0, 1, 2 and start again at 0 with each call, whatever the seed.
  base::chance_random::setSource([draw = std::uint32_t{0}]() mutable { return draw++; });
}

// Negative, zero and NaN waits become 0, and 90 becomes 60.
void FuzzApp::waitAtMost(runloop::Seconds seconds) { wait(seconds > 0 ? std::min(seconds, kLongestWait) : 0); }

void FuzzApp::answerAlert(int button) {
  const ui::AlertView* alert = ui::AlertView::frontmost(window());
  if (alert == nullptr) return;
  waitAtMost(ui::AlertView::kFadeSeconds + kPastTheEnd);
  paint();
  // With a single button, a request for button 1 becomes min(1, 0) and taps button 0.
  if (const ui::Control* control = alert->button(std::min(button, alert->numberOfButtons() - 1))) tap(*control);
  waitAtMost(ui::AlertView::kFadeSeconds + kPastTheEnd);
}

std::shared_ptr<UIViewMenu> FuzzApp::openCatalogue() {
  auto screen = std::make_shared<UIViewMenu>(window().frame(), delegate(), delegate().getServerLink() + kMenuPath);
  window().addSubview(screen);
  return screen;
}

// Takes the caller's pointer by reference and empties it, so that it no longer keeps the screen
// alive during settle().
void FuzzApp::closeCatalogue(std::shared_ptr<UIViewMenu>& screen) {
  screen->removeFromSuperview();
  screen.reset();
  settle();
}

void FuzzApp::restoreStore() {
  settle();
  store::clearEnvironment();
  replaceStoreFile(storeFileIn(snapshot_.path()), storeFileIn(environment_.dataDir()));
  environment_.reopen();
}

void FuzzApp::reopenStore() {
  settle();
  environment_.reopen();
}

void FuzzApp::relaunch() {
  endRun();
  environment_.reopen();
  launch();
}

std::uint32_t seedOf(const std::uint8_t* data, std::size_t size) {
  // Empty input returns this starting value; the unsigned product wraps modulo 2^32.
  std::uint32_t hash = 2166136261u;
  for (std::size_t index = 0; index < size; ++index) hash = (hash ^ data[index]) * 16777619u;
  return hash;
}

}  // namespace fuzzsupport
