#include "platform/store/user_defaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/base/wall_clock.h"
#include "platform/store/sqlite_database.h"

namespace store {

namespace {

constexpr std::string_view kCreateTable = "CREATE TABLE ";
constexpr std::string_view kTableName = "defaults";
// The table's columns exactly as the stored format fixes them; SQLite keeps kCreateTable, the
// table's name and this text as the table's schema.
constexpr std::string_view kTableColumns =
    "(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN ('data','text')), value BLOB NOT NULL)";
// SQLite takes the kind and the name of a schema entry in any case of ASCII letters, as NOCASE
// compares them.
constexpr const char* kSelectSchema =
    "SELECT sql FROM sqlite_schema WHERE type = 'table' COLLATE NOCASE AND name = 'defaults' COLLATE NOCASE";
constexpr const char* kSelectAll = "SELECT key, type, value FROM defaults";
// A damaged index can send a write to another row: the update then changes no row, and the
// removal names the key of the row it took, so that neither is reported done.
constexpr const char* kUpsert =
    "INSERT INTO defaults(key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value WHERE key = excluded.key";
constexpr const char* kDelete = "DELETE FROM defaults WHERE key = ?1 RETURNING key";
// Past the index, which may miss the row.
constexpr const char* kFindUnindexed = "SELECT 1 FROM defaults NOT INDEXED WHERE key = ?1";

constexpr std::string_view kDataType = "data";
constexpr std::string_view kTextType = "text";

std::string_view typeName(ValueType type) { return type == ValueType::data ? kDataType : kTextType; }

std::optional<ValueType> typeNamed(std::string_view name) {
  if (name == kDataType) return ValueType::data;
  if (name == kTextType) return ValueType::text;
  return std::nullopt;
}

// Reads every page and checks the index against the table, so that a damaged file shows at
// open, before anything is written to it: an index that misses rows reads well but sends
// later writes to the wrong row, or makes them fail.
void checkIntegrity(SqliteDatabase& database) {
  SqliteStatement check = database.prepare("PRAGMA integrity_check");
  std::string verdict;
  if (check.step()) verdict = check.columnText(0);
  if (verdict == "ok") return;
  std::replace(verdict.begin(), verdict.end(), '\n', ' ');
  throw SqliteError("integrity check failed: " + verdict, SQLITE_CORRUPT);
}

// The table as the stored format fixes it, but for the case of its name, which SQLite has found
// to be the schema entry's in any case.
bool isTableDefinition(std::string_view sql) {
  const std::string_view name = sql.substr(std::min(sql.size(), kCreateTable.size()), kTableName.size());
  return base::equalsIgnoringCase(name, kTableName) &&
         sql == std::string(kCreateTable) + std::string(name) + std::string(kTableColumns);
}

// Whether the file holds the table yet; a table of another shape makes the file unusable.
bool hasTable(SqliteDatabase& database) {
  SqliteStatement schema = database.prepare(kSelectSchema);
  if (!schema.step()) return false;
  if (!isTableDefinition(schema.columnText(0))) {
    throw SqliteError("the file holds another table", SQLITE_CORRUPT);
  }
  return true;
}

// SQLite answers some damage with "out of memory" (a record that claims a huge size). Such
// an answer is the system's only when SQLite runs short without any file too.
bool memoryIsShort() {
  try {
    SqliteDatabase probe(":memory:");
    probe.execute("CREATE TABLE probe(value); INSERT INTO probe VALUES (zeroblob(1048576))");
    return false;
  } catch (const SqliteError& error) {
    return error.code() == SQLITE_NOMEM;
  }
}

// Errors that say nothing about the file's content: another process holds it, or the system
// is short of something. The file is left alone then.
bool isTransient(const SqliteError& error) {
  switch (error.code()) {
    case SQLITE_NOMEM:
      return memoryIsShort();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
      return true;
    default:
      return false;
  }
}

// SQLite will not write the file: its mode, its header or its folder forbid it.
bool isReadOnly(const SqliteError& error) { return error.code() == SQLITE_READONLY; }

// The folder refuses this process new files, such as the log and index that SQLite keeps beside
// a file in WAL mode. Asked with the identity and capabilities that opening a file goes by,
// which plain access() does not.
bool folderIsReadOnly(const std::filesystem::path& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
}

// Why a file is set aside, for the log line that says where it went.
constexpr std::string_view kUnreadable = "it cannot be read";
constexpr std::string_view kUnwritable = "it cannot be written";
constexpr std::string_view kDamagedInUse = "a write to it found it damaged";

// Errors of a file in use that say it is damaged or no longer written; any other failed write is
// tried again at the next commit.
bool needsFreshFile(const SqliteError& error) {
  switch (error.code()) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_READONLY:
      return true;
    case SQLITE_NOMEM:
      return !memoryIsShort();
    default:
      return false;
  }
}

SqliteDatabase prepared(SqliteDatabase database) {
  database.execute("PRAGMA journal_mode = WAL");
  database.execute("PRAGMA synchronous = NORMAL");
  database.execute(("CREATE TABLE IF NOT EXISTS " + std::string(kTableName) + std::string(kTableColumns)).c_str());
  return database;
}

// The value as the store keeps it; none, with a log line, when the key or a text is not UTF-8.
std::optional<StoredValue> storable(std::string_view key, ValueType type, base::Bytes bytes) {
  if (type == ValueType::text && !base::isValidUtf8(base::viewOf(bytes))) {
    base::log("Refused to store a text value that is not UTF-8.");
    return std::nullopt;
  }
  if (!base::isValidUtf8(key)) {
    base::log("Refused a user-defaults key that is not UTF-8.");
    return std::nullopt;
  }
  return StoredValue{type, std::make_shared<const base::Bytes>(std::move(bytes))};
}

[[noreturn]] void failWrite(std::string_view key, std::string_view what) {
  throw SqliteError("the write of \"" + std::string(key) + "\" " + std::string(what), SQLITE_CORRUPT);
}

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

}  // namespace

