#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "platform/net/reachability.h"
#include "platform/runloop/clock.h"
#include "tests/support/app_environment.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/through_proxy.h"
#include "tests/support/ui_harness.h"

namespace fuzzsupport {

// The catalogue's address on a link, as the shell asks for it, followed by the version.
inline constexpr const char* kMenuPath = "/menu.php?version=";

// The application as a harness drives it, made once per process on first use: its stores in
// a temporary folder that goes with the process, the network probe answering "down" and
// every HTTP request sent to one origin, whatever address it names (a port that refuses, or
// the harness's own loopback server), so that no address an input names is ever asked; the
// wall clock pinned to one day; a run loop on the virtual clock with the window; and the
// application launched on its bundled catalogue.
class FuzzApp : public testsupport::UiHarness {
 public:
  // The origin counts only at the first call, which makes the application.
  static FuzzApp& shared(const std::string& requestsTo = testsupport::kRefusingOrigin);

  ~FuzzApp();

  MindlarkAppDelegate& delegate() { return *delegate_; }

  // Draws the screen as a person would see it now (without reading the pixels back, which
  // costs more than the drawing).
  void paint();
  // Each input starts from the same draws of both random generators, the process's from
  // this seed.
  void resetRandom(std::uint32_t seed = 1);
  // Lets app time pass, a minute at the most: an input may ask for a fade of years, which
  // nobody waits for.
  void waitAtMost(runloop::Seconds seconds);
  // Taps the front-most alert's button (its last one, when it has fewer) once the alert has
  // come in, and lets the alert go; nothing when no alert shows.
  void answerAlert(int button);
  void setNetwork(net::NetworkMode mode) { environment_.setNetwork(mode); }
  const testsupport::AppEnvironment& environment() const { return environment_; }

  // A catalogue screen on the link in use over the window, as the shell builds one.
  std::shared_ptr<UIViewMenu> openCatalogue();
  // Takes the screen away and lets its work end.
  void closeCatalogue(std::shared_ptr<UIViewMenu>& screen);

  // Puts the store back as the first launch left it, so that what one input wrote cannot
  // change what the next one meets.
  void restoreStore();
  // Closes the store and opens it again from its file, as the next launch reads it.
  void reopenStore();
  // Ends the run (its work, the delegate and every view of the window) and launches a new
  // delegate on what the store's file holds, as the next start of the application does.
  void relaunch();

 private:
  explicit FuzzApp(const std::string& requestsTo);

  void launch();
  void endRun();

  testsupport::ThroughProxy proxy_;
  testsupport::AppEnvironment environment_;
  testsupport::TemporaryFolder snapshot_;
  std::shared_ptr<MindlarkAppDelegate> delegate_;
};

// The input's own seed (FNV-1a of its bytes), the same at every run of it, on every build.
std::uint32_t seedOf(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzsupport
