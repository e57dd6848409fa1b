/*
 * Checks a key-value store that answers from memory and writes to a SQLite file when synchronised
 * and when destroyed. Many tests write through one UserDefaults in an inner scope, whose end
 * closes it, then read through a second one or look at the file through StoreFile. The later tests
 * damage the file, change its schema or take away permissions, either before the store opens or
 * while it is open. They then check what the store still answers, which files were set aside under
 * a "defaults.sqlite.corrupt-" name, and what was logged.
 */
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
#include "tests/support/fixture_file.h"
#include "tests/support/scoped_permission_checks.h"
#include "tests/support/store_file.h"
#include "tests/support/temporary_folder.h"

namespace store {
namespace {

using base::Bytes;
using base::bytesFromString;

using testsupport::StoreFile;

void writeFile(const std::filesystem::path& path, std::string_view content) {
  // Binary mode and an explicit length let NUL bytes and line ends through unchanged. The stream
  // is closed when the statement ends, so the file is complete on return.
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::vector<std::filesystem::path> filesAside(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The prefix also fits a log set aside with its store. The order is the folder's own, so
    // callers must not rely on it.
    if (entry.path().filename().string().starts_with("defaults.sqlite.corrupt-")) found.push_back(entry.path());
  }
  return found;
}

// The files set aside, without the logs that went with them.
std::vector<std::filesystem::path> storesAside(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found = filesAside(folder);
  std::erase_if(found, [](const auto& path) { return path.string().ends_with("-wal"); });
  return found;
}

// The log line that says where the file was set aside says why.
bool saysWhySetAside(const base::LogCapture& log, const std::string& reason) {
  const std::vector<std::string> lines = log.lines();
  return std::any_of(lines.begin(), lines.end(), [&reason](const std::string& line) {
    // The name given to the file stands between the two ends and is not checked here.
    return line.starts_with("Kept the user defaults file aside as ") && line.ends_with(": " + reason + ".");
  });
}

// A folder whose mode forbids writes while the object lives; its content can be removed
// again afterwards.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    // Files in the folder can still be listed and opened, but none can be created, renamed or
    // removed, and that includes the "-wal" and "-shm" files SQLite keeps beside a database.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  // The folder must still exist here, so the object has to be declared after the TemporaryFolder
  // that holds it.
  ~ReadOnlyFolder() { std::filesystem::permissions(folder_, std::filesystem::perms::owner_all); }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::filesystem::path folder_;
};

// Files that SQLite reads but will not write, each holding menu_date = "01/01/2001".
using MakeStore = std::function<void(const std::filesystem::path&)>;

void higherWriteVersion(const std::filesystem::path& file) {
  writeFile(file, testsupport::fixtureFile("store-wal-write-version-3.sqlite"));
}

void readOnlyMode(const std::filesystem::path& file) {
  // The store is a temporary: it writes its value and closes at the end of the statement, before
  // the mode changes.
  UserDefaults(file.parent_path()).setText("menu_date", "01/01/2001");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
}

class UserDefaultsTest : public testing::Test {
 protected:
  // The fixture does not create this folder, so a store opened on it has to.
  std::filesystem::path dataDir() const { return folder_.path() / "data"; }
  std::filesystem::path file() const { return dataDir() / "defaults.sqlite"; }

