#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"

namespace store {

// Thrown by the wrappers below with SQLite's own message and primary result code; the store
// catches it at its edges.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* database, const char* sql);

  void bindText(int index, std::string_view text);
  void bindBlob(int index, std::span<const std::uint8_t> bytes);
  // True while a row is ready; false once the statement is done.
  bool step();
  // Clears the bindings too, so that no value outlives its use.
  void reset();
  // The rows that the statement's last run inserted, changed or removed.
  int changes() const { return sqlite3_changes(database_); }

  std::string columnText(int index);
  base::Bytes columnBlob(int index);

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  void check(int result);

  sqlite3* database_;
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// One connection; not safe from several threads by itself, the owner serialises its use.
class SqliteDatabase {
 public:
  enum class Access {
    readWrite,
    // Reads the file as one that nothing changes: without the log and index that SQLite keeps
    // beside a file in WAL mode, so also where the folder cannot hold them.
    readUnchanging,
  };

  explicit SqliteDatabase(const std::filesystem::path& file, Access access = Access::readWrite);

  // For fixed statements only: values always go through SqliteStatement's bindings.
  void execute(const char* sql);
  SqliteStatement prepare(const char* sql) { return SqliteStatement(database_.get(), sql); }
  // SQLite refuses every write to the file: its mode or its header forbid them. Known once the
  // file has been read.
  bool isReadOnly() const { return sqlite3_db_readonly(database_.get(), "main") == 1; }

 private:
  struct Closer {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
  };

  std::unique_ptr<sqlite3, Closer> database_;
};

}  // namespace store
