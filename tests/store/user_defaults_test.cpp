#include "platform/store/user_defaults.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/base/log.h"
#include "platform/store/files.h"
#include "tests/support/temporary_folder.h"

namespace store {
namespace {

using base::Bytes;
using base::bytesFromString;

// What another process would find in the file: only committed rows.
class RawDatabase {
 public:
  explicit RawDatabase(const std::filesystem::path& file) {
    sqlite3* database = nullptr;
    sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    database_.reset(database);
  }

  std::optional<std::string> typeOf(std::string_view key) {
    Statement statement = prepare("SELECT type FROM defaults WHERE key = ?1");
    sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
    return reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  }

  int rowCount() {
    Statement statement = prepare("SELECT count(*) FROM defaults");
    return sqlite3_step(statement.get()) == SQLITE_ROW ? sqlite3_column_int(statement.get(), 0) : -1;
  }

  void execute(const char* sql) { ASSERT_EQ(sqlite3_exec(database_.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK); }

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  struct Closer {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
  };
  using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

  Statement prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database_.get(), sql, -1, &statement, nullptr);
    return Statement(statement);
  }

  std::unique_ptr<sqlite3, Closer> database_;
};

void writeFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::vector<std::filesystem::path> filesAside(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("defaults.sqlite.corrupt-")) found.push_back(entry.path());
  }
  return found;
}

class UserDefaultsTest : public testing::Test {
 protected:
  std::filesystem::path dataDir() const { return folder_.path() / "data"; }
  std::filesystem::path file() const { return dataDir() / "defaults.sqlite"; }

  testsupport::TemporaryFolder folder_;
};

TEST_F(UserDefaultsTest, KeepsValuesAcrossAReopenAndMakesTheDataFolder) {
  {
    UserDefaults store(dataDir());
    store.setData("menu", bytesFromString("<menu version=\"3\"/>"));
    store.setText("server", "http://content.example/stackwell/omnideck_v2");
    store.setText("menu_date", "");
    store.setData("empty", {});
    EXPECT_TRUE(store.synchronise());
    store.setText("unsynchronised", "kept at the end");
  }
  UserDefaults store(dataDir());
  EXPECT_EQ(store.data("menu"), bytesFromString("<menu version=\"3\"/>"));
  EXPECT_EQ(store.text("server"), "http://content.example/stackwell/omnideck_v2");
  EXPECT_EQ(store.text("menu_date"), "");
  EXPECT_EQ(store.data("empty"), Bytes{});
  EXPECT_EQ(store.text("unsynchronised"), "kept at the end");
  EXPECT_FALSE(store.contains("never_set"));
  EXPECT_EQ(store.data("never_set"), std::nullopt);
}

TEST_F(UserDefaultsTest, AWriteIsVisibleAtOnceAndReachesTheFileAtSynchronise) {
  UserDefaults store(dataDir());
  RawDatabase disk(file());
  store.setText("server_date", "01/02/2024");
  EXPECT_EQ(store.text("server_date"), "01/02/2024");
  std::optional<std::string> seenByAnotherThread;
  std::thread([&] { seenByAnotherThread = store.text("server_date"); }).join();
  EXPECT_EQ(seenByAnotherThread, "01/02/2024");
  EXPECT_EQ(disk.rowCount(), 0);

  EXPECT_TRUE(store.synchronise());
  EXPECT_EQ(disk.rowCount(), 1);
  EXPECT_EQ(disk.typeOf("server_date"), "text");
}