  testsupport::TemporaryFolder folder_;
};

TEST_F(UserDefaultsTest, KeepsValuesAcrossAReopenAndMakesTheDataFolder) {
  {
    UserDefaults store(dataDir());
    store.setData("menu", bytesFromString("<menu version=\"3\"/>"));
    store.setText("server", "http://content.example/stackwell/omnideck_v2");
    // An empty text or empty data is a value and has to come back as such, unlike a key never set,
    // which gives nullopt.
    store.setText("menu_date", "");
    store.setData("empty", {});
    EXPECT_TRUE(store.synchronise());
    // No synchronise follows, so it is the destructor that has to write this one.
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
  // A second connection sees nothing but committed rows, so a count of 0 shows that the value is
  // still in memory alone.
  StoreFile disk(file());
  store.setText("server_date", "01/02/2024");
  EXPECT_EQ(store.text("server_date"), "01/02/2024");
  std::optional<std::string> seenByAnotherThread;
  // A pending value belongs to the store and not to the thread that set it.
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
  const std::shared_ptr<const base::Bytes> shared = store.sharedData("menu_version");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(*shared, bytesFromString("1"));
  // Asking for the other type gives nothing rather than a conversion, even though these bytes
  // would make a valid text.
  EXPECT_EQ(store.text("menu_version"), std::nullopt);
  EXPECT_EQ(store.text("menu_date"), "01/02/2024");
  EXPECT_EQ(store.data("menu_date"), std::nullopt);
  EXPECT_EQ(store.sharedData("menu_date"), nullptr);
  EXPECT_EQ(store.sharedData("missing"), nullptr);
  EXPECT_TRUE(store.contains("menu_version"));
  EXPECT_TRUE(store.contains("menu_date"));

  // A key has one value: setting it as text replaces the data, and both data getters go empty.
  store.setText("menu_version", "2");
  EXPECT_EQ(store.text("menu_version"), "2");
  EXPECT_EQ(store.data("menu_version"), std::nullopt);
  EXPECT_EQ(store.sharedData("menu_version"), nullptr);
  // The holder may still be reading these bytes, so the store has to put a new value in place of
  // the old one instead of changing it.
  EXPECT_EQ(*shared, bytesFromString("1")) << "bytes handed out stay as they were";
  store.synchronise();
  StoreFile disk(file());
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
    // This key is already in the file. It is removed and set again with no commit in between, and
    // the later of the two changes has to win.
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
  // The lengths are given because a literal alone would end at its NUL: 1 + 1 + 1 = 3 here, 6 + 1
  // + 5 = 12 below.
  const std::string nulKey("a\0b", 3);
  const std::string nulText("before\0after", 12);
  // Both "a\0b" and "a" are keys here. If a key were cut at its NUL the two would become one, and
  // the first would read back as {1}. The keys and values with quotes would break SQL put together
  // from text.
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
  // Seven data values and two texts make nine rows; fewer would mean that two keys were taken for
  // one.
  EXPECT_EQ(StoreFile(file()).rowCount(), static_cast<int>(dataCases.size()) + 2);
}

TEST_F(UserDefaultsTest, RefusesKeysAndTextsThatAreNotUtf8) {
  UserDefaults store(dataDir());
  base::LogCapture log;
  // The byte 0xff occurs in no UTF-8 text, and the 0xc3 below starts a two-byte character that the
  // space after it does not continue.
  EXPECT_FALSE(store.setData("bad \xff key", bytesFromString("x")));
  EXPECT_FALSE(store.setText("key", "bad \xc3 text"));
  EXPECT_FALSE(store.contains("bad \xff key"));
  EXPECT_FALSE(store.contains("key"));
  EXPECT_EQ(log.lines().size(), 2u);
  // A refused value must not stay pending, where it would make the commit fail.
  EXPECT_TRUE(store.synchronise());
}

// Eight threads write keys of their own and one key they share, with commits in between, while a
// ninth thread reads. Own keys show lost writes, and the shared one shows writes that reach the
// file in the wrong order.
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
          // "thread 0!" has 7 + 1 + 1 = 9 characters, and so has the text of the other threads.
          // Another size would mean a value read while it was changing. This holds for thread
          // numbers of one digit, so kThreads must stay at 10 or below.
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
          // These keys were never set, so the removals mix with the writes without changing the
          // row count.
          if (i % 3 == 0) store.remove(key + "_gone");
          // True for i = 0, 50 and so on up to 350, so each thread commits eight times on the way
          // and once more at its end.
          if (i % 50 == 0) {
            EXPECT_TRUE(store.synchronise());
          }
        }
        EXPECT_TRUE(store.synchronise());
      });
    }
    for (auto& writer : writers) writer.join();
    // Cleared after the writers have ended, so the reader runs beside them throughout; its join
    // would not return without this.
    writing = false;
    reader.join();
    // No writer is left, so this is the final value in memory, whichever thread set it.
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
  // 8 * 400 keys and the shared one make 3201 rows.
  EXPECT_EQ(StoreFile(file()).rowCount(), kThreads * kKeysEach + 1);
}

