#include "Classes/MindlarkAppDelegate.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/url.h"
#include "platform/runloop/run_loop.h"
#include "platform/store/environment.h"
#include "platform/xml/XMLNode.h"

namespace {

constexpr std::string_view kFirstRunCatalogue = "Menu";
constexpr std::string_view kDocumentType = "xml";
constexpr std::string_view kIconType = "png";
constexpr int kIconAttribute = 4;
constexpr int kSettingsAttribute = 5;
constexpr int kQuizAttribute = 6;
constexpr std::size_t kExtensionLength = 4;

struct Resource {
  std::string address;
  base::Bytes bytes;
};

// The resource file of an address: named by its last path component without the last four
// characters, of the type its role gives, whatever the address's own extension. Documents
// must be UTF-8 text.
std::optional<Resource> resourceFor(const std::string& address, std::string_view type, std::string& problem) {
  const std::string component = net::lastPathComponent(address);
  if (component.size() <= kExtensionLength) {
    problem = "no resource can be named by \"" + address + "\"";
    return std::nullopt;
  }
  const std::string name = component.substr(0, component.size() - kExtensionLength);
  std::optional<base::Bytes> bytes = store::resources().bytes(name, type);
  if (!bytes) {
    problem = "the resource " + name + "." + std::string(type) + " is missing";
    return std::nullopt;
  }
  if (type == kDocumentType && !base::decodeUtf8(*bytes)) {
    problem = "the resource " + name + "." + std::string(type) + " is not UTF-8 text";
    return std::nullopt;
  }
  return Resource{address, std::move(*bytes)};
}

// Adds the icon, settings and quiz files of one catalogue entry, or none of them.
void copyQuizResources(const xml::XMLNode& quiz, int index, store::DefaultsChanges& cache) {
  const std::pair<int, std::string_view> roles[] = {
      {kIconAttribute, kIconType}, {kSettingsAttribute, kDocumentType}, {kQuizAttribute, kDocumentType}};
  std::vector<Resource> files;
  for (const auto& [attribute, type] : roles) {
    std::string problem;
    const std::string address = quiz.attributeValue(attribute);
    std::optional<Resource> file;
    if (address.empty()) {
      problem = "it has no address at attribute " + std::to_string(attribute);
    } else {
      file = resourceFor(address, type, problem);
    }
    if (!file) {
      base::log("Create Cache: quiz " + std::to_string(index) + " \"" + quiz.attributeValue(0) +
                "\" skipped: " + problem + ".");
      return;
    }
    files.push_back(std::move(*file));
  }
  for (Resource& file : files) cache.setData(file.address, std::move(file.bytes));
}

// The first-run catalogue and its quizzes' files, stored as downloads are, in one write
// synchronised once: a first run cut short leaves nothing, and the next one starts again.
void copyFirstRunCache() {
  std::optional<base::Bytes> catalogue = store::resources().bytes(kFirstRunCatalogue, kDocumentType);
  const std::optional<std::string> text = catalogue ? base::decodeUtf8(*catalogue) : std::nullopt;
  if (!text) {
    base::log("Create Cache: the first-run catalogue is missing or not UTF-8 text.");
    return;
  }
  const xml::XMLNode root = xml::XMLNode::parseString(*text, TAG_MENU);

  store::DefaultsChanges cache;
  cache.setData(KEY_MENU_VERSION, base::bytesFromString(INITIAL_MENU_VERSION));
  cache.setText(KEY_MENU_DATE, "");
  cache.setData(KEY_MENU, std::move(*catalogue));

  const xml::XMLNode quizzes = root.childNode("quizzes");
  const int count = quizzes.childCount();
  for (int index = 0; index < count; ++index) copyQuizResources(quizzes.childNode("quiz", index), index, cache);
  store::UserDefaults& defaults = store::userDefaults();
  defaults.apply(std::move(cache));
  defaults.synchronise();
}

}  // namespace

void MindlarkAppDelegate::createCache(const std::weak_ptr<MindlarkAppDelegate>& delegate) {
  copyFirstRunCache();
  runloop::RunLoop::main().postAndWait([delegate] {
    if (const auto self = delegate.lock()) self->gotoMenu();
  });
  base::log("Create Cache.");
}
