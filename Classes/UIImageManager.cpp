#include "Classes/UIImageManager.h"

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/store/environment.h"
#include "platform/store/files.h"

namespace {

// The stem is the name without this many characters, whatever its extension.
constexpr std::size_t kExtensionLength = 4;

// A name without a stem, or one that reaches outside the resource folder, names nothing.
bool namesAResource(const std::string& name) {
  return name.size() > kExtensionLength && store::isPlainFileName(name);
}

}  // namespace

UIImageManager::UIImageManager() { base::log("UIImageManager Initialized"); }

graphics::Image UIImageManager::getImage(const std::string& name, const std::string& key) {
  const auto stored = dictionaryImage_.find(key);
  if (stored != dictionaryImage_.end() && dictionaryFilename_[key] == name) return stored->second;
  dictionaryImage_.erase(key);
  dictionaryFilename_.erase(key);

  base::log("Filename: " + name);
  if (!namesAResource(name)) {
    base::log("No image resource can be named by: " + name);
    return {};
  }
  const std::string stem = name.substr(0, name.size() - kExtensionLength);
  const auto bytes = store::resources().bytes(stem, "png");
  graphics::Image image = bytes ? graphics::Image::decode(*bytes) : graphics::Image();
  if (image.isEmpty()) {
    base::log("No image in the resource: " + stem + ".png");
    return {};
  }
  dictionaryImage_[key] = image;
  dictionaryFilename_[key] = name;
  return image;
}