TEST_F(UserDefaultsTest, AFileFoundDamagedAtOpenIsKeptAsideAndTheStoreStartsEmpty) {
  // Neither the file nor the log beside it begins as SQLite's do, so the file cannot even be
  // opened as a database.
  const auto garbage = [](const std::filesystem::path& file) {
    writeFile(file, std::string(8192, 'x'));
    writeFile(file.string() + "-wal", "not a log");
  };
  // The inner scope closes the store first, which moves the log into the file; pages still in a
  // log would hide the overwritten ones. The noise covers bytes 12288 to 28671, so the header and
  // the first page stay intact and the damage lies further in.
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
  // A sound database with a table of the right name, but with other columns.
  const auto otherShape = [](const std::filesystem::path& file) {
    StoreFile(file).execute("CREATE TABLE defaults(name TEXT, number INTEGER)");
  };
  // The column names fit and the row has a known type; what differs is that type and value carry
  // no constraints.
  const auto withoutConstraints = [](const std::filesystem::path& file) {
    StoreFile(file).execute("CREATE TABLE defaults(key TEXT PRIMARY KEY, type TEXT, value BLOB);"
                              "INSERT INTO defaults VALUES ('menu', 'data', x'01')");
  };
  // The table is as in the case above, but its row has a type that is neither text nor data.
  const auto unknownType = [](const std::filesystem::path& file) {
    StoreFile(file).execute("CREATE TABLE defaults(key TEXT PRIMARY KEY, type TEXT, value BLOB);"
                              "INSERT INTO defaults VALUES ('menu', 'number', x'01')");
  };
  // Files met in use: one that SQLite answers with "out of memory", and two whose index
  // misses rows, which only a full integrity check notices; writes to them failed, or landed
  // on the wrong row.
  const auto copyOf = [](const char* fixture) {
    return [fixture](const std::filesystem::path& file) {
      std::filesystem::copy_file(std::filesystem::path(MINDLARK_TEST_FIXTURES) / fixture, file);
    };
  };
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
  } cases[] = {{"garbage", garbage},
               {"damaged pages", damagedPages},
               {"other shape", otherShape},
               {"columns without their constraints", withoutConstraints},
               {"unknown type", unknownType},
               {"out of memory", copyOf("store-nomem-min.sqlite")},
               {"writes malformed", copyOf("store-malformed-write.sqlite")},
               {"index misses rows", copyOf("store-index-mismatch.sqlite")}};
  const std::pair<const char*, const char*> launchValues[] = {
      {"server", "http://fresh.example"}, {"server_date", ""}, {"menu_date", "01/01/2020"},
      {"key_backward_compatibility", "yes"}, {"k1", "written"}, {"k5", "written"}};

  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "defaults.sqlite";
    test.spoil(file);
    // Read before the store touches the file, to be compared byte for byte with the one set aside.
    const Bytes spoiled = *readFile(file);
    {
      base::LogCapture log;
      UserDefaults store(folder.path());
      // Has to stop the test, since front() of an empty list is undefined.
      ASSERT_FALSE(log.lines().empty());
      EXPECT_TRUE(log.lines().front().starts_with("The user defaults file " + file.string() + " cannot be read: "))
          << log.lines().front();
      EXPECT_TRUE(saysWhySetAside(log, "it cannot be read")) << testing::PrintToString(log.lines());
      EXPECT_FALSE(store.contains("menu"));
      // The damaged pages case wrote key0 to key199. None of what could still be read may turn up
      // in the new store.
      EXPECT_FALSE(store.contains("key1"));
      for (const auto& [key, value] : launchValues) store.setText(key, value);
      store.setData("menu", bytesFromString("<menu version=\"1\"/>"));
      EXPECT_TRUE(store.synchronise());
    }
    const auto aside = filesAside(folder.path());
    // A log may have been set aside too, and the folder's order is not fixed, so the store's own
    // file is searched for.
    const auto mainFile = std::find_if(aside.begin(), aside.end(), [](const auto& path) {
      return !path.string().ends_with("-wal");
    });
    EXPECT_NE(mainFile, aside.end());
    if (mainFile != aside.end()) {
      EXPECT_EQ(readFile(*mainFile), spoiled);
    }
    // A second open shows that the fresh file really took the values and is not found damaged in
    // its turn.
    UserDefaults store(folder.path());
    for (const auto& [key, value] : launchValues) EXPECT_EQ(store.text(key), value) << key;
    EXPECT_EQ(store.data("menu"), bytesFromString("<menu version=\"1\"/>"));
  }
}

