#include <benchmark/benchmark.h>

#include <fstream>

#include "tests/host/child_process.h"
#include "tests/support/temporary_folder.h"

namespace {

void run(benchmark::State& state, const std::vector<std::string>& arguments) {
  testsupport::TemporaryFolder scratch;
  for (auto _ : state) {
    const hosttest::ChildResult result = hosttest::runChild(MINDLARK_BINARY, arguments, "", scratch.path());
    if (result.exitStatus != 0) {
      state.SkipWithError(("mindlark failed: " + result.err).c_str());
      return;
    }
  }
}

// The loader and the command line alone.
void BM_ProcessStartToVersion(benchmark::State& state) { run(state, {"--version"}); }
BENCHMARK(BM_ProcessStartToVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the process's start to the first frame on the screen (written as a PNG) and the end.
// The network is forced off: in auto mode the end would also wait for the reachability
// probe's answer (a name lookup), which is no part of the first frame.
void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  const testsupport::TemporaryFolder folder;
  const std::filesystem::path script = folder.path() / "first-frame.txt";
  std::ofstream(script) << "screenshot " << (folder.path() / "first.png").string() << "\nquit\n";
  run(state, {"--headless", "--script", script.string(), "--data-dir", (folder.path() / "data").string(),
              "--network", "off"});
}
BENCHMARK(BM_ProcessStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
