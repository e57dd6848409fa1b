/*
 * Reads and writes documents by name inside one folder under the data directory. Every operation
 * on a document gets its path from pathOf(), so a refused name is logged and goes no further. The
 * folder is made at construction and checked again before each write.
 */
#include "platform/store/documents_folder.h"

#include <system_error>

#include "platform/base/log.h"
#include "platform/store/files.h"

namespace store {

DocumentsFolder::DocumentsFolder(const std::filesystem::path& dataDir) : path_(dataDir / kFolderName) {
  makeFolder();
}

std::optional<std::filesystem::path> DocumentsFolder::pathOf(std::string_view name) const {
  if (!isPlainFileName(name)) {
    base::log("Refused a document name that is not a plain file name: " + quotedName(name));
    return std::nullopt;
  }
  return path_ / name;
}

bool DocumentsFolder::exists(std::string_view name) const {
  const auto file = pathOf(name);
  std::error_code error;
  // With the error code, a failed lookup gives false instead of throwing; a refused name gives
  // false too.
  return file && std::filesystem::exists(*file, error);
}

bool DocumentsFolder::createEmpty(std::string_view name) const { return writeAtomically(name, {}); }

bool DocumentsFolder::writeAtomically(std::string_view name, std::span<const std::uint8_t> bytes) const {
  const auto file = pathOf(name);
  // The folder is made again should it have gone since the start.
  return file && makeFolder() && writeFileAtomically(*file, bytes);
}

std::optional<base::Bytes> DocumentsFolder::read(std::string_view name) const {
  const auto file = pathOf(name);
  if (!file) return std::nullopt;
  return readFileOrLog(*file);
}

bool DocumentsFolder::makeFolder() const {
  std::error_code error;
  std::filesystem::create_directories(path_, error);
  if (error) base::log("Could not create the documents folder " + path_.string() + ": " + error.message());
  // The result comes from the error and not from create_directories(), which returns false when
  // the folder is already there.
  return !error;
}

}  // namespace store
