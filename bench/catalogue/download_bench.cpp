#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/catalogue/earlier_run.h"
#include "tests/support/content_server.h"
#include "tests/support/temporary_folder.h"

// A whole run of the program with a large catalogue: the download from a loopback content
// server, its merge into the stored catalogue of as many quizzes, the store, and the first
// screen of the catalogue, as a screenshot on disk; and the most memory the process took.
namespace {

void downloadMergeAndShow(benchmark::State& state) {
  const int quizzes = static_cast<int>(state.range(0));
  const testsupport::TemporaryFolder scratch;
  testsupport::ContentServer server;
  const std::string reply = cataloguebench::receivedCatalogueText(server.origin(), quizzes);
  server.serve(cataloguebench::kMenuPath, reply);
  cataloguebench::RunsAfterAnEarlierOne runs(scratch.path(), server, quizzes);
  long peakKilobytes = 0;
  for (auto _ : state) {
    const cataloguebench::RunsAfterAnEarlierOne::Outcome run = runs.run();
    if (!run.seconds || run.result.err.find("Menu loaded.") == std::string::npos) {
      state.SkipWithError(("the run did not show the downloaded catalogue: " + run.result.err.substr(0, 2000)).c_str());
      return;
    }
    state.SetIterationTime(*run.seconds);
    peakKilobytes = std::max(peakKilobytes, run.result.peakKilobytes);
  }
  state.counters["reply_MB"] = static_cast<double>(reply.size()) / (1024 * 1024);
  state.counters["peak_MB"] = static_cast<double>(peakKilobytes) / 1024;
}
BENCHMARK(downloadMergeAndShow)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
