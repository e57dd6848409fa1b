#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_folder.h"

namespace {

// One headless run of the program on a fresh data folder, timed from its start to the moment
// its screenshot is on disk (the frame a person would see then); the teardown after it is not
// timed. The network is forced off and the content server is a closed loopback port, so that
// no name lookup or remote answer is timed.
void runFreshInstallation(benchmark::State& state, const std::string& steps) {
  const testsupport::TemporaryFolder scratch;
  const std::filesystem::path scriptFile = scratch.path() / "script.txt";
  const std::filesystem::path shot = scratch.path() / "frame.png";
  std::ofstream(scriptFile) << steps << "screenshot " << shot.string() << "\nquit\n";
  int run = 0;
  for (auto _ : state) {
    std::filesystem::remove(shot);
    const std::filesystem::path data = scratch.path() / ("data" + std::to_string(run++));
    const std::vector<std::string> arguments{"--headless",         "--script",  scriptFile.string(),
                                             "--data-dir",         data.string(), "--content-server",
                                             "http://127.0.0.1:9", "--network", "off"};
    const auto start = std::filesystem::file_time_type::clock::now();
    const hosttest::ChildResult result = hosttest::runChild(MINDLARK_BINARY, arguments, "", scratch.path());
    if (result.exitStatus != 0 || !std::filesystem::exists(shot)) {
      state.SkipWithError(("mindlark failed: " + result.err).c_str());
      return;
    }
    const auto shown = std::filesystem::last_write_time(shot);
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
  }
}

// The first frame of a first launch: the background, before the first-run cache has opened
// the catalogue.
void BM_FirstLaunchToTheBackground(benchmark::State& state) { runFreshInstallation(state, ""); }
BENCHMARK(BM_FirstLaunchToTheBackground)->Unit(benchmark::kMillisecond)->UseManualTime();

// A first launch until the catalogue built from the first-run cache is on the screen: the
// copy into the store, the catalogue screen and its fade (on the virtual clock), one frame.
void BM_FirstLaunchToTheCatalogue(benchmark::State& state) { runFreshInstallation(state, "settle\n"); }
BENCHMARK(BM_FirstLaunchToTheCatalogue)->Unit(benchmark::kMillisecond)->UseManualTime();

// The loader and the command line alone: the part of every start that is the system's.
void BM_ProcessStartToVersion(benchmark::State& state) {
  const testsupport::TemporaryFolder scratch;
  for (auto _ : state) {
    const hosttest::ChildResult result = hosttest::runChild(MINDLARK_BINARY, {"--version"}, "", scratch.path());
    if (result.exitStatus != 0) {
      state.SkipWithError(("mindlark failed: " + result.err).c_str());
      return;
    }
  }
}
BENCHMARK(BM_ProcessStartToVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
