#pragma once

#include <string>
#include <unordered_map>

#include "platform/graphics/image.h"

// The image store: a picture from the application's resource files, loaded once and kept
// under a key. One key holds one picture at a time; nothing is ever evicted.
class UIImageManager {
 public:
  UIImageManager();

  // The picture of the resource named by the file name without its last four characters,
  // always of type "png". An empty image (and nothing stored) when the name cannot name a
  // resource or the resource is missing or no image.
  graphics::Image getImage(const std::string& name, const std::string& key);

 private:
  std::unordered_map<std::string, graphics::Image> dictionaryImage_;
  std::unordered_map<std::string, std::string> dictionaryFilename_;
};
