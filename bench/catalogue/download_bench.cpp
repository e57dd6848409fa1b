#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/catalogue/earlier_run.h"
#include "tests/support/app_environment.h"
#include "tests/support/child_process.h"
#include "tests/support/content_server.h"
#include "tests/support/temporary_folder.h"

// A whole run of the program with a large catalogue: the download from a loopback content
// server, its merge into the stored catalogue of as many quizzes, the store, and the first
// screen of the catalogue, as a screenshot on disk; and the most memory the process took.
namespace {

using cataloguebench::kMenuPath;

void downloadMergeAndShow(benchmark::State& state) {
  const int quizzes = static_cast<int>(state.range(0));
  const testsupport::TemporaryFolder scratch;
  testsupport::ContentServer server;
  const std::string reply = cataloguebench::receivedCatalogueText(server.origin(), quizzes);
  server.serve(kMenuPath, reply);
  const std::filesystem::path earlierRun = scratch.path() / "earlier";
  cataloguebench::storeEarlierRun(earlierRun, server.origin(), quizzes);

  const std::filesystem::path shot = scratch.path() / "catalogue.png";
  const std::filesystem::path script = scratch.path() / "script.txt";
  std::ofstream(script) << "settle 120\nscreenshot " << shot.string() << "\nquit\n";
  const std::filesystem::path data = scratch.path() / "data";
  const std::vector<std::string> arguments{
      "--headless",      "--script",  script.string(),       "--data-dir",         data.string(),
      "--content-server", server.origin(), "--ad-server", testsupport::kRefusingOrigin, "--network", "on"};
  long peakKilobytes = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    std::filesystem::copy(earlierRun, data, std::filesystem::copy_options::recursive);
    server.clearReceived();
    const auto start = std::filesystem::file_time_type::clock::now();
    const hosttest::ChildResult result = hosttest::runChild(MINDLARK_BINARY, arguments, "", scratch.path());
    if (result.exitStatus != 0 || !std::filesystem::exists(shot) || server.receivedFor(kMenuPath).size() != 1 ||
        result.err.find("Menu loaded.") == std::string::npos) {
      state.SkipWithError(("the run did not show the downloaded catalogue: " + result.err.substr(0, 2000)).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::filesystem::last_write_time(shot) - start).count());
    peakKilobytes = std::max(peakKilobytes, result.peakKilobytes);
    std::filesystem::remove(shot);
  }
  state.counters["reply_MB"] = static_cast<double>(reply.size()) / (1024 * 1024);
  state.counters["peak_MB"] = static_cast<double>(peakKilobytes) / 1024;
}
BENCHMARK(downloadMergeAndShow)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
