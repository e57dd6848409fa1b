#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/user_defaults.h"

namespace {

constexpr int kKeys = 10000;

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mindlark-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<std::string> keys() {
  std::vector<std::string> result;
  for (int i = 0; i < kKeys; ++i) result.push_back("http://content.example/quiz/" + std::to_string(i) + ".xml");
  return result;
}

// What the main thread pays per write and read: no disk work.
void BM_SetAndGet10000Keys(benchmark::State& state) {
  Folder folder;
  store::UserDefaults defaults(folder.path());
  const auto names = keys();
  const base::Bytes value(200, 'x');
  for (auto _ : state) {
    for (const auto& key : names) defaults.setData(key, value);
    for (const auto& key : names) benchmark::DoNotOptimize(defaults.data(key));
  }
  state.SetItemsProcessed(state.iterations() * kKeys * 2);
}
BENCHMARK(BM_SetAndGet10000Keys)->Unit(benchmark::kMillisecond);

void BM_Synchronise10000Keys(benchmark::State& state) {
  Folder folder;
  store::UserDefaults defaults(folder.path());
  const auto names = keys();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string value = "round " + std::to_string(round++);
    for (const auto& key : names) defaults.setText(key, value);
    state.ResumeTiming();
    defaults.synchronise();
  }
}
BENCHMARK(BM_Synchronise10000Keys)->Unit(benchmark::kMillisecond);

// A merged catalogue stored from the main thread.
void BM_SynchroniseA2MegabyteCatalogue(benchmark::State& state) {
  Folder folder;
  store::UserDefaults defaults(folder.path());
  base::Bytes catalogue(2 << 20);
  for (std::size_t i = 0; i < catalogue.size(); ++i) catalogue[i] = static_cast<std::uint8_t>('a' + i % 26);
  for (auto _ : state) {
    catalogue[0] = static_cast<std::uint8_t>(catalogue[0] + 1);
    defaults.setData("menu", catalogue);
    defaults.synchronise();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(catalogue.size()));
}
BENCHMARK(BM_SynchroniseA2MegabyteCatalogue)->Unit(benchmark::kMillisecond);

// The launch's cost: reading a store of 10,000 values and a catalogue.
void BM_Open(benchmark::State& state) {
  Folder folder;
  {
    store::UserDefaults defaults(folder.path());
    for (const auto& key : keys()) defaults.setData(key, base::Bytes(200, 'x'));
    defaults.setData("menu", base::Bytes(2 << 20, 'm'));
  }
  for (auto _ : state) {
    store::UserDefaults defaults(folder.path());
    benchmark::DoNotOptimize(defaults.contains("menu"));
  }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

}  // namespace
