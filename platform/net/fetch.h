#pragma once

#include <optional>

#include "platform/base/bytes.h"
#include "platform/net/request.h"

namespace net {

struct FetchResult {
  // The final status after redirects; 0 when no response came.
  int status = 0;
  // Whatever arrived, also with an error.
  base::Bytes body;
  // Set when the exchange broke; an HTTP error status is no error.
  std::optional<Error> error;
};

// Runs the request to its end, within the request's idle time-out, while the calling thread
// waits. For threads started through the main run loop, which exists meanwhile: the main
// thread must never wait on the network. While the thread waits it counts as awaiting a
// reply; when the run loop stops, the fetch ends at once with ErrorCode::cancelled (as it
// does when started after that). Safe on any number of threads at once.
FetchResult fetch(const Request& request);

}  // namespace net
