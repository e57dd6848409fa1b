#include "platform/host/host.h"

#include <iostream>
#include <optional>

#include "platform/base/log.h"
#include "platform/host/exit_status.h"
#include "platform/host/headless_driver.h"
#include "platform/host/window_host.h"
#include "platform/net/connection.h"
#include "platform/net/reachability.h"
#include "platform/store/environment.h"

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

// The run loop joins the network thread as it ends, and that thread runs until the last
// reply or probe time-out: drop what nobody will read, so that closing the window or the end
// of a script never waits on the network.
void dropPendingNetworkWork() {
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
  dropPendingNetworkWork();
  application.setDelegate(nullptr);
  application.setUrlOpener({});
  return status;
}

}  // namespace

int run(const Options& options, const ApplicationFactory& makeApplication) {
  std::optional<std::vector<ScriptLine>> script;
  if (options.headless) {
    script = loadScript(options.script.value_or("-"), std::cerr);
    if (!script) return kExitBadInput;
  }

  // The stores open (and make the data folder) only once the window is up: a run that cannot
  // show one leaves nothing behind. They outlive the run loop, whose end joins the threads
  // that use them.
  std::optional<InstalledEnvironment> environment;
  runloop::RunLoop runLoop(clockFor(options));
  const auto window = std::make_shared<ui::Window>();
  std::unique_ptr<WindowHost> windowHost;
  if (!script) {
    windowHost = WindowHost::open(*window, runLoop, options.scale);
    if (!windowHost) return kExitFailure;
  }

  environment.emplace(options);
  net::Reachability& reachability = net::Reachability::shared();
  reachability.setMode(options.network);
  reachability.setProbeAddress(store::settings().contentServer());
  return runApplication(options, script, runLoop, window, windowHost.get(), makeApplication);
}

}  // namespace host
