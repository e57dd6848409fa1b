#include "platform/store/user_defaults.h"

#include <algorithm>
#include <system_error>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/base/wall_clock.h"
#include "platform/store/sqlite_database.h"

namespace store {

namespace {

// The table exactly as the stored format fixes it; SQLite keeps "CREATE TABLE " and this text
// as the table's schema.
constexpr std::string_view kTableDefinition =
    "defaults(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN ('data','text')), value BLOB NOT NULL)";
constexpr const char* kSelectSchema = "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'defaults'";
constexpr const char* kSelectAll = "SELECT key, type, value FROM defaults";
constexpr const char* kUpsert =
    "INSERT INTO defaults(key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM defaults WHERE key = ?1";

constexpr std::string_view kDataType = "data";
constexpr std::string_view kTextType = "text";

std::string_view typeName(ValueType type) { return type == ValueType::data ? kDataType : kTextType; }

std::optional<ValueType> typeNamed(std::string_view name) {
  if (name == kDataType) return ValueType::data;
  if (name == kTextType) return ValueType::text;
  return std::nullopt;
}

// Reads every page, so that a damaged file shows at open, before anything is written to it,
// rather than in a later write.
void checkIntegrity(SqliteDatabase& database) {
  SqliteStatement check = database.prepare("PRAGMA quick_check");
  std::string verdict;
  if (check.step()) verdict = check.columnText(0);
  if (verdict == "ok") return;
  std::replace(verdict.begin(), verdict.end(), '\n', ' ');
  throw SqliteError("integrity check failed: " + verdict, SQLITE_CORRUPT);
}

// Whether the file holds the table yet; a table of another shape makes the file unusable.
bool hasTable(SqliteDatabase& database) {
  SqliteStatement schema = database.prepare(kSelectSchema);
  if (!schema.step()) return false;
  if (schema.columnText(0) != "CREATE TABLE " + std::string(kTableDefinition)) {
    throw SqliteError("the file holds another table", SQLITE_CORRUPT);
  }
  return true;
}

// Errors that say nothing about the file's content: another process holds it, or the system
// is short of something. The file is left alone then.
bool isTransient(int code) {
  switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
      return true;
    default:
      return false;
  }
}

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

}  // namespace

struct UserDefaults::Disk {
  explicit Disk(SqliteDatabase opened)
      : database(std::move(opened)), upsert(database.prepare(kUpsert)), remove(database.prepare(kDelete)) {}

  SqliteDatabase database;
  SqliteStatement upsert;
  SqliteStatement remove;
};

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

std::optional<std::string> UserDefaults::text(std::string_view key) const {
  const auto value = find(key, ValueType::text);
  if (!value) return std::nullopt;
  return std::string(base::viewOf(*value->bytes));
}

bool UserDefaults::contains(std::string_view key) const {
  std::lock_guard lock(valuesMutex_);
  return values_.contains(key);
}

bool UserDefaults::setData(std::string_view key, base::Bytes value) {
  return set(key, ValueType::data, std::move(value));
}

bool UserDefaults::setText(std::string_view key, std::string_view value) {
  if (!base::isValidUtf8(value)) {
    base::log("Refused to store a text value that is not UTF-8.");
    return false;
  }
  return set(key, ValueType::text, base::bytesFromString(value));
}

void UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(valuesMutex_);
  const auto found = values_.find(key);
  if (found == values_.end()) return;
  values_.erase(found);
  pending_.insert_or_assign(std::string(key), std::nullopt);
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
    }
  }
  // Writes made since the swap are newer than these and win.
  std::lock_guard lock(valuesMutex_);
  for (auto& [key, value] : writes) pending_.try_emplace(key, std::move(value));
  return false;
}

bool UserDefaults::set(std::string_view key, ValueType type, base::Bytes bytes) {
  if (!base::isValidUtf8(key)) {
    base::log("Refused a user-defaults key that is not UTF-8.");
    return false;
  }
  Value value{type, std::make_shared<const base::Bytes>(std::move(bytes))};
  std::lock_guard lock(valuesMutex_);
  values_.insert_or_assign(std::string(key), value);
  pending_.insert_or_assign(std::string(key), std::move(value));
  return true;
}

