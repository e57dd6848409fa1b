#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/catalogue/earlier_run.h"
#include "tests/support/app_environment.h"
#include "tests/support/child_process.h"
#include "tests/support/compression.h"
#include "tests/support/content_server.h"
#include "tests/support/store_file.h"
#include "tests/support/temporary_folder.h"

// The catalogue of 10,000 quizzes over a slow link, compressed as web servers send it: a
// whole run of the program, from its start to the merged catalogue stored and its first
// screen on disk. The transfer is nearly all of it.
namespace {

constexpr int kQuizzes = 10'000;
constexpr std::size_t kBytesPerSecond = 40 * 1024;

void catalogueOverASlowLink(benchmark::State& state) {
  const testsupport::TemporaryFolder scratch;
  testsupport::ContentServer server;
  const std::string catalogue = cataloguebench::receivedCatalogueText(server.origin(), kQuizzes);
  const std::string sent = testsupport::compressed(catalogue, testsupport::Compression::gzip);
  server.serve(cataloguebench::kMenuPath,
               {.body = sent, .contentEncoding = "gzip", .bytesPerSecond = kBytesPerSecond});
  const std::filesystem::path earlierRun = scratch.path() / "earlier";
  cataloguebench::storeEarlierRun(earlierRun, server.origin(), kQuizzes);

  const std::filesystem::path shot = scratch.path() / "catalogue.png";
  const std::filesystem::path script = scratch.path() / "script.txt";
  std::ofstream(script) << "settle 120\nscreenshot " << shot.string() << "\nquit\n";
  const std::filesystem::path data = scratch.path() / "data";
  const std::vector<std::string> arguments{
      "--headless",      "--script",  script.string(),       "--data-dir",         data.string(),
      "--content-server", server.origin(), "--ad-server", testsupport::kRefusingOrigin, "--network", "on"};
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    std::filesystem::copy(earlierRun, data, std::filesystem::copy_options::recursive);
    server.clearReceived();
    const auto start = std::filesystem::file_time_type::clock::now();
    const hosttest::ChildResult result = hosttest::runChild(MINDLARK_BINARY, arguments, "", scratch.path());
    const bool stored =
        testsupport::StoreFile(data / store::UserDefaults::kFileName).valueOf(KEY_MENU_VERSION) == "2";
    if (result.exitStatus != 0 || !std::filesystem::exists(shot) ||
        server.receivedFor(cataloguebench::kMenuPath).size() != 1 || !stored) {
      state.SkipWithError(("the run did not store the downloaded catalogue: " + result.err.substr(0, 2000)).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::filesystem::last_write_time(shot) - start).count());
    std::filesystem::remove(shot);
  }
  state.counters["catalogue_KB"] = static_cast<double>(catalogue.size()) / 1024;
  state.counters["sent_KB"] = static_cast<double>(sent.size()) / 1024;
  state.counters["transfer_s"] = static_cast<double>(sent.size()) / kBytesPerSecond;
}
BENCHMARK(catalogueOverASlowLink)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
