/*
 * Installs the application's stores over a temporary folder and forces the shared reachability
 * mode, then undoes both on destruction. The constructor and reopen() share install(), which
 * builds the settings afresh from the kept options, so a reopened environment has the same folder
 * and servers.
 */
#include "tests/support/app_environment.h"

#include "platform/store/user_defaults.h"
#include "tests/support/store_file.h"

namespace testsupport {

AppEnvironment::AppEnvironment(const Options& options) : options_(options) {
  install();
  net::Reachability::shared().setMode(options.network);
}

AppEnvironment::~AppEnvironment() {
  store::clearEnvironment();
  net::Reachability::shared().setMode(net::NetworkMode::automatic);
}

void AppEnvironment::reopen() {
  // The network mode is left alone, so one chosen through setNetwork() outlasts a reopen.
  store::clearEnvironment();
  install();
}

std::optional<base::Bytes> AppEnvironment::committed(std::string_view key) const {
  const std::optional<std::string> value = StoreFile(folder_.path() / store::UserDefaults::kFileName).valueOf(key);
  if (!value) return std::nullopt;
  return base::bytesFromString(*value);
}

void AppEnvironment::install() {
  store::Settings settings = store::Settings::fromBuild();
  settings.setContentServer(options_.contentServer);
  settings.setSocialServer(options_.socialServer);
  settings.setAdServer(options_.adServer);
  settings.setReportHost(options_.reportHost);
  if (options_.storeLink) settings.setStoreLink(*options_.storeLink);
  store::installEnvironment(store::Environment::open(folder_.path(), options_.resources, std::move(settings)));
}

}  // namespace testsupport
