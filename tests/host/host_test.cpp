/*
 * Runs the host once inside the test process, from parsed options to the exit status. The callback
 * passed to the run checks the environment already set up from the options and then returns the
 * delegate, whose record shows launch and termination in that order.
 */
#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/log.h"
#include "platform/host/exit_status.h"
#include "platform/net/reachability.h"
#include "platform/store/environment.h"
#include "tests/support/temporary_folder.h"

namespace host {
namespace {

class RecordingDelegate : public store::ApplicationDelegate {
 public:
  void applicationDidFinishLaunching(store::Application&) override { calls.push_back("launched"); }
  void applicationWillTerminate(store::Application&) override { calls.push_back("will terminate"); }
  std::vector<std::string> calls;
};

// Puts the program name first, as the parser expects of argv. The pointers lead into arguments,
// which outlives the call, and value() throws if the options are rejected.
Options optionsOf(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "mindlark");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data()).options.value();
}

// The application object launches once a process, so this is the one in-process run; the
// binary's tests run the whole process.
TEST(Host, MakesEverythingFromTheOptionsBeforeTheApplicationAndEndsItWithTerminate) {
  const testsupport::TemporaryFolder folder;
  const std::filesystem::path script = folder.path() / "run.txt";
  std::ofstream(script) << "wait 2\nquit\n";
  const Options options =
      optionsOf({"--headless", "--script", script.string(), "--data-dir", (folder.path() / "data").string(),
                 "--network", "off", "--content-server", "http://127.0.0.1:9", "--resources", MINDLARK_SOURCE_DIR});
  const auto delegate = std::make_shared<RecordingDelegate>();
  // Has to exist before the run, as it is searched afterwards for a message logged during it.
  const base::LogCapture log;

  const int status = run(options, [&](const LaunchContext& context) {
    // Compares addresses: the context must refer to the caller's options, not to a copy.
    EXPECT_EQ(&context.options, &options);
    EXPECT_TRUE(context.runLoop.clock().isVirtual());
    EXPECT_EQ(context.window.get(), ui::Window::current());
    EXPECT_EQ(store::userDefaults().file(), folder.path() / "data" / "defaults.sqlite");
    EXPECT_EQ(store::documents().path(), folder.path() / "data" / "Documents");
    EXPECT_EQ(store::resources().root(), MINDLARK_SOURCE_DIR);
    EXPECT_EQ(store::settings().contentServer(), "http://127.0.0.1:9");
    EXPECT_EQ(net::Reachability::shared().status(), net::NetworkStatus::notReachable);
    // The call reports success although a headless run opens nothing; the log line checked below
    // is its only trace.
    EXPECT_TRUE(store::Application::shared().openURL("https://store.example/app"));
    return delegate;
  });

  EXPECT_EQ(status, kExitSuccess);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launched", "will terminate"}));
  EXPECT_TRUE(log.contains("Headless run: not opening https://store.example/app"));
  // The application object outlives the run, so it must not keep pointing to this test's delegate.
  EXPECT_EQ(store::Application::shared().delegate(), nullptr);
  // Reachability is shared by the whole process and "--network off" changed it, so the mode is put
  // back for tests that run later.
  net::Reachability::shared().setMode(net::NetworkMode::automatic);
}

}  // namespace
}  // namespace host