TEST_F(UserDefaultsTest, ChangesAppliedTogetherReachTheFileTogether) {
  // Enough commits while the writer runs that one would fall between two writes of a round.
  constexpr int kCommits = 500;
  UserDefaults store(dataDir());
  // Round 4 sets all three keys to "4"; round 5 sets two to "5" and removes the third. A commit
  // that mixes two rounds shows as first and second differing, or as a third key that does not fit
  // the round.
  const auto applyRound = [&store](int round) {
    DefaultsChanges changes;
    changes.setText("first", std::to_string(round));
    changes.setText("second", std::to_string(round));
    if (round % 2 == 0) {
      changes.setText("third", std::to_string(round));
    } else {
      changes.remove("third");
    }
    store.apply(std::move(changes));
  };
  // Committed before the writer starts, so that the first query below already finds a full round.
  applyRound(0);
  ASSERT_TRUE(store.synchronise());
  std::atomic<int> commitsReadBack{0};
  // Not atomic: the writer alone uses it until it is joined, and this thread reads it after that.
  int lastRound = 0;
  std::thread writer([&] {
    while (commitsReadBack < kCommits) applyRound(++lastRound);
  });
  // Every commit is read back before the next: it holds the keys of one round, "third" only in
  // even rounds.
  StoreFile disk(file());
  // Gives 1 for a whole round. IS treats NULL as a value: in round 5 the third is missing, NULL IS
  // '5' is 0, 5 % 2 = 0 is 0 as well, and the two agree. With "=" the missing value would make the
  // result NULL.
  const std::string together =
      "WITH round(first, second, third) AS (SELECT (SELECT value FROM defaults WHERE key = 'first'), "
      "(SELECT value FROM defaults WHERE key = 'second'), (SELECT value FROM defaults WHERE key = 'third')) "
      "SELECT first IS second AND (third IS first) = (CAST(first AS INTEGER) % 2 = 0) FROM round";
  int split = 0;
  // The count also tells the writer when to stop, so it is raised after the commit has been read
  // back.
  for (; commitsReadBack < kCommits; ++commitsReadBack) {
    store.synchronise();
    if (disk.integer(together) != 1) ++split;
  }
  writer.join();
  EXPECT_EQ(split, 0);
  // The writer may have applied more rounds since the last commit in the loop, and the checks
  // below expect its final one in the file.
  EXPECT_TRUE(store.synchronise());
  const std::string last = std::to_string(lastRound);
  EXPECT_EQ(disk.valueOf("second"), last);
  EXPECT_EQ(disk.valueOf("third"), lastRound % 2 == 0 ? std::optional(last) : std::nullopt);
}

TEST_F(UserDefaultsTest, ACommitThatFailsHalfwayLeavesTheFileAsItWasAndKeepsItsWritesForTheNext) {
  UserDefaults store(dataDir());
  store.setText("alpha", "old");
  store.setText("beta", "old");
  store.setText("gamma", "old");
  ASSERT_TRUE(store.synchronise());
  StoreFile disk(file());
  // Only this key's write fails. Changes to alpha or beta found in the file would show that the
  // commit was not undone as a whole.
  disk.failWritesOf("gamma");

  DefaultsChanges changes;
  changes.setText("alpha", "new");
  changes.remove("beta");
  changes.setText("gamma", "new");
  store.apply(std::move(changes));
  {
    base::LogCapture log;
    EXPECT_FALSE(store.synchronise());
    EXPECT_FALSE(log.lines().empty());
  }
  // Memory keeps the new state, the removal included, although the file still has the old one.
  EXPECT_EQ(store.text("alpha"), "new");
  EXPECT_FALSE(store.contains("beta"));
  for (const char* key : {"alpha", "beta", "gamma"}) EXPECT_EQ(disk.valueOf(key), "old") << key;
  EXPECT_TRUE(filesAside(dataDir()).empty()) << "a failed write is no damage";

  disk.writesSucceedAgain();
  // Nothing is set again before this, so the changes of the failed commit must still have been
  // pending.
  EXPECT_TRUE(store.synchronise());
  EXPECT_EQ(disk.valueOf("alpha"), "new");
  EXPECT_EQ(disk.valueOf("beta"), std::nullopt);
  EXPECT_EQ(disk.valueOf("gamma"), "new");
}

