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

// Runs the request to its end on the calling thread, within the request's time-out. For
// background threads: the main thread must never wait on the network. Safe on any number
// of threads at once.
FetchResult fetch(const Request& request);

}  // namespace net
