#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"

namespace store {

class SqliteDatabase;

enum class ValueType { data, text };

// A value as the store holds it: its bytes are shared by every copy and never change.
struct StoredValue {
  ValueType type = ValueType::data;
  std::shared_ptr<const base::Bytes> bytes;
};

// Writes that one step stores together, handed to UserDefaults::apply: no thread sees some of
// them without the others, and no commit holds some of them without the others. A later
// write of a key replaces an earlier one.
class DefaultsChanges {
 public:
  // As UserDefaults's own: false, with a log line, when refused.
  bool setData(std::string_view key, base::Bytes value);
  bool setText(std::string_view key, std::string_view value);
  void remove(std::string_view key);

 private:
  friend class UserDefaults;
  bool set(std::string_view key, ValueType type, base::Bytes bytes);

  // A missing value stands for a removal.
  using Writes = std::map<std::string, std::optional<StoredValue>, std::less<>>;
  Writes writes_;
};

// The user-defaults store: typed values under text keys, kept in <data-dir>/defaults.sqlite.
//
// Every value is read into memory when the store opens (about 40 ms for 10,000 values and a
// 2 MB catalogue), so that reads and writes never touch the disk and are cheap from the
// main thread. A write is visible to every thread at once; it reaches the
// file at the next synchronise() (or when the store is destroyed), which commits all
// pending writes in one transaction. The file is in WAL mode with synchronous=NORMAL: a
// commit appends to the log without waiting for the disk, so a synchronise of a few
// megabytes costs milliseconds; a crash of the application loses no committed write, a
// power loss may lose the latest commits, and neither ever damages the file.
//
// Values keep their type: reading a value as the other type gives nothing, as for a
// missing key. Text values and keys are UTF-8; a write with invalid UTF-8 is refused.
//
// Safe from any thread. synchronise() holds no lock that readers or writers need while it
// writes, so it never blocks them on the disk.
//
// A file that SQLite cannot read or finds damaged, at open or in any later write, is renamed to
// defaults.sqlite.corrupt-<time>. Found at open, the store starts empty; found in use, a fresh
// file takes every value the run holds. A file that SQLite reads but will not write (its mode,
// its header or its folder forbid it) is renamed too, and a fresh file takes every value read
// from it and written since. A commit is reported done only when every row it wrote is where
// the next open will read it. If no file can be made at all (the folder cannot be written),
// the store still works, in memory only, with the values it could read; such a folder cannot
// hold the index of a log left beside the file, so the file is read without the log, whose
// latest commits are then missing from the run (with a log line saying so).
class UserDefaults {
 public:
  static constexpr std::string_view kFileName = "defaults.sqlite";

  // Creates the data folder when it is missing.
  explicit UserDefaults(const std::filesystem::path& dataDir);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  std::optional<base::Bytes> data(std::string_view key) const;
  // The same bytes without a copy, for values of megabytes; null where data() gives nothing.
  // They stay as they are, also when the key is written again.
  std::shared_ptr<const base::Bytes> sharedData(std::string_view key) const;
  std::optional<std::string> text(std::string_view key) const;
  bool contains(std::string_view key) const;

  // Each replaces whatever the key held, of either type. False when refused.
  bool setData(std::string_view key, base::Bytes value);
  bool setText(std::string_view key, std::string_view value);
  void remove(std::string_view key);
  // All of them at once, as one write.
  void apply(DefaultsChanges changes);

  // Commits every pending write; false (with a log line) when they could not be written,
  // in which case they stay pending for the next call.
  bool synchronise();

  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = StoredValue;
  using Values = std::map<std::string, Value, std::less<>>;
  using PendingWrites = DefaultsChanges::Writes;
  struct Disk;

  bool set(std::string_view key, ValueType type, base::Bytes bytes);
  // A missing value removes the key, if it is stored. Called with valuesMutex_ held.
  void record(std::string key, std::optional<Value> value);
  std::optional<Value> find(std::string_view key, ValueType type) const;
  enum class FileAccess { writable, readOnly };
  void open();
  FileAccess openFile();
  void loadValues(SqliteDatabase& database);
  void logIfCommitsAreLeftInTheLog() const;
  // The reason goes into the log line that says where the file went: "it cannot be written".
  bool startFreshFile(std::string_view reason);
  // False when the file is still in place.
  bool moveFileAside(std::string_view reason);
  void writeToDisk(const PendingWrites& writes);

  std::filesystem::path file_;

  mutable std::mutex valuesMutex_;
  Values values_;
  PendingWrites pending_;

  // Held across a whole synchronise, so that commits reach the file in the order their
  // writes were taken from pending_.
  std::mutex diskMutex_;
  std::unique_ptr<Disk> disk_;
};

}  // namespace store