TEST_F(UserDefaultsTest, ValuesKeepTheirType) {
  UserDefaults store(dataDir());
  store.setData("menu_version", bytesFromString("1"));
  store.setText("menu_date", "01/02/2024");

  EXPECT_EQ(store.data("menu_version"), bytesFromString("1"));
  EXPECT_EQ(store.text("menu_version"), std::nullopt);
  EXPECT_EQ(store.text("menu_date"), "01/02/2024");
  EXPECT_EQ(store.data("menu_date"), std::nullopt);
  EXPECT_TRUE(store.contains("menu_version"));
  EXPECT_TRUE(store.contains("menu_date"));

  store.setText("menu_version", "2");
  EXPECT_EQ(store.text("menu_version"), "2");
  EXPECT_EQ(store.data("menu_version"), std::nullopt);
  store.synchronise();
  RawDatabase disk(file());
  EXPECT_EQ(disk.typeOf("menu_version"), "text");
  EXPECT_EQ(disk.typeOf("menu_date"), "text");
}

TEST_F(UserDefaultsTest, RemoveForgetsAKeyInMemoryAndOnDisk) {
  {
    UserDefaults store(dataDir());
    store.setData("menu", bytesFromString("a"));
    store.setText("menu_date", "x");
    store.synchronise();
    store.remove("menu");
    store.remove("never_set");
    EXPECT_FALSE(store.contains("menu"));
    EXPECT_EQ(store.data("menu"), std::nullopt);
    store.remove("menu_date");
    store.setText("menu_date", "again");
  }
  UserDefaults store(dataDir());
  EXPECT_FALSE(store.contains("menu"));
  EXPECT_EQ(store.text("menu_date"), "again");
  EXPECT_FALSE(store.contains("never_set"));
}

TEST_F(UserDefaultsTest, KeysAndValuesAreStoredAsGivenWhateverTheyHold) {
  Bytes everyByte;
  for (int i = 0; i < 256; ++i) everyByte.push_back(static_cast<std::uint8_t>(i));
  const std::string nulKey("a\0b", 3);
  const std::string nulText("before\0after", 12);
  const std::vector<std::pair<std::string, Bytes>> dataCases = {
      {"it's \"quoted\"", bytesFromString("'); DROP TABLE defaults; --")},
      {"'); DROP TABLE defaults; --", bytesFromString("x")},
      {"http://content.example/quiz.php?id=1&name=a%20b", everyByte},
      {"Ünïcødé ключ 🎲", bytesFromString("värde ✓")},
      {nulKey, Bytes{0, 0, 0}},
      {"a", Bytes{1}},
      {"", bytesFromString("empty key")},
  };
  {
    UserDefaults store(dataDir());
    for (const auto& [key, value] : dataCases) EXPECT_TRUE(store.setData(key, value));
    store.setText("text with NUL", nulText);
    store.setText("schlüssel", "東京 – «texte»");
  }
  UserDefaults store(dataDir());
  for (const auto& [key, value] : dataCases) EXPECT_EQ(store.data(key), value) << key;
  EXPECT_EQ(store.text("text with NUL"), nulText);
  EXPECT_EQ(store.text("schlüssel"), "東京 – «texte»");
  EXPECT_EQ(RawDatabase(file()).rowCount(), static_cast<int>(dataCases.size()) + 2);
}

TEST_F(UserDefaultsTest, RefusesKeysAndTextsThatAreNotUtf8) {
  UserDefaults store(dataDir());
  base::LogCapture log;
  EXPECT_FALSE(store.setData("bad \xff key", bytesFromString("x")));
  EXPECT_FALSE(store.setText("key", "bad \xc3 text"));
  EXPECT_FALSE(store.contains("bad \xff key"));
  EXPECT_FALSE(store.contains("key"));
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(store.synchronise());
}

