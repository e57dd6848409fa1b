#pragma once

#include <functional>
#include <memory>

#include "platform/host/options.h"
#include "platform/runloop/run_loop.h"
#include "platform/store/application.h"
#include "platform/ui/window.h"

namespace host {

// What the host has made before the application launches. The process's stores
// (store::userDefaults(), store::resources(), store::documents(), store::settings()) are
// installed by then too, from the options.
struct LaunchContext {
  const Options& options;
  runloop::RunLoop& runLoop;
  std::shared_ptr<ui::Window> window;
};

// Makes the application's delegate; the host keeps it for the run, makes it the
// application object's delegate and then sends it did-finish-launching.
using ApplicationFactory = std::function<std::shared_ptr<store::ApplicationDelegate>(const LaunchContext& context)>;

// The whole process after the command line: the stores, the run loop (on the virtual clock
// or the real one), the window and the application, which the window host or, headless,
// the script then drives; at the end the application object's terminate. SIGINT and
// SIGTERM end the run the same way. Returns the process's exit status (after a signal, 128
// plus its number).
//
// The delegate and the window are released before the run loop, whose end joins the
// background threads: these must hold the delegate weakly. The stores outlive them.
int run(const Options& options, const ApplicationFactory& makeApplication);

}  // namespace host
