#pragma once

#include <optional>
#include <string>

#include "tests/support/scoped_environment.h"

namespace testsupport {

// While alive, curl sends every request, http and https, through the server at that origin,
// as the proxy that the environment names, in this process and in children started meanwhile:
// the server sees whatever is sent, whatever its host, and no name is looked up. Curl reads
// http_proxy (never HTTP_PROXY) and https_proxy ahead of HTTPS_PROXY and ALL_PROXY, which it
// reads only when these are unset, so these two are all it takes, with no host exempted.
// Make it before any request starts: other threads read the environment.
class ThroughProxy {
 public:
  explicit ThroughProxy(const std::string& origin)
      : environment_({{"http_proxy", origin},
                      {"https_proxy", origin},
                      {"no_proxy", std::nullopt},
                      {"NO_PROXY", std::nullopt}}) {}

 private:
  ScopedEnvironment environment_;
};

}  // namespace testsupport
