#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/bytes.h"

namespace store {

// The application's documents folder, <data-dir>/Documents, made when missing. Files are
// named by plain file names; an empty name, "." or "..", or a name holding "/" is refused
// (with a log line) and names no file. Safe from any thread.
class DocumentsFolder {
 public:
  static constexpr std::string_view kFolderName = "Documents";

  explicit DocumentsFolder(const std::filesystem::path& dataDir);

  const std::filesystem::path& path() const { return path_; }
  std::optional<std::filesystem::path> pathOf(std::string_view name) const;

  bool exists(std::string_view name) const;
  // An empty file, replacing what the name held.
  bool createEmpty(std::string_view name) const;
  // The file holds the old bytes or the new ones, never a part of them.
  bool writeAtomically(std::string_view name, std::span<const std::uint8_t> bytes) const;
  std::optional<base::Bytes> read(std::string_view name) const;

 private:
  bool makeFolder() const;

  std::filesystem::path path_;
};

}  // namespace store
