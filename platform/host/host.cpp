#include "platform/host/host.h"

#include <iostream>
#include <optional>

#include "platform/base/log.h"
#include "platform/host/exit_status.h"
#include "platform/host/headless_driver.h"
#include "platform/host/signals.h"
#include "platform/host/window_host.h"
#include "platform/net/connection.h"
#include "platform/net/reachability.h"
#include "platform/store/environment.h"
#include "platform/store/files.h"

namespace host {

namespace {

std::shared_ptr<runloop::Clock> clockFor(const Options& options) {
  if (options.clock == ClockMode::virtualTime) return std::make_shared<runloop::VirtualClock>();
  return std::make_shared<runloop::RealClock>();
}

// With no person at the screen there is no browser to show an address in.
bool recordOpenedAddress(const std::string& url) {
  base::log("Headless run: not opening " + url);
  return true;
}

// The stores for the process's life, from the options.
class InstalledEnvironment {
 public:
  explicit InstalledEnvironment(const Options& options) {
    store::installEnvironment(store::Environment::open(options.dataDir, options.resources, settingsFor(options)));
  }
  ~InstalledEnvironment() { store::clearEnvironment(); }
  InstalledEnvironment(const InstalledEnvironment&) = delete;
  InstalledEnvironment& operator=(const InstalledEnvironment&) = delete;
};

// Removing the data folder to start afresh would remove the program's resources with it.
void logIfResourcesShareTheDataFolder(const Options& options) {
  if (!resourcesShareTheDataFolder(options)) return;
  base::log("The resources folder " + options.resources.string() + " and the data folder " +
            options.dataDir.string() + " are one folder, or one holds the other: removing the data folder " +
            "removes the resources too; install to a prefix other than ~/.local, or give --data-dir another folder");
}

// A process killed while it wrote a document leaves the write's temporary file behind, which
// nothing else would ever remove. Off the main thread: the folder may be large or slow.
void sweepLeftoverTemporaries(runloop::RunLoop& runLoop) {
  runLoop.startThread([folder = store::documents().path()] {
    store::removeLeftoverTemporaries(folder, runloop::RunLoop::stopToken());
  });
}

// Closing the window, the end of a script and a signal never wait on the network: the
// loop's stop ends what the threads fetch and whatever the network thread has in flight;
// the connections and the probe end here too, so that none of them calls back or counts as
// pending while the run is taken down.
void dropPendingNetworkWork(runloop::RunLoop& runLoop) {
  runLoop.stop();
  net::Connection::cancelAll();
  net::Reachability::shared().cancelProbe();
}

// Runs the application from its launch to its terminate: in the window until the person
// closes it, or through the script.
int runApplication(const Options& options, const std::optional<std::vector<ScriptLine>>& script,
                   runloop::RunLoop& runLoop, const std::shared_ptr<ui::Window>& window, WindowHost* windowHost,
                   const ApplicationFactory& makeApplication) {
  store::Application& application = store::Application::shared();
  application.setUrlOpener(script ? store::UrlOpener(recordOpenedAddress) : store::UrlOpener());
  const std::shared_ptr<store::ApplicationDelegate> delegate = makeApplication({options, runLoop, window});
  application.setDelegate(delegate.get());
  application.launch();

  int status = kExitSuccess;
  if (windowHost) {
    windowHost->run();
  } else {
    HeadlessDriver driver(*window, runLoop, application, options.scale);
    status = driver.run(*script, scriptName(options.script.value_or("-")), std::cerr);
  }

  application.terminate();
  dropPendingNetworkWork(runLoop);
  application.setDelegate(nullptr);
  application.setUrlOpener({});
  return status;
}

// From the run loop's start to its end, which stops and joins every thread it started.
int runOnALoop(const Options& options, const std::optional<std::vector<ScriptLine>>& script, SignalStop& signals,
               const ApplicationFactory& makeApplication) {
  // The stores open (and make the data folder) only once the window is up: a run that cannot
  // show one leaves nothing behind. They outlive the run loop, whose end joins the threads
  // that use them.
  std::optional<InstalledEnvironment> environment;
  runloop::RunLoop runLoop(clockFor(options));
  const SignalStop::Target stopOnSignal(signals, runLoop);
  const auto window = std::make_shared<ui::Window>();
  std::unique_ptr<WindowHost> windowHost;
  if (!script) {
    windowHost = WindowHost::open(*window, runLoop, options.scale);
    if (!windowHost) return kExitFailure;
  }

  environment.emplace(options);
  logIfResourcesShareTheDataFolder(options);
  sweepLeftoverTemporaries(runLoop);
  net::Reachability& reachability = net::Reachability::shared();
  reachability.setMode(options.network);
  reachability.setProbeAddress(store::settings().contentServer());
  return runApplication(options, script, runLoop, window, windowHost.get(), makeApplication);
}

}  // namespace

int run(const Options& options, const ApplicationFactory& makeApplication) {
  std::optional<std::vector<ScriptLine>> script;
  if (options.headless) {
    script = loadScript(options.script.value_or("-"), std::cerr);
    if (!script) return kExitBadInput;
  }
  SignalStop signals;
  const int status = runOnALoop(options, script, signals, makeApplication);
  if (const int signal = signals.received()) return kExitSignalBase + signal;
  return status;
}

}  // namespace host