TEST_F(UserDefaultsTest, WritersOnSeveralThreadsLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kKeysEach = 400;
  std::string lastShared;
  {
    UserDefaults store(dataDir());
    base::LogCapture log;
    std::atomic<bool> writing{true};
    std::thread reader([&] {
      while (writing) {
        const auto value = store.text("shared");
        if (value) {
          EXPECT_EQ(value->size(), 9u);
        }
      }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&store, t] {
        for (int i = 0; i < kKeysEach; ++i) {
          const std::string key = "thread" + std::to_string(t) + "_key" + std::to_string(i);
          store.setData(key, bytesFromString(key));
          store.setText("shared", "thread " + std::to_string(t) + "!");
          if (i % 3 == 0) store.remove(key + "_gone");
          if (i % 50 == 0) {
            EXPECT_TRUE(store.synchronise());
          }
        }
        EXPECT_TRUE(store.synchronise());
      });
    }
    for (auto& writer : writers) writer.join();
    writing = false;
    reader.join();
    lastShared = *store.text("shared");
    EXPECT_TRUE(log.lines().empty());
  }
  // The last commit carried the last write of the shared key, not an older one.
  UserDefaults store(dataDir());
  EXPECT_EQ(store.text("shared"), lastShared);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kKeysEach; ++i) {
      const std::string key = "thread" + std::to_string(t) + "_key" + std::to_string(i);
      ASSERT_EQ(store.data(key), bytesFromString(key));
    }
  }
  EXPECT_EQ(RawDatabase(file()).rowCount(), kThreads * kKeysEach + 1);
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  const auto garbage = [](const std::filesystem::path& file) {
    writeFile(file, std::string(8192, 'x'));
    writeFile(file.string() + "-wal", "not a log");
  };
  const auto damagedPages = [](const std::filesystem::path& file) {
    {
      UserDefaults store(file.parent_path());
      for (int i = 0; i < 200; ++i) store.setData("key" + std::to_string(i), Bytes(3000, 7));
    }
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(4096 * 3);
    const std::string noise(4096 * 4, '\x5a');
    stream.write(noise.data(), static_cast<std::streamsize>(noise.size()));
  };
  const auto otherShape = [](const std::filesystem::path& file) {
    RawDatabase(file).execute("CREATE TABLE defaults(name TEXT, number INTEGER)");
  };
  const auto unknownType = [](const std::filesystem::path& file) {
    RawDatabase(file).execute("CREATE TABLE defaults(key TEXT PRIMARY KEY, type TEXT, value BLOB);"
                              "INSERT INTO defaults VALUES ('menu', 'number', x'01')");
  };
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
  } cases[] = {{"garbage", garbage}, {"damaged pages", damagedPages}, {"other shape", otherShape},
               {"unknown type", unknownType}};

  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "defaults.sqlite";
    test.spoil(file);
    const Bytes spoiled = *readFile(file);
    {
      base::LogCapture log;
      UserDefaults store(folder.path());
      ASSERT_FALSE(log.lines().empty());
      EXPECT_TRUE(log.lines().front().starts_with("The user defaults file " + file.string() + " cannot be read: "))
          << log.lines().front();
      EXPECT_FALSE(store.contains("menu"));
      EXPECT_FALSE(store.contains("key1"));
      store.setText("server", "http://fresh.example");
    }
    const auto aside = filesAside(folder.path());
    const auto mainFile = std::find_if(aside.begin(), aside.end(), [](const auto& path) {
      return !path.string().ends_with("-wal");
    });
    ASSERT_NE(mainFile, aside.end());
    EXPECT_EQ(readFile(*mainFile), spoiled);
    UserDefaults store(folder.path());
    EXPECT_EQ(store.text("server"), "http://fresh.example");
  }
}

TEST_F(UserDefaultsTest, WorksInMemoryWhenNoFileCanBeMade) {
  writeFile(folder_.path() / "not-a-folder", "a file where the data folder should be");
  base::LogCapture log;
  UserDefaults store(folder_.path() / "not-a-folder");
  // Every line names the folder or the file it could not make.
  EXPECT_FALSE(log.lines().empty());
  for (const std::string& line : log.lines()) {
    EXPECT_NE(line.find((folder_.path() / "not-a-folder").string()), std::string::npos) << line;
  }
  EXPECT_TRUE(store.setText("server", "http://content.example"));
  EXPECT_EQ(store.text("server"), "http://content.example");
  EXPECT_FALSE(store.synchronise());
  EXPECT_EQ(store.text("server"), "http://content.example");
}

}  // namespace
}  // namespace store
