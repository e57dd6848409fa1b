#include "tests/support/app_environment.h"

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
  store::clearEnvironment();
  install();
}

void AppEnvironment::install() {
  store::Settings settings = store::Settings::fromBuild();
  settings.setContentServer(options_.contentServer);
  settings.setSocialServer(options_.socialServer);
  settings.setAdServer(options_.adServer);
  settings.setReportHost(options_.reportHost);
  store::installEnvironment(store::Environment::open(folder_.path(), options_.resources, std::move(settings)));
}

}  // namespace testsupport
