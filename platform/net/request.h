#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/bytes.h"

namespace net {

enum class Method { get, post };

struct Header {
  std::string name;
  std::string value;
  bool operator==(const Header&) const = default;
};
using Headers = std::vector<Header>;

inline constexpr double kDefaultTimeoutSeconds = 60;

// The longest reply body of each kind of reply: each far above what the content and ad
// servers send, and low enough that a runaway reply cannot take the machine's memory.
inline constexpr std::size_t kMegabyte = 1024 * 1024;
// Catalogues (one of 100,000 quizzes is about 28 MB) and quiz documents.
inline constexpr std::size_t kMaxDocumentReplyBytes = 64 * kMegabyte;
inline constexpr std::size_t kMaxImageReplyBytes = 8 * kMegabyte;
// Configurations and every other short answer: the base address, pings, reports, the
// social network's answers.
inline constexpr std::size_t kMaxConfigurationReplyBytes = 1 * kMegabyte;

// Only http and https addresses are fetched, redirects included, and none whose host is
// under .invalid; a redirect from https to http is refused. Nothing is cached and no
// cookies are kept.
struct Request {
  std::string url;
  Method method = Method::get;
  // Sent as given. The transfer adds only Host, Accept, Accept-Encoding (every encoding it
  // decodes), User-Agent ("Mindlark/" and the version) and Content-Length: no content type,
  // no cookies.
  Headers headers{};
  // The body of a post; a get sends none.
  base::Bytes body{};
  // An idle time: the request fails once nothing of the reply (no whole header line, no
  // byte of its body) and nothing of the request has come or gone for that long (noticed
  // within a second), while a reply that keeps arriving may take far longer, up to an hour
  // in all. A value of zero or less means the default.
  double timeoutSeconds = kDefaultTimeoutSeconds;
  // A longer reply body, counted as it decodes, fails the request, with a log line naming
  // the cap; so does a body whose bytes before decoding pass twice the cap and 64 KB.
  std::size_t maxReplyBytes = kMaxConfigurationReplyBytes;
};

// The final response, after every redirect has been followed.
struct Response {
  int status = 0;
  // In the order received. Those of a compressed reply (Content-Encoding, Content-Length)
  // tell of the bytes sent, not of the decoded body.
  Headers headers{};
};

enum class ErrorCode {
  badAddress,         // no http or https URL with a host
  unsupportedScheme,  // a redirect to another scheme, or from https to http
  cannotConnect,      // the host was not found or refused the connection, or is under .invalid
  timedOut,
  tooLarge,  // the reply body is longer than the request allows
  tooManyRedirects,
  cancelled,       // the run ended first
  transferFailed,  // anything else that broke the exchange: a reply cut off or that is no HTTP
};

struct Error {
  ErrorCode code = ErrorCode::transferFailed;
  std::string message;
};

}  // namespace net
