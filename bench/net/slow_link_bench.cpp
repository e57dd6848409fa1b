#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/catalogue/earlier_run.h"
#include "tests/support/compression.h"
#include "tests/support/content_server.h"
#include "tests/support/store_file.h"
#include "tests/support/temporary_folder.h"

// The catalogue of 10,000 quizzes over a slow link: a whole run of the program, from its
// start to the merged catalogue stored and its first screen on disk. The transfer is nearly
// all of it: compressed, as web servers send it, and as it is, which takes about a minute
// and a half at this pace and loads only because the time-out is an idle time.
namespace {

constexpr int kQuizzes = 10'000;
constexpr std::size_t kBytesPerSecond = 40 * 1024;

void catalogueOverASlowLink(benchmark::State& state, std::optional<testsupport::Compression> compression) {
  const testsupport::TemporaryFolder scratch;
  testsupport::ContentServer server;
  const std::string catalogue = cataloguebench::receivedCatalogueText(server.origin(), kQuizzes);
  const std::string sent = compression ? testsupport::compressed(catalogue, *compression) : catalogue;
  server.serve(cataloguebench::kMenuPath,
               {.body = sent,
                .contentEncoding = compression ? testsupport::contentEncodingOf(*compression) : "",
                .bytesPerSecond = kBytesPerSecond});
  cataloguebench::RunsAfterAnEarlierOne runs(scratch.path(), server, kQuizzes);
  for (auto _ : state) {
    const cataloguebench::RunsAfterAnEarlierOne::Outcome run = runs.run();
    const bool stored =
        testsupport::StoreFile(runs.dataDir() / store::UserDefaults::kFileName).valueOf(KEY_MENU_VERSION) == "2";
    if (!run.seconds || !stored) {
      state.SkipWithError(("the run did not store the downloaded catalogue: " + run.result.err.substr(0, 2000)).c_str());
      return;
    }
    state.SetIterationTime(*run.seconds);
  }
  state.counters["catalogue_KB"] = static_cast<double>(catalogue.size()) / 1024;
  state.counters["sent_KB"] = static_cast<double>(sent.size()) / 1024;
  state.counters["transfer_s"] = static_cast<double>(sent.size()) / kBytesPerSecond;
}
BENCHMARK_CAPTURE(catalogueOverASlowLink, gzip, testsupport::Compression::gzip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(catalogueOverASlowLink, plain, std::nullopt)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
