#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"

#include "platform/net/reachability.h"
#include "platform/store/environment.h"
#include "tests/support/temporary_folder.h"

namespace testsupport {

// The discard port on 127.0.0.1: nothing answers there, and no name has to be looked up, so
// a test never waits on the resolver.
inline constexpr const char* kRefusingOrigin = "http://127.0.0.1:9";

// The application's stores in a fresh temporary data folder, over the real resource files
// (or a folder of the test's own), with the content server the test names and the network
// forced up or down. Installed for the fixture's life, cleared at its end.
class AppEnvironment {
 public:
  struct Options {
    std::string contentServer = kRefusingOrigin;
    std::string socialServer = kRefusingOrigin;
    std::filesystem::path resources = std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources";
    net::NetworkMode network = net::NetworkMode::on;
    std::string adServer = kRefusingOrigin;
    std::string reportHost = kRefusingOrigin;
    // The build's store-page link unless one is given.
    std::optional<std::string> storeLink = std::nullopt;
  };

  AppEnvironment() : AppEnvironment(Options{}) {}
  explicit AppEnvironment(const Options& options);
  ~AppEnvironment();
  AppEnvironment(const AppEnvironment&) = delete;
  AppEnvironment& operator=(const AppEnvironment&) = delete;

  const std::filesystem::path& dataDir() const { return folder_.path(); }
  store::UserDefaults& defaults() { return store::userDefaults(); }
  void setNetwork(net::NetworkMode mode) { net::Reachability::shared().setMode(mode); }

  // Closes the store and opens it again from its file, as a later launch would.
  void reopen();
  // What the store's file holds under the key now, as another process would read it: only
  // what has been synchronised (nothing for a key never committed).
  std::optional<base::Bytes> committed(std::string_view key) const;

 private:
  void install();

  TemporaryFolder folder_;
  Options options_;
};

}  // namespace testsupport
