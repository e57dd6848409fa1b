/*
 * Turns a resource name and type into a path under the root. Both lookups go through candidate(),
 * which refuses unsuitable names; path() then answers quietly for a missing file, while bytes()
 * logs one it cannot read.
 */
#include "platform/store/resource_bundle.h"

#include <string>
#include <system_error>

#include "platform/base/log.h"
#include "platform/store/files.h"

namespace store {

std::optional<std::filesystem::path> ResourceBundle::path(std::string_view name, std::string_view type) const {
  auto file = candidate(name, type);
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) return std::nullopt;
  return file;
}

std::optional<base::Bytes> ResourceBundle::bytes(std::string_view name, std::string_view type) const {
  const auto file = candidate(name, type);
  if (!file) return std::nullopt;
  return readFileOrLog(*file);
}

std::optional<std::filesystem::path> ResourceBundle::candidate(std::string_view name, std::string_view type) const {
  std::string fileName(name);
  if (!type.empty()) {
    fileName.push_back('.');
    fileName.append(type);
  }
  // The name is tested by itself because an empty one with type "xml" would give ".xml", which
  // passes as a plain file name.
  if (name.empty() || !isPlainFileName(fileName)) {
    base::log("Refused a resource name that is not a plain file name: " + quotedName(fileName));
    return std::nullopt;
  }
  return root_ / fileName;
}

}  // namespace store
