#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/base/bytes.h"

namespace store {

// The application's resource files, in one flat folder (the --resources folder). A resource
// is found by name and type: ("Menu", "xml") is <root>/Menu.xml; an empty type takes the name
// as the whole file name ("Background.png"). A name or type that could leave the folder
// (holding "/", or "." or ".." whole) or is empty names no resource.
class ResourceBundle {
 public:
  explicit ResourceBundle(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }

  // The path of an existing resource file.
  std::optional<std::filesystem::path> path(std::string_view name, std::string_view type) const;
  std::optional<base::Bytes> bytes(std::string_view name, std::string_view type) const;

 private:
  std::optional<std::filesystem::path> candidate(std::string_view name, std::string_view type) const;

  std::filesystem::path root_;
};

}  // namespace store