struct UserDefaults::Disk {
  explicit Disk(SqliteDatabase opened)
      : database(std::move(opened)),
        upsert(database.prepare(kUpsert)),
        remove(database.prepare(kDelete)),
        findUnindexed(database.prepare(kFindUnindexed)) {}

  void write(const std::string& key, const Value& value);
  void erase(const std::string& key);

  SqliteDatabase database;
  SqliteStatement upsert;
  SqliteStatement remove;
  SqliteStatement findUnindexed;
};

void UserDefaults::Disk::write(const std::string& key, const Value& value) {
  upsert.bindText(1, key);
  upsert.bindText(2, typeName(value.type));
  upsert.bindBlob(3, *value.bytes);
  upsert.step();
  const bool landed = upsert.changes() == 1;
  upsert.reset();
  if (!landed) failWrite(key, "landed on another row");
}

void UserDefaults::Disk::erase(const std::string& key) {
  remove.bindText(1, key);
  bool removed = false;
  while (remove.step()) {
    if (remove.columnText(0) != key) {
      remove.reset();
      failWrite(key, "removed another row");
    }
    removed = true;
  }
  remove.reset();
  if (removed) return;
  // Usually a key that never reached the file; a row the index lost would come back at the
  // next open.
  findUnindexed.bindText(1, key);
  const bool left = findUnindexed.step();
  findUnindexed.reset();
  if (left) failWrite(key, "missed its row");
}

UserDefaults::UserDefaults(const std::filesystem::path& dataDir) : file_(dataDir / kFileName) {
  std::error_code error;
  std::filesystem::create_directories(dataDir, error);
  if (error) base::log("Could not create the data folder " + dataDir.string() + ": " + error.message());
  open();
}

UserDefaults::~UserDefaults() { synchronise(); }

std::optional<base::Bytes> UserDefaults::data(std::string_view key) const {
  const auto value = find(key, ValueType::data);
  if (!value) return std::nullopt;
  return *value->bytes;
}

std::shared_ptr<const base::Bytes> UserDefaults::sharedData(std::string_view key) const {
  const auto value = find(key, ValueType::data);
  return value ? value->bytes : nullptr;
}

std::optional<std::string> UserDefaults::text(std::string_view key) const {
  const auto value = find(key, ValueType::text);
  if (!value) return std::nullopt;
  return std::string(base::viewOf(*value->bytes));
}

bool UserDefaults::contains(std::string_view key) const {
  std::lock_guard lock(valuesMutex_);
  return values_.contains(key);
}

bool DefaultsChanges::setData(std::string_view key, base::Bytes value) {
  return set(key, ValueType::data, std::move(value));
}

bool DefaultsChanges::setText(std::string_view key, std::string_view value) {
  return set(key, ValueType::text, base::bytesFromString(value));
}

