/*
 * Wraps SQLite's C interface so that a failed open, prepare, bind, step or execute becomes a
 * thrown SqliteError, with handles released by their owners. A caller opens a connection, prepares
 * statements on it, then binds, steps, reads columns and resets before the next run. A statement
 * keeps a bare pointer to its connection for error texts and change counts, so it must not be used
 * after that connection is gone.
 */
#include "platform/store/sqlite_database.h"

#include <string_view>
#include <system_error>

namespace store {

namespace {

constexpr int kBusyTimeoutMilliseconds = 2000;

// The connection's message describes its latest failure, so it is used only when its code matches
// the result; otherwise the generic text stands in. The mask keeps the primary code: 266
// (SQLITE_IOERR_READ) becomes 10 (SQLITE_IOERR).
[[noreturn]] void fail(sqlite3* database, int result) {
  std::string message = sqlite3_errstr(result);
  if (database != nullptr && sqlite3_errcode(database) == result) {
    message = sqlite3_errmsg(database);
  }
  throw SqliteError(message, result & 0xff);
}

// The file as a URI that asks SQLite to take it as unchanging. The path is absolute, so that
// no part of it can pass for the URI's authority, and its '?', '#' and '%' are escaped, so that
// none of it passes for a parameter.
std::string unchangingFileUri(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  if (error) throw SqliteError("no absolute path for " + file.string() + ": " + error.message(), SQLITE_CANTOPEN);
  std::string uri = "file://";
  for (const char byte : absolute.string()) {
    if (byte == '?' || byte == '#' || byte == '%') {
      constexpr std::string_view kHexDigits = "0123456789ABCDEF";
      const auto value = static_cast<unsigned char>(byte);
      uri += {'%', kHexDigits[value >> 4], kHexDigits[value & 0xf]};
    } else {
      uri += byte;
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* database, const char* sql) : database_(database) {
  sqlite3_stmt* statement = nullptr;
  const int result = sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
  statement_.reset(statement);
  check(result);
}

void SqliteStatement::bindText(int index, std::string_view text) {
  check(sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8));
}

void SqliteStatement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
  // A null pointer would bind NULL rather than an empty blob.
  if (bytes.empty()) {
    check(sqlite3_bind_zeroblob(statement_.get(), index, 0));
    return;
  }
  // SQLite keeps the pointer without copying, so the bytes must stay alive and unchanged until
  // reset() or a new binding; bindText has its text copied.
  check(sqlite3_bind_blob64(statement_.get(), index, bytes.data(), bytes.size(), SQLITE_STATIC));
}

bool SqliteStatement::step() {
  const int result = sqlite3_step(statement_.get());
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  check(result);
  return false;
}

void SqliteStatement::reset() {
  // The result is ignored because it only repeats an error of the last step, which step() has
  // already thrown.
  sqlite3_reset(statement_.get());
  sqlite3_clear_bindings(statement_.get());
}

std::string SqliteStatement::columnText(int index) {
  // The text is fetched before its length, as the fetch may convert the value and change its byte
  // count. NULL gives an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), index));
  const int length = sqlite3_column_bytes(statement_.get(), index);
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(length));
}

base::Bytes SqliteStatement::columnBlob(int index) {
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_.get(), index));
  const int length = sqlite3_column_bytes(statement_.get(), index);
  // SQLite returns a null pointer for an empty blob as well as for NULL; both come back empty.
  return bytes == nullptr ? base::Bytes() : base::Bytes(bytes, bytes + length);
}

void SqliteStatement::check(int result) {
  if (result != SQLITE_OK) fail(database_, result);
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, Access access) {
  sqlite3* database = nullptr;
  const int result = access == Access::readWrite
                         ? sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                         : sqlite3_open_v2(unchangingFileUri(file).c_str(), &database,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  // Owned before the check, because SQLite usually hands out a handle even when opening fails, and
  // it must still be closed.
  database_.reset(database);
  if (result != SQLITE_OK) fail(database, result);
  sqlite3_busy_timeout(database, kBusyTimeoutMilliseconds);
}

void SqliteDatabase::execute(const char* sql) {
  const int result = sqlite3_exec(database_.get(), sql, nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) fail(database_.get(), result);
}

}  // namespace store
