#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/graphics/image.h"
#include "platform/net/connection.h"

class Advertisements;

// The ad engine's image cache: downloads the house advertisement's image once, keeps it in
// the documents folder as "ads-" followed by the address's last path component, hands it back
// as an image and tells the engine when it is available. The file, once written, is never
// refreshed: whether an address is cached is only whether its file exists. One download at
// a time. Main thread only.
class AdUtilities : public net::ConnectionDelegate, public std::enable_shared_from_this<AdUtilities> {
 public:
  static constexpr double kTimeoutSeconds = 120;
  static constexpr std::size_t kInitialBufferBytes = 2048;

  // The process's instance, made by the first call for that engine. Later calls keep the
  // engine it reports to while that engine lives.
  static AdUtilities& sharedAdUtilities(std::weak_ptr<Advertisements> adv);

  // Held weakly: an engine that is gone hears nothing.
  explicit AdUtilities(std::weak_ptr<Advertisements> adv);
  ~AdUtilities() override;
  AdUtilities(const AdUtilities&) = delete;
  AdUtilities& operator=(const AdUtilities&) = delete;

  // Starts the download of a missing image, or tells the engine of a cached one. Ignored
  // while any download is under way.
  void cacheImage(const std::string& imageUrl);
  // The cached image, or an empty one; a missing file also starts its download.
  graphics::Image getCachedImage(const std::string& imageUrl);
  // The name of the address's file in the documents folder.
  static std::string cacheFileName(std::string_view imageUrl);
  // Removes every cached image but those of these addresses, on a thread of its own (the
  // removals wait for the disk), so that images no configuration names any more do not
  // pile up. The folder's other files stay.
  static void removeImagesOtherThan(const std::vector<std::string>& imageUrls);

  void connectionDidReceiveData(const net::Connection& connection, const base::Bytes& chunk) override;
  void connectionDidFinishLoading(const net::Connection& connection) override;
  void connectionDidFail(const net::Connection& connection, const net::Error& error) override;

 private:
  // Decodes the download, encodes it again as the name asks and writes it on a thread of
  // its own (the write waits for the disk); then, on the main thread, ends the loading and
  // tells the engine, whether or not a file was written.
  void cacheImageToDisk(const std::string& fileName);
  void didCacheImage();
  void tellEngine();

  std::string imageUrl_;
  net::Connection connection_;
  base::Bytes data_;
  bool adIsLoading_ = false;
  std::weak_ptr<Advertisements> adv_;
};