std::optional<UserDefaults::Value> UserDefaults::find(std::string_view key, ValueType type) const {
  std::lock_guard lock(valuesMutex_);
  const auto found = values_.find(key);
  if (found == values_.end() || found->second.type != type) return std::nullopt;
  return found->second;
}

void UserDefaults::open() {
  try {
    openFile();
    return;
  } catch (const SqliteError& error) {
    disk_.reset();
    values_.clear();
    base::log("The user defaults file " + file_.string() + " cannot be read: " + error.what());
    if (isTransient(error.code())) {
      base::log("The user defaults will not be kept on disk in this run.");
      return;
    }
  }
  moveCorruptFileAside();
  try {
    openFile();
  } catch (const SqliteError& error) {
    disk_.reset();
    values_.clear();
    base::log("The user defaults will not be kept in " + file_.string() + " in this run: " + error.what());
  }
}

// The file is only read until it has passed every check, so that a file kept aside is kept
// as it was found.
void UserDefaults::openFile() {
  SqliteDatabase database(file_);
  checkIntegrity(database);
  if (hasTable(database)) loadValues(database);
  database.execute("PRAGMA journal_mode = WAL");
  database.execute("PRAGMA synchronous = NORMAL");
  database.execute(("CREATE TABLE IF NOT EXISTS " + std::string(kTableDefinition)).c_str());
  disk_ = std::make_unique<Disk>(std::move(database));
}

void UserDefaults::loadValues(SqliteDatabase& database) {
  SqliteStatement rows = database.prepare(kSelectAll);
  while (rows.step()) {
    const std::string type = rows.columnText(1);
    const auto valueType = typeNamed(type);
    if (!valueType) throw SqliteError("a value of unknown type " + type, SQLITE_CORRUPT);
    values_.insert_or_assign(rows.columnText(0),
                             Value{*valueType, std::make_shared<const base::Bytes>(rows.columnBlob(2))});
  }
}

void UserDefaults::moveCorruptFileAside() {
  std::error_code error;
  if (!std::filesystem::exists(file_, error)) return;
  const std::string stamp = base::formatLocal(base::wallNow(), "%Y%m%d-%H%M%S");
  std::filesystem::path aside = withSuffix(file_, ".corrupt-" + stamp);
  for (int attempt = 2; std::filesystem::exists(aside, error); ++attempt) {
    aside = withSuffix(file_, ".corrupt-" + stamp + "-" + std::to_string(attempt));
  }
  std::filesystem::rename(file_, aside, error);
  if (error) {
    base::log("Could not keep the unreadable user defaults " + file_.string() + " aside as " + aside.string() + ": " +
              error.message());
    return;
  }
  // The log belongs to the old file; left in place, SQLite would replay it into the new one.
  std::filesystem::rename(withSuffix(file_, "-wal"), withSuffix(aside, "-wal"), error);
  std::filesystem::remove(withSuffix(file_, "-shm"), error);
  base::log("Kept the unreadable user defaults aside as " + aside.string() + "; starting empty.");
}

void UserDefaults::writeToDisk(const PendingWrites& writes) {
  SqliteDatabase& database = disk_->database;
  database.execute("BEGIN IMMEDIATE");
  try {
    for (const auto& [key, value] : writes) {
      SqliteStatement& statement = value ? disk_->upsert : disk_->remove;
      statement.bindText(1, key);
      if (value) {
        statement.bindText(2, typeName(value->type));
        statement.bindBlob(3, *value->bytes);
      }
      statement.step();
      statement.reset();
    }
    database.execute("COMMIT");
  } catch (const SqliteError&) {
    disk_->upsert.reset();
    disk_->remove.reset();
    try {
      database.execute("ROLLBACK");
    } catch (const SqliteError&) {
      // SQLite may already have rolled back on its own.
    }
    throw;
  }
}

}  // namespace store
