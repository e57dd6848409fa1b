#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/child_process.h"
#include "tests/support/temporary_folder.h"

namespace {

// One headless run of the program on a fresh data folder, from its start to its end (the
// end adds the teardown, a few milliseconds). The network is forced off and the content
// server is a closed loopback port, so that no name lookup or remote answer is timed.
void runFreshInstallation(benchmark::State& state, const std::string& script) {
  const testsupport::TemporaryFolder scratch;
  const std::filesystem::path scriptFile = scratch.path() / "script.txt";
  std::ofstream(scriptFile) << script;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path data = scratch.path() / ("data" + std::to_string(run++));
    const std::vector<std::string> arguments{"--headless",         "--script",  scriptFile.string(),
                                             "--data-dir",         data.string(), "--content-server",
                                             "http://127.0.0.1:9", "--network", "off"};
    state.ResumeTiming();
    const hosttest::ChildResult result = hosttest::runChild(MINDLARK_BINARY, arguments, "", scratch.path());
    if (result.exitStatus != 0) {
      state.SkipWithError(("mindlark failed: " + result.err).c_str());
      return;
    }
  }
}

// The first frame of a first launch: the background, before the first-run cache has opened
// the catalogue.
void BM_FirstLaunchToTheBackground(benchmark::State& state) {
  runFreshInstallation(state, "screenshot /dev/null\nquit\n");
}
BENCHMARK(BM_FirstLaunchToTheBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

// A first launch until the catalogue built from the first-run cache is on the screen: the
// copy into the store, the catalogue screen and its fade (on the virtual clock), one frame.
void BM_FirstLaunchToTheCatalogue(benchmark::State& state) {
  runFreshInstallation(state, "settle\nscreenshot /dev/null\nquit\n");
}
BENCHMARK(BM_FirstLaunchToTheCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
