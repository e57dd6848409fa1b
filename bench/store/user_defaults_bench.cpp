/*
 * Measures what a key-value store costs in three places: setting and reading values, synchronising
 * changes, and opening a folder that already holds data, with the SQLite check also timed alone.
 * Each benchmark works in a temporary folder declared before the store, so the folder is removed
 * only after the store is closed. The open benchmarks fill the folder through a store that is
 * destroyed before timing starts, then open that same folder in each iteration.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/store/sqlite_database.h"
#include "platform/store/user_defaults.h"

namespace {

constexpr int kKeys = 10000;

class Folder {
 public:
  Folder() {
    // mkdtemp overwrites the six X's in place, so the pattern must be a mutable string and is the
    // real name only after success. On failure path_ stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "mindlark-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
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
    // Only the first iteration adds keys; later ones set the same keys to the same 200 bytes, so
    // the store stays at 10,000 values.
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
    // The round number makes every value differ from the one before it, so each synchronise has
    // 10,000 real changes. Building and setting them is left out of the time.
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
    // One changed byte is enough to make the whole value differ from the last one stored. The cast
    // wraps 255 to 0, so this can go on for any number of iterations.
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
    // The block destroys this store before the timed opens. Nothing here calls synchronise, so
    // they find what the store has written by the end of its destructor.
    store::UserDefaults defaults(folder.path());
    for (const auto& key : keys()) defaults.setData(key, base::Bytes(200, 'x'));
    defaults.setData("menu", base::Bytes(2 << 20, 'm'));
  }
  for (auto _ : state) {
    // The store is destroyed at the end of each iteration, so closing is timed along with opening.
    store::UserDefaults defaults(folder.path());
    benchmark::DoNotOptimize(defaults.contains("menu"));
  }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// A store that a 10,000-quiz catalogue has filled: the catalogue (3.6 MB), and, as it is after
// the catalogue was shown long enough for the icon queue to fetch every icon, a 3.3 kB icon
// per quiz (45 MB in all).
enum class Filled { catalogue, catalogueAndIcons };

// Gives both the catalogue's attributes and the keys of the stored icons, so the two agree: quiz 7
// with "icon.png" ends in quiz_7_icon.png.
std::string quizAddress(int quiz, const char* what) {
  return "http://content.bench/quizzes/quiz_" + std::to_string(quiz) + "_" + what;
}

std::string tenThousandQuizCatalogue() {
  std::string text = "<menu version=\"1\">\n<quizzes>\n";
  for (int quiz = 0; quiz < kKeys; ++quiz) {
    const std::string number = std::to_string(quiz);
    text += "  <quiz identity=\"quiz_" + number + "\" version=\"1\" name=\"Quiz number " + number +
            "\" description=\"A quiz of ten questions on a subject of its own, number " + number + ".\" icon=\"" +
            quizAddress(quiz, "icon.png") + "\" settings=\"" + quizAddress(quiz, "settings.xml") + "\" quiz=\"" +
            quizAddress(quiz, "quiz.xml") + "\"/>\n";
  }
  text += "</quizzes>\n";
  for (const char* list : {"popularity", "newest"}) {
    text += "<" + std::string(list) + ">\n";
    for (int quiz = 0; quiz < kKeys; ++quiz) text += "  <quiz identity=\"quiz_" + std::to_string(quiz) + "\"/>\n";
    text += "</" + std::string(list) + ">\n";
  }
  return text + "</menu>\n";
}

void fill(const std::filesystem::path& dataDir, Filled filled) {
  store::UserDefaults defaults(dataDir);
  const std::string catalogue = tenThousandQuizCatalogue();
  defaults.setData("menu", base::Bytes(catalogue.begin(), catalogue.end()));
  if (filled == Filled::catalogueAndIcons) {
    // The fixed seed gives the same icon bytes on each run, so results can be compared.
    std::mt19937 random(1);
    base::Bytes icon(3300);
    for (int quiz = 0; quiz < kKeys; ++quiz) {
      for (auto& byte : icon) byte = static_cast<std::uint8_t>(random());
      defaults.setData(quizAddress(quiz, "icon.png"), icon);
    }
  }
}

// The check alone, on a connection of its own as at open: quick_check (range 0) reads every
// page; integrity_check (range 1) also checks the index against the table.
void BM_CheckAtOpen(benchmark::State& state) {
  Folder folder;
  // The cast ties the argument to the order of the enumerators: 0 is the catalogue alone, 1 adds
  // the icons.
  fill(folder.path(), static_cast<Filled>(state.range(1)));
  const char* check = state.range(0) == 0 ? "PRAGMA quick_check" : "PRAGMA integrity_check";
  for (auto _ : state) {
    // A new connection starts with an empty page cache, so no iteration profits from pages SQLite
    // cached in the one before.
    store::SqliteDatabase database(folder.path() / store::UserDefaults::kFileName);
    store::SqliteStatement verdict = database.prepare(check);
    // SQLite answers a clean check with a single row, "ok", and otherwise with rows describing
    // problems, so the first row decides.
    verdict.step();
    if (verdict.columnText(0) != "ok") state.SkipWithError("the store is damaged");
  }
}
BENCHMARK(BM_CheckAtOpen)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"full", "icons"})->Unit(benchmark::kMillisecond);

// The whole open, check and reading every value included.
void BM_OpenFilledStore(benchmark::State& state) {
  Folder folder;
  fill(folder.path(), static_cast<Filled>(state.range(0)));
  for (auto _ : state) {
    store::UserDefaults defaults(folder.path());
    benchmark::DoNotOptimize(defaults.contains("menu"));
  }
}
BENCHMARK(BM_OpenFilledStore)->Arg(0)->Arg(1)->ArgName("icons")->Unit(benchmark::kMillisecond);

}  // namespace