void DefaultsChanges::remove(std::string_view key) { writes_.insert_or_assign(std::string(key), std::nullopt); }

bool DefaultsChanges::set(std::string_view key, ValueType type, base::Bytes bytes) {
  std::optional<StoredValue> value = storable(key, type, std::move(bytes));
  if (!value) return false;
  writes_.insert_or_assign(std::string(key), std::move(value));
  return true;
}

bool UserDefaults::setData(std::string_view key, base::Bytes value) {
  return set(key, ValueType::data, std::move(value));
}

bool UserDefaults::setText(std::string_view key, std::string_view value) {
  return set(key, ValueType::text, base::bytesFromString(value));
}

void UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(valuesMutex_);
  record(std::string(key), std::nullopt);
}

// One hold of the lock, so that a synchronise takes all of the changes from pending_ or none.
void UserDefaults::apply(DefaultsChanges changes) {
  std::lock_guard lock(valuesMutex_);
  while (!changes.writes_.empty()) {
    auto write = changes.writes_.extract(changes.writes_.begin());
    record(std::move(write.key()), std::move(write.mapped()));
  }
}

bool UserDefaults::set(std::string_view key, ValueType type, base::Bytes bytes) {
  std::optional<Value> value = storable(key, type, std::move(bytes));
  if (!value) return false;
  std::lock_guard lock(valuesMutex_);
  record(std::string(key), std::move(value));
  return true;
}

void UserDefaults::record(std::string key, std::optional<Value> value) {
  if (value) {
    values_.insert_or_assign(key, *value);
  } else if (values_.erase(key) == 0) {
    return;
  }
  pending_.insert_or_assign(std::move(key), std::move(value));
}

bool UserDefaults::synchronise() {
  std::lock_guard diskLock(diskMutex_);
  PendingWrites writes;
  {
    std::lock_guard lock(valuesMutex_);
    writes.swap(pending_);
  }
  if (writes.empty()) return true;
  if (disk_) {
    try {
      writeToDisk(writes);
      return true;
    } catch (const SqliteError& error) {
      base::log("Could not write the user defaults to " + file_.string() + ": " + error.what());
      if (needsFreshFile(error) && startFreshFile(isReadOnly(error) ? kUnwritable : kDamagedInUse)) return true;
    }
  }
  // Writes made since the swap are newer than these and win.
  std::lock_guard lock(valuesMutex_);
  for (auto& [key, value] : writes) pending_.try_emplace(key, std::move(value));
  return false;
}

std::optional<UserDefaults::Value> UserDefaults::find(std::string_view key, ValueType type) const {
  std::lock_guard lock(valuesMutex_);
  const auto found = values_.find(key);
  if (found == values_.end() || found->second.type != type) return std::nullopt;
  return found->second;
}

void UserDefaults::open() {
  try {
    if (openFile() == FileAccess::readOnly) {
      base::log("The user defaults file " + file_.string() + " cannot be written.");
      startFreshFile(kUnwritable);
    }
    return;
  } catch (const SqliteError& error) {
    disk_.reset();
    values_.clear();
    base::log("The user defaults file " + file_.string() + " cannot be read: " + error.what());
    if (isTransient(error)) {
      base::log("The user defaults will not be kept on disk in this run.");
      return;
    }
  }
  if (!moveFileAside(kUnreadable)) return;
  try {
    openFile();
  } catch (const SqliteError& error) {
    disk_.reset();
    values_.clear();
    base::log("The user defaults will not be kept in " + file_.string() + " in this run: " + error.what());
  }
}

// The file is only read until it has passed every check, so that a file kept aside is kept
// as it was found; one that cannot be written is left as it is, its values read.
UserDefaults::FileAccess UserDefaults::openFile() {
  SqliteDatabase database(file_);
  try {
    loadValues(database);
  } catch (const SqliteError& error) {
    // SQLite reads a file in WAL mode through a log and an index that it makes beside it, which
    // a folder that cannot be written cannot hold: it says the file is read-only, or, where a
    // log was left beside it, that it cannot open it.
    const bool logOutOfReach = error.code() == SQLITE_CANTOPEN && folderIsReadOnly(file_.parent_path());
    if (!isReadOnly(error) && !logOutOfReach) throw;
    SqliteDatabase unchanging(file_, SqliteDatabase::Access::readUnchanging);
    loadValues(unchanging);
    logIfCommitsAreLeftInTheLog();
    return FileAccess::readOnly;
  }
  if (database.isReadOnly()) return FileAccess::readOnly;
  try {
    disk_ = std::make_unique<Disk>(prepared(std::move(database)));
  } catch (const SqliteError& error) {
    // The switch to WAL mode, where the folder cannot hold the log.
    if (!isReadOnly(error)) throw;
    return FileAccess::readOnly;
  }
  return FileAccess::writable;
}