// An entry of the schema changed behind SQLite's back, as another program or a failing disk
// might change it.
void changeSchemaEntry(StoreFile& disk, const std::string& name, const std::string& assignments) {
  // An UPDATE of the schema table does not raise the schema version. Other connections, the
  // store's among them, compare that number with their cached schema, so it is raised by hand at
  // the end to make them read the changed entry.
  const std::int64_t version = disk.integer("PRAGMA schema_version");
  // Without this, SQLite refuses to update its schema table.
  disk.execute("PRAGMA writable_schema = ON");
  disk.execute("UPDATE sqlite_schema SET " + assignments + " WHERE name = '" + name + "'");
  disk.execute("PRAGMA writable_schema = OFF");
  disk.execute("PRAGMA schema_version = " + std::to_string(version + 1));
}

// Damage done while the store is open: the table's index made to point at other pages, so that
// a write either fails as malformed or would land on another row, or miss the row it should
// remove.
void pointIndexAt(StoreFile& disk, const std::string& object) {
  // Given "defaults", this finds the root page of the table itself, which is no index, so a search
  // through the index fails as malformed.
  const std::int64_t root = disk.integer("SELECT rootpage FROM sqlite_schema WHERE name = '" + object + "'");
  // SQLite itself gives this name to the index behind the table's first key constraint.
  changeSchemaEntry(disk, "sqlite_autoindex_defaults_1", "rootpage = " + std::to_string(root));
}

// An index over keys of the table whose entries name the given row numbers.
void pointIndexAtRows(StoreFile& disk, const std::string& rows) {
  // A key's index entry carries its rowid, which is set by hand here. With "(2, 'alpha'), (1,
  // 'beta')" a search for alpha ends at row 2 of defaults and one for beta at row 1. A key left
  // out is not found at all. The index has the same form as the real one, so SQLite follows it
  // without complaint.
  disk.execute("CREATE TABLE shadow(key TEXT PRIMARY KEY); INSERT INTO shadow(rowid, key) VALUES " + rows);
  pointIndexAt(disk, "sqlite_autoindex_shadow_1");
}

// The header asks for a newer writer than SQLite: it only reads such a file. The store's
// connection reads the header again once another one has committed and moved the log into the
// file.
void raiseWriteVersion(StoreFile& disk) {
  // Setting user_version is the commit that the other connection notices, and the checkpoint
  // empties the log, so that the first page is read from the file and not from the log.
  disk.execute("PRAGMA user_version = 1; PRAGMA wal_checkpoint(TRUNCATE)");
  std::fstream stream(disk.file(), std::ios::in | std::ios::out | std::ios::binary);
  // Byte 18 of the header is the write version: 1 stands for a rollback journal, 2 for a
  // write-ahead log. The read version in byte 19 stays as it is, so reading remains allowed.
  stream.seekp(18);
  stream.put('\3');
}

