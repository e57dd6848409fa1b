#include "KestrinAdLibrary/AdUtilities.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/log.h"
#include "platform/net/url.h"
#include "platform/runloop/run_loop.h"
#include "platform/store/environment.h"
#include "platform/store/files.h"

namespace {

constexpr std::string_view kCacheFilePrefix = "ads-";

enum class CacheFormat { none, png, jpeg };

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  const auto sameIgnoringCase = [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); };
  return std::search(text.begin(), text.end(), part.begin(), part.end(), sameIgnoringCase) != text.end();
}

// By the first of the extensions that the name holds anywhere, ".png" first: a name with
// ".png" and a later ".jpg" is written as PNG, one with neither nor ".jpeg" is not written.
CacheFormat formatFor(std::string_view fileName) {
  if (containsIgnoringCase(fileName, ".png")) return CacheFormat::png;
  if (containsIgnoringCase(fileName, ".jpg") || containsIgnoringCase(fileName, ".jpeg")) return CacheFormat::jpeg;
  return CacheFormat::none;
}

// Runs on a thread of its own.
void writeAs(CacheFormat format, const base::Bytes& downloaded, const std::filesystem::path& path) {
  const graphics::Image image = graphics::Image::decode(downloaded);
  if (image.isEmpty()) return;
  // Quality 1 is the top of the encoder's scale.
  const base::Bytes encoded = format == CacheFormat::png ? image.encodePng() : image.encodeJpeg(1);
  if (!encoded.empty()) store::writeFileAtomically(path, encoded);
}

// Runs on a thread of its own.
void removeCachedFilesOtherThan(const std::filesystem::path& folder, const std::set<std::string>& kept) {
  std::error_code error;
  for (std::filesystem::directory_iterator file(folder, error), end; !error && file != end; file.increment(error)) {
    const std::string name = file->path().filename().string();
    if (!name.starts_with(kCacheFilePrefix) || kept.contains(name)) continue;
    std::error_code removeError;
    if (!file->is_regular_file(removeError)) continue;
    // The name comes from an address the ad server gave: quoted, it stays on its one line.
    if (std::filesystem::remove(file->path(), removeError)) {
      base::log("Removed the cached ad image " + store::quotedName(name));
    } else {
      base::log("Could not remove the cached ad image " + store::quotedName(name) + ": " + removeError.message());
    }
  }
}

}  // namespace

AdUtilities& AdUtilities::sharedAdUtilities(std::weak_ptr<Advertisements> adv) {
  static const std::shared_ptr<AdUtilities> shared = std::make_shared<AdUtilities>(adv);
  // An engine is made once a run; a later one may only take the place of one that is gone.
  if (shared->adv_.expired()) shared->adv_ = std::move(adv);
  return *shared;
}

AdUtilities::AdUtilities(std::weak_ptr<Advertisements> adv) : adv_(std::move(adv)) {}

AdUtilities::~AdUtilities() { connection_.cancel(); }

std::string AdUtilities::cacheFileName(std::string_view imageUrl) {
  return std::string(kCacheFilePrefix) + net::lastPathComponent(imageUrl);
}

void AdUtilities::removeImagesOtherThan(const std::vector<std::string>& imageUrls) {
  std::set<std::string> kept;
  for (const std::string& imageUrl : imageUrls) kept.insert(cacheFileName(imageUrl));
  runloop::RunLoop::main().startThread(
      [folder = store::documents().path(), kept = std::move(kept)] { removeCachedFilesOtherThan(folder, kept); });
}

void AdUtilities::cacheImage(const std::string& imageUrl) {
  if (adIsLoading_) return;
  if (store::documents().exists(cacheFileName(imageUrl))) {
    tellEngine();
    return;
  }
  connection_ = {};
  data_.clear();
  adIsLoading_ = true;
  imageUrl_ = imageUrl;
  net::Request request{.url = imageUrl, .timeoutSeconds = kTimeoutSeconds, .maxReplyBytes = net::kMaxImageReplyBytes};
  connection_ = net::Connection::start(std::move(request), weak_from_this());
}

graphics::Image AdUtilities::getCachedImage(const std::string& imageUrl) {
  const std::string fileName = cacheFileName(imageUrl);
  if (store::documents().exists(fileName)) {
    const std::optional<base::Bytes> bytes = store::documents().read(fileName);
    return bytes ? graphics::Image::decode(*bytes) : graphics::Image();
  }
  cacheImage(imageUrl);
  return {};
}

void AdUtilities::connectionDidReceiveData(const net::Connection&, const base::Bytes& chunk) {
  if (data_.empty()) data_.reserve(kInitialBufferBytes);
  data_.insert(data_.end(), chunk.begin(), chunk.end());
}

void AdUtilities::connectionDidFinishLoading(const net::Connection&) {
  connection_ = {};
  cacheImageToDisk(cacheFileName(imageUrl_));
}

void AdUtilities::connectionDidFail(const net::Connection&, const net::Error&) {
  connection_ = {};
  data_.clear();
  adIsLoading_ = false;
}

void AdUtilities::cacheImageToDisk(const std::string& fileName) {
  const CacheFormat format = formatFor(fileName);
  const std::optional<std::filesystem::path> path = store::documents().pathOf(fileName);
  base::Bytes downloaded = std::exchange(data_, {});
  if (format == CacheFormat::none || !path) {
    didCacheImage();
    return;
  }
  runloop::RunLoop& loop = runloop::RunLoop::main();
  loop.startThread([&loop, format, downloaded = std::move(downloaded), path = *path, self = weak_from_this()] {
    writeAs(format, downloaded, path);
    loop.post([self] {
      if (auto cache = self.lock()) cache->didCacheImage();
    });
  });
}

void AdUtilities::didCacheImage() {
  // Told while still loading, as the end of a download is: an attempt to show the
  // advertisement from inside the report starts no second download.
  tellEngine();
  adIsLoading_ = false;
}

void AdUtilities::tellEngine() {
  if (auto adv = adv_.lock()) adv->FullScreenAdLoaded(false);
}