// Read as unchanging, the file is read without its log: commits not yet moved from the log into
// the file are not read.
void UserDefaults::logIfCommitsAreLeftInTheLog() const {
  std::error_code error;
  const std::filesystem::path log = withSuffix(file_, "-wal");
  const std::uintmax_t size = std::filesystem::file_size(log, error);
  if (!error && size > 0) {
    base::log("The user defaults file " + file_.string() + " is read without its log " + log.string() +
              ", as its folder cannot be written: the latest values committed to the log may be missing from "
              "this run.");
  }
}

// A file that cannot be written or goes bad in use is kept aside like one found bad at open,
// but the fresh file starts with every value of this run, read at open or written since, so
// that nothing the application has stored is lost. Called with diskMutex_ held, or from the
// constructor, before any other thread can reach the store.
bool UserDefaults::startFreshFile(std::string_view reason) {
  disk_.reset();
  if (!moveFileAside(reason)) return false;
  PendingWrites everything;
  {
    std::lock_guard lock(valuesMutex_);
    for (const auto& [key, value] : values_) everything.emplace(key, value);
  }
  try {
    disk_ = std::make_unique<Disk>(prepared(SqliteDatabase(file_)));
    writeToDisk(everything);
    base::log("The user defaults of this run are kept in a fresh " + file_.string() + ".");
    return true;
  } catch (const SqliteError& error) {
    disk_.reset();
    base::log("The user defaults will not be kept in " + file_.string() + " in this run: " + error.what());
    return false;
  }
}

void UserDefaults::loadValues(SqliteDatabase& database) {
  checkIntegrity(database);
  if (!hasTable(database)) return;
  SqliteStatement rows = database.prepare(kSelectAll);
  while (rows.step()) {
    const std::string type = rows.columnText(1);
    const auto valueType = typeNamed(type);
    if (!valueType) throw SqliteError("a value of unknown type " + type, SQLITE_CORRUPT);
    values_.insert_or_assign(rows.columnText(0),
                             Value{*valueType, std::make_shared<const base::Bytes>(rows.columnBlob(2))});
  }
}

bool UserDefaults::moveFileAside(std::string_view reason) {
  std::error_code error;
  if (!std::filesystem::exists(file_, error)) return true;
  const std::string stamp = base::formatLocal(base::wallNow(), "%Y%m%d-%H%M%S");
  std::filesystem::path aside = withSuffix(file_, ".corrupt-" + stamp);
  for (int attempt = 2; std::filesystem::exists(aside, error); ++attempt) {
    aside = withSuffix(file_, ".corrupt-" + stamp + "-" + std::to_string(attempt));
  }
  std::filesystem::rename(file_, aside, error);
  if (error) {
    base::log("Could not keep the user defaults file " + file_.string() + " aside as " + aside.string() + " (" +
              error.message() + "); nothing will be kept on disk in this run.");
    return false;
  }
  // The log belongs to the old file; left in place, SQLite would replay it into the new one.
  std::filesystem::rename(withSuffix(file_, "-wal"), withSuffix(aside, "-wal"), error);
  std::filesystem::remove(withSuffix(file_, "-shm"), error);
  base::log("Kept the user defaults file aside as " + aside.string() + ": " + std::string(reason) + ".");
  return true;
}

void UserDefaults::writeToDisk(const PendingWrites& writes) {
  SqliteDatabase& database = disk_->database;
  database.execute("BEGIN IMMEDIATE");
  try {
    for (const auto& [key, value] : writes) {
      if (value) {
        disk_->write(key, *value);
      } else {
        disk_->erase(key);
      }
    }
    database.execute("COMMIT");
  } catch (const SqliteError&) {
    disk_->upsert.reset();
    disk_->remove.reset();
    disk_->findUnindexed.reset();
    try {
      database.execute("ROLLBACK");
    } catch (const SqliteError&) {
      // SQLite may already have rolled back on its own.
    }
    throw;
  }
}

}  // namespace store
