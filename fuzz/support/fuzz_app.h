#pragma once

#include <memory>

#include "Classes/MindlarkAppDelegate.h"
#include "platform/runloop/clock.h"
#include "tests/support/app_environment.h"
#include "tests/support/ui_harness.h"

namespace fuzzsupport {

// The application as a harness drives it, made once per process on first use: its stores in
// a temporary folder that goes with the process, the network probe answering "down" and
// every HTTP request sent to a port that refuses, so that no address an input names is ever
// asked; the wall clock pinned to one day; a run loop on the virtual clock with the window;
// and the application launched on its bundled catalogue.
class FuzzApp : public testsupport::UiHarness {
 public:
  static FuzzApp& shared();

  ~FuzzApp();

  MindlarkAppDelegate& delegate() { return *delegate_; }

  // Draws the screen as a person would see it now (without reading the pixels back, which
  // costs more than the drawing).
  void paint();
  // Each input starts from the same draws of both random generators.
  void resetRandom();
  // Lets app time pass, a minute at the most: an input may ask for a fade of years, which
  // nobody waits for.
  void waitAtMost(runloop::Seconds seconds);

 private:
  FuzzApp();

  testsupport::AppEnvironment environment_;
  std::shared_ptr<MindlarkAppDelegate> delegate_;
};

}  // namespace fuzzsupport
