#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// The user-defaults file as another process finds it: only committed rows, through a
// connection of its own.
class StoreFile {
 public:
  explicit StoreFile(const std::filesystem::path& file) : file_(file) {
    sqlite3* database = nullptr;
    sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    database_.reset(database);
  }

  const std::filesystem::path& file() const { return file_; }

  std::optional<std::string> typeOf(std::string_view key) {
    return column("SELECT type FROM defaults WHERE key = ?1", key);
  }
  // The value's bytes as they are stored, of either type.
  std::optional<std::string> valueOf(std::string_view key) {
    return column("SELECT CAST(value AS BLOB) FROM defaults WHERE key = ?1", key);
  }

  int rowCount() { return static_cast<int>(integer("SELECT count(*) FROM defaults")); }

  std::int64_t integer(const std::string& sql) {
    Statement statement = prepare(sql);
    return sqlite3_step(statement.get()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : -1;
  }

  // From now on every write or removal of the key fails inside the commit that carries it, as
  // a full disk or another program's lock would make it fail, until writesSucceedAgain().
  void failWritesOf(std::string_view key) {
    for (const std::string event : {"INSERT", "DELETE"}) {
      const std::string row = event == "INSERT" ? "NEW" : "OLD";
      execute("CREATE TRIGGER failing_" + event + " BEFORE " + event + " ON defaults WHEN " + row + ".key = '" +
              std::string(key) + "' BEGIN SELECT RAISE(ABORT, 'a failing write'); END");
    }
  }
  void writesSucceedAgain() { execute("DROP TRIGGER failing_INSERT; DROP TRIGGER failing_DELETE"); }

  void execute(const std::string& sql) {
    char* message = nullptr;
    const int result = sqlite3_exec(database_.get(), sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message != nullptr ? message : "") << " in " << sql;
    sqlite3_free(message);
  }

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  struct Closer {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
  };
  using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

  Statement prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database_.get(), sql.c_str(), -1, &statement, nullptr);
    return Statement(statement);
  }

  std::optional<std::string> column(const char* sql, std::string_view key) {
    Statement statement = prepare(sql);
    sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), 0));
    const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0));
    return std::string(bytes == nullptr ? "" : bytes, length);
  }

  std::filesystem::path file_;
  std::unique_ptr<sqlite3, Closer> database_;
};

}  // namespace testsupport