TEST_F(UserDefaultsTest, AFileDamagedOrNoLongerWritableInUseIsKeptAsideAndAFreshOneKeepsEveryValueOfTheRun) {
  constexpr const char* kDamaged = "a write to it found it damaged";
  const struct {
    const char* name;
    std::function<void(StoreFile&)> damage;
    std::function<void(UserDefaults&)> write;
    // Has to match the end of the log line about the file set aside, without its final full stop.
    const char* reason;
  } cases[] = {
      {"index unreadable", [](StoreFile& disk) { pointIndexAt(disk, "defaults"); },
       [](UserDefaults& store) { store.setText("alpha", "changed"); }, kDamaged},
      {"index names other rows",
       [](StoreFile& disk) { pointIndexAtRows(disk, "(2, 'alpha'), (1, 'beta'), (3, 'gamma')"); },
       [](UserDefaults& store) { store.setText("alpha", "changed"); }, kDamaged},
      {"removal through an index that names other rows",
       [](StoreFile& disk) { pointIndexAtRows(disk, "(2, 'alpha'), (1, 'beta'), (3, 'gamma')"); },
       [](UserDefaults& store) { store.remove("beta"); }, kDamaged},
      {"index misses a row", [](StoreFile& disk) { pointIndexAtRows(disk, "(1, 'alpha'), (3, 'gamma')"); },
       [](UserDefaults& store) { store.remove("beta"); }, kDamaged},
      {"header's write version raised", raiseWriteVersion,
       [](UserDefaults& store) { store.setText("alpha", "changed"); }, "it cannot be written"},
  };
  const char* keys[] = {"alpha", "beta", "gamma", "delta"};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    testsupport::TemporaryFolder folder;
    {
      UserDefaults store(folder.path());
      store.setText("alpha", "1");
      store.setText("beta", "2");
      store.setText("gamma", "3");
    }
    std::vector<std::optional<std::string>> held;
    {
      UserDefaults store(folder.path());
      // The store has read the sound file by now, and this value is not committed yet, so the
      // damage is met by a write and not at opening.
      store.setText("delta", "written before the damage");
      {
        // The scope closes this connection again before the store writes.
        StoreFile disk(folder.path() / "defaults.sqlite");
        test.damage(disk);
      }
      test.write(store);
      base::LogCapture log;
      // Must succeed in spite of the damage: the same call moves to a fresh file and writes the
      // values there.
      EXPECT_TRUE(store.synchronise());
      EXPECT_TRUE(log.contains("The user defaults of this run are kept in a fresh " +
                               (folder.path() / "defaults.sqlite").string() + "."));
      EXPECT_TRUE(saysWhySetAside(log, test.reason)) << testing::PrintToString(log.lines());
      // What the store answers after the move is what the file has to hold when it is opened
      // again; a removed beta is held as nullopt.
      for (const char* key : keys) held.push_back(store.text(key));
    }
    EXPECT_FALSE(filesAside(folder.path()).empty());
    UserDefaults reopened(folder.path());
    for (std::size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(reopened.text(keys[i]), held[i]) << keys[i];
    // Four rows where alpha was changed, three where beta was removed. A row brought over from the
    // damaged file by mistake would show here.
    EXPECT_EQ(StoreFile(folder.path() / "defaults.sqlite").rowCount(),
              std::count_if(held.begin(), held.end(), [](const auto& value) { return value.has_value(); }));
  }
}

// A store of two values whose schema entry for the table is changed so, which SQLite takes as
// it would the entry it wrote.
void withTableEntry(const std::filesystem::path& file, const std::string& assignments) {
  {
    // The inner scope ends with both values in the file and no store open while the schema is
    // edited.
    UserDefaults store(file.parent_path());
    store.setText("menu_date", "01/01/2001");
    store.setData("menu", bytesFromString("<menu/>"));
  }
  StoreFile disk(file);
  changeSchemaEntry(disk, "defaults", assignments);
}

TEST_F(UserDefaultsTest, FindsItsTableAsSqliteDoesWhateverTheCaseOfItsKindAndName) {
  // SQLite compares table names without regard to case. A search of the schema for exactly
  // 'defaults' would miss 'DEFAULTS' and take a sound file for one without its table.
  const struct {
    const char* name;
    MakeStore make;
  } cases[] = {
      {"named Defaults",
       [](const auto& file) { writeFile(file, testsupport::fixtureFile("store-table-name-case.sqlite")); }},
      {"kind in capitals", [](const auto& file) { withTableEntry(file, "type = 'Table'"); }},
      {"name in capitals beside its definition",
       [](const auto& file) { withTableEntry(file, "name = 'DEFAULTS', tbl_name = 'DEFAULTS'"); }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    testsupport::TemporaryFolder folder;
    test.make(folder.path() / "defaults.sqlite");
    {
      UserDefaults store(folder.path());
      EXPECT_EQ(store.text("menu_date"), "01/01/2001");
      EXPECT_EQ(store.data("menu"), bytesFromString("<menu/>"));
      // Reading is not enough: the table found this way also has to take a new row and a removal.
      store.setText("server", "http://content.example");
      store.remove("menu");
      EXPECT_TRUE(store.synchronise());
    }
    UserDefaults store(folder.path());
    EXPECT_EQ(store.text("menu_date"), "01/01/2001");
    EXPECT_EQ(store.text("server"), "http://content.example");
    EXPECT_FALSE(store.contains("menu"));
    // The file was used as it is, not replaced by a fresh one holding the same values.
    EXPECT_TRUE(filesAside(folder.path()).empty());
  }
}

TEST_F(UserDefaultsTest, AFileThatCannotBeWrittenIsSetAsideAndAFreshOneStartsWithEveryValueReadFromIt) {
  // A process with root's rights may write a file of mode 0444, and that case would then show
  // nothing.
  const testsupport::ScopedPermissionChecks checks;
  if (!checks.applies()) GTEST_SKIP() << "this process passes every file mode and cannot give that up";
  const struct {
    const char* name;
    MakeStore make;
  } cases[] = {{"write version 3", higherWriteVersion}, {"mode 0444", readOnlyMode}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "defaults.sqlite";
    test.make(file);
    // The file set aside has to equal this byte for byte, so reading the values out of it must not
    // change it.
    const Bytes found = *readFile(file);
    {
      base::LogCapture log;
      UserDefaults store(folder.path());
      EXPECT_TRUE(log.contains("The user defaults file " + file.string() + " cannot be written."));
      EXPECT_TRUE(saysWhySetAside(log, "it cannot be written")) << testing::PrintToString(log.lines());
      // This value was never set in this run: it comes from the file that was set aside.
      EXPECT_EQ(store.text("menu_date"), "01/01/2001");
      store.setText("server", "http://content.example");
      EXPECT_TRUE(store.synchronise());
      // Left to the destructor, to show that the fresh file still takes writes after the first
      // commit.
      store.setText("server_date", "02/02/2002");
    }
    const auto aside = storesAside(folder.path());
    // Stops the test if there is none, as front() below needs an element.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside.front()), found);
    {
      UserDefaults store(folder.path());
      EXPECT_EQ(store.text("menu_date"), "01/01/2001");
      EXPECT_EQ(store.text("server"), "http://content.example");
      EXPECT_EQ(store.text("server_date"), "02/02/2002");
      store.setText("menu_date", "03/03/2003");
    }
    EXPECT_EQ(UserDefaults(folder.path()).text("menu_date"), "03/03/2003");
    // A fresh file that took over the old one's mode or header would have been set aside in its
    // turn, which would make two.
    EXPECT_EQ(storesAside(folder.path()).size(), 1u) << "the fresh file takes writes";
  }
}

TEST_F(UserDefaultsTest, WhenTheFolderCannotBeWrittenEitherTheRunKeepsTheValuesInMemoryAndSaysSoOnce) {
  const testsupport::ScopedPermissionChecks checks;
  if (!checks.applies()) GTEST_SKIP() << "this process passes every folder mode and cannot give that up";
  // This file may be written itself, but outside the log mode SQLite needs a journal beside it,
  // and a read-only folder has no room for one.
  const MakeStore rollbackJournal = [](const std::filesystem::path& file) {
    UserDefaults(file.parent_path()).setText("menu_date", "01/01/2001");
    StoreFile(file).execute("PRAGMA journal_mode = DELETE");
  };
  // As a run that ended without closing the store leaves it, but without the log's index.
  const MakeStore logLeftBeside = [](const std::filesystem::path& file) {
    // The first value is moved into the main file when this store closes. The title set below is
    // committed to the log alone, so the two show which of the files was read.
    UserDefaults(file.parent_path()).setText("menu_date", "01/01/2001");
    const testsupport::TemporaryFolder copies;
    {
      UserDefaults store(file.parent_path());
      store.setText("menu_title", "only in the log");
      ASSERT_TRUE(store.synchronise());
      // Copied while the store is open, because closing the last connection moves the log into the
      // file and deletes it. The "-shm" file, the log's index, is left out on purpose.
      for (const char* suffix : {"", "-wal"}) {
        std::filesystem::copy_file(file.string() + suffix, copies.path() / (std::string("copy") + suffix));
      }
    }
    for (const char* suffix : {"", "-wal"}) {
      // The main file is still there after the store has closed, so the copy has to be allowed to
      // overwrite it.
      std::filesystem::copy_file(copies.path() / (std::string("copy") + suffix), file.string() + suffix,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  };
  const struct {
    const char* name;
    MakeStore make;
    // True where committed values lie in a log that cannot be read: SQLite needs the log's index
    // for that and cannot create it in a read-only folder.
    bool logOutOfReach = false;
  } cases[] = {{"write version 3", higherWriteVersion},
               {"mode 0444", readOnlyMode},
               {"a writable file without the log beside it", rollbackJournal},
               {"a log beside the file, without its index", logLeftBeside, true}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    testsupport::TemporaryFolder folder;
    // SQLite takes some of these characters in a file name for the parts of a URI.
    const auto dataDir = folder.path() / "data?mode=rw#1%41";
    const auto file = dataDir / "defaults.sqlite";
    std::filesystem::create_directories(dataDir);
    test.make(file);
    // Checks the preparation itself: a log lies beside the file in the last case alone, and its
    // index in none.
    ASSERT_EQ(std::filesystem::exists(file.string() + "-wal"), test.logOutOfReach);
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-shm"));
    const Bytes found = *readFile(file);
    const std::optional<Bytes> foundLog = readFile(file.string() + "-wal");
    {
      // Declared before the store and so destroyed after it, which means the store also closes
      // while the folder is read-only. The log outlives the store as well and catches what its
      // destructor says.
      const ReadOnlyFolder readOnly(dataDir);
      base::LogCapture log;
      {
        UserDefaults store(dataDir);
        EXPECT_EQ(store.text("menu_date"), "01/01/2001");
        EXPECT_EQ(log.contains("The user defaults file " + file.string() + " is read without its log " +
                               file.string() + "-wal, as its folder cannot be written: the latest values " +
                               "committed to the log may be missing from this run."),
                  test.logOutOfReach)
            << testing::PrintToString(log.lines());
        // Setting a value succeeds, since memory takes it; it is synchronise that reports that
        // nothing reached the disk.
        EXPECT_TRUE(store.setText("server", "http://content.example"));
        EXPECT_EQ(store.text("server"), "http://content.example");
        EXPECT_FALSE(store.synchronise());
        // A second change and a second failed commit, so that the count below would find a message
        // repeated at each attempt.
        store.setText("server_date", "02/02/2002");
        EXPECT_FALSE(store.synchronise());
        EXPECT_EQ(store.text("server"), "http://content.example");
      }
      const auto lines = log.lines();
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [](const std::string& line) {
                                return line.find("nothing will be kept on disk in this run") != std::string::npos;
                              }),
                1);
    }
    // Compared once the store has closed, so nothing it did at its end may have touched the file
    // either.
    EXPECT_EQ(readFile(file), found);
    // Where there was no log both sides are nullopt, so this also shows that none was created.
    EXPECT_EQ(readFile(file.string() + "-wal"), foundLog);
    EXPECT_TRUE(filesAside(dataDir).empty());
  }
}

// A real shortage says nothing about the file: it stays where it is, for the next run.
TEST_F(UserDefaultsTest, AShortageOfMemoryLeavesTheFileInPlace) {
  // One MiB, four times what the limit below leaves to SQLite.
  const Bytes catalogue(1 << 20, 'm');
  {
    UserDefaults store(dataDir());
    store.setData("menu", catalogue);
  }
  {
    base::LogCapture log;
    // Leaves 256 KiB above what SQLite uses now, so a store opened under it cannot load the value.
    // The limit holds for the whole process.
    sqlite3_hard_heap_limit64(sqlite3_memory_used() + (256 << 10));
    UserDefaults store(dataDir());
    // Zero lifts the limit again. This has to come before anything else uses SQLite, such as the
    // store opened below and later tests.
    sqlite3_hard_heap_limit64(0);
    EXPECT_TRUE(log.contains("The user defaults will not be kept on disk in this run."));
    EXPECT_FALSE(store.contains("menu"));
  }
  // The damaged files above include one that SQLite also answers with "out of memory", and that
  // one is set aside. What differs here is that memory really is short.
  EXPECT_TRUE(filesAside(dataDir()).empty());
  UserDefaults store(dataDir());
  EXPECT_EQ(store.data("menu"), catalogue);
}

TEST_F(UserDefaultsTest, WorksInMemoryWhenNoFileCanBeMade) {
  // A file stands where the folder should be, so neither the folder nor a database in it can be
  // made, whatever rights the process has.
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
  // The failed commit must not drop the value from memory.
  EXPECT_EQ(store.text("server"), "http://content.example");
}

}  // namespace
}  // namespace store
