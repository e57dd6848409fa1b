#include "platform/net/exchange.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <string>

#include "build_settings.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/url.h"

namespace net::detail {

namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutMs = 30'000;
// Time-outs are idle times, so a reply that kept trickling in would never end: this bounds
// it. The largest reply allowed (64 MB) arrives within it at 20 KB/s, a compressed
// catalogue of 10,000 quizzes (0.25 MB) even at 100 bytes a second.
constexpr double kBackstopSeconds = 60 * 60;
constexpr const char* kAllowedProtocols = "http,https";

// Curl counts the idle time in whole seconds: from the last byte that came or went.
long idleSecondsFor(double requested) {
  const double seconds = requested > 0 ? std::min(requested, kBackstopSeconds) : kDefaultTimeoutSeconds;
  return std::max(1L, std::lround(std::ceil(seconds)));
}

const std::string& userAgent() {
  static const std::string agent = std::string("Mindlark/") + build_settings::kVersion;
  return agent;
}

struct TestTrust {
  std::mutex mutex;
  std::string pem;
};
TestTrust& testTrust() {
  static TestTrust trust;
  return trust;
}

bool breaksHeaderLine(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

HeaderList makeHeaderList(const Request& request) {
  curl_slist* list = nullptr;
  const auto append = [&list](const std::string& line) {
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (!longer) throw std::bad_alloc();
    list = longer;
  };
  bool hasContentType = false;
  try {
    for (const Header& header : request.headers) {
      if (header.name.empty() || breaksHeaderLine(header.name) || breaksHeaderLine(header.value)) {
        base::log("Request header dropped: it would break the header lines.");
        continue;
      }
      hasContentType = hasContentType || base::equalsIgnoringCase(header.name, "Content-Type");
      // Curl's way of sending a header whose value is empty.
      append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    // An empty value takes curl's own header away: no waiting for "100 Continue" before a
    // body, and a post carries the content type the caller gave or none.
    append("Expect:");
    if (request.method == Method::post && !hasContentType) append("Content-Type:");
  } catch (...) {
    curl_slist_free_all(list);
    throw;
  }
  return HeaderList(list);
}

// The address without its query, which may carry identities and keys that have no place in
// the log.
std::string withoutQuery(std::string_view url) {
  const std::optional<Url> parsed = Url::parse(url);
  if (!parsed) return {};
  const std::string port = parsed->port() ? ":" + std::to_string(*parsed->port()) : std::string();
  return parsed->scheme() + "://" + parsed->host() + port + parsed->path();
}

std::string describeBytes(std::size_t bytes) {
  if (bytes % kMegabyte == 0) return std::to_string(bytes / kMegabyte) + " MB";
  return std::to_string(bytes) + " bytes";
}

// An address that is no URL at all is left out.
std::string failureLineFor(const std::string& address, std::string_view reason) {
  std::string line = address.empty() ? "Request failed: " : "Request to " + address + " failed: ";
  line += reason;
  if (!line.ends_with('.')) line += '.';
  return line;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && base::equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The body length that a header block announces for a body sent as it is. Nothing for one
// that is compressed, whose length on the wire is not that of the body the cap counts (curl's
// own early refusal would take the one for the other), or framed in chunks, or without a
// length that reads as a number; a length beyond 64 bits is the largest.
std::optional<std::uint64_t> announcedPlainLength(const Headers& block) {
  std::optional<std::uint64_t> length;
  for (const Header& header : block) {
    if (base::equalsIgnoringCase(header.name, "Transfer-Encoding")) return std::nullopt;
    if (base::equalsIgnoringCase(header.name, "Content-Encoding") &&
        !base::equalsIgnoringCase(header.value, "identity")) {
      return std::nullopt;
    }
    if (base::equalsIgnoringCase(header.name, "Content-Length")) {
      const char* end = header.value.data() + header.value.size();
      std::uint64_t value = 0;
      const auto [stop, error] = std::from_chars(header.value.data(), end, value);
      if (error == std::errc::result_out_of_range) value = std::numeric_limits<std::uint64_t>::max();
      length = stop == end && error != std::errc::invalid_argument ? std::optional(value) : std::nullopt;
    }
  }
  return length;
}

Error errorOfCurl(CURLcode code, const char* errorText) {
  Error error{ErrorCode::transferFailed, errorText[0] != '\0' ? errorText : curl_easy_strerror(code)};
  switch (code) {
    case CURLE_URL_MALFORMAT:
      error.code = ErrorCode::badAddress;
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      error.code = ErrorCode::unsupportedScheme;
      break;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      error.code = ErrorCode::cannotConnect;
      break;
    case CURLE_OPERATION_TIMEDOUT:
      error.code = ErrorCode::timedOut;
      break;
    case CURLE_TOO_MANY_REDIRECTS:
      error.code = ErrorCode::tooManyRedirects;
      break;
    default:
      break;
  }
  return error;
}

}  // namespace

void prepareCurl() {
  struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
  };
  static const CurlGlobal global;
}

EasyHandle makeEasyHandle() {
  prepareCurl();
  EasyHandle easy(curl_easy_init());
  if (!easy) throw std::bad_alloc();
  return easy;
}

std::optional<Error> checkAddress(std::string_view url) {
  const std::optional<Url> parsed = Url::parse(url);
  std::optional<Error> error;
  if (!parsed || !parsed->isHttp()) {
    error = Error{ErrorCode::badAddress, "The address is no http or https URL with a host."};
  } else if (parsed->hostNeverResolves()) {
    // Asking the resolver would only send the name out onto the network.
    error = Error{ErrorCode::cannotConnect, "Its host is under .invalid, which never resolves."};
  }
  return error;
}

std::string failureLine(std::string_view url, std::string_view reason) {
  return failureLineFor(withoutQuery(url), reason);
}

void setTrustedCertificatesForTests(std::string pem) {
  TestTrust& trust = testTrust();
  std::lock_guard lock(trust.mutex);
  trust.pem = std::move(pem);
}

Exchange::Exchange(const Request& request, Receiver& receiver)
    : receiver_(receiver),
      headers_(makeHeaderList(request)),
      address_(withoutQuery(request.url)),
      maxReplyBytes_(request.maxReplyBytes) {
  CURL* easy = easy_.get();
  const long idleSeconds = idleSecondsFor(request.timeoutSeconds);

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent().c_str());
  // Every encoding this libcurl decodes; the body callback sees the decoded bytes.
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  // Signals would reach the whole process; curl's threaded resolver needs none.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Fails once less than a byte a second has moved for that long.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, idleSeconds);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(idleSeconds * 1000, kConnectTimeoutMs));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::lround(kBackstopSeconds * 1000));
  // Over TLS the first connection's handshake tells whether the host multiplexes (HTTP/2),
  // so requests made meanwhile wait for it rather than open connections of their own. Over
  // plain http curl would learn that only from the first reply, and hold the others back
  // until it came.
  if (startsWithIgnoringCase(request.url, "https:")) curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
  {
    TestTrust& trust = testTrust();
    std::lock_guard lock(trust.mutex);
    if (!trust.pem.empty()) {
      curl_blob certificates{trust.pem.data(), trust.pem.size(), CURL_BLOB_COPY};
      curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &certificates);
    }
  }
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText_);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_.get());
  if (request.method == Method::post) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // Never a null pointer: curl would then read the body from standard input.
    const char* body = request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data());
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body);
  }
}

std::size_t Exchange::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
  // Any other count makes curl end the exchange.
  return static_cast<Exchange*>(self)->addHeaderLine(std::string_view(data, size * count)) ? size * count : 0;
}

bool Exchange::addHeaderLine(std::string_view line) {
  // Lines after the response are trailers, which nobody reads.
  if (responseSent_) return true;
  // Each status line starts the block of a new response: an interim one, a redirect that
  // curl follows, or the final one. Which it was is known only when the body starts or the
  // exchange completes, so the response is sent then.
  if (line.starts_with("HTTP/")) {
    headerBlock_.clear();
    return true;
  }
  // The blank line after a block. A reply that announces a body longer than the cap is
  // refused before the body; onBody counts the others as they come, decoded.
  if (base::trim(line).empty()) {
    tooLarge_ = announcesBodyOverCap();
    return !tooLarge_;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return true;
  Header header{std::string(base::trim(line.substr(0, colon))), std::string(base::trim(line.substr(colon + 1)))};
  // Judged before curl follows, so that nothing of the request goes out in the clear.
  if (base::equalsIgnoringCase(header.name, "Location") && downgradesFromHttps(header.value)) {
    const std::string target = withoutQuery(header.value);
    refusedRedirect_ = target.empty() ? "an http address" : target;
    return false;
  }
  headerBlock_.push_back(std::move(header));
  return true;
}

bool Exchange::announcesBodyOverCap() const {
  long status = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
  // These have no body, whatever length they name.
  if ((status >= 100 && status <= 199) || status == 204 || status == 304) return false;
  const std::optional<std::uint64_t> length = announcedPlainLength(headerBlock_);
  return length && *length > maxReplyBytes_;
}

bool Exchange::downgradesFromHttps(std::string_view location) const {
  long status = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status < 300 || status > 399 || !startsWithIgnoringCase(location, "http:")) return false;
  const char* current = nullptr;
  curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &current);
  return current != nullptr && startsWithIgnoringCase(current, "https:");
}

std::size_t Exchange::onBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto& exchange = *static_cast<Exchange*>(self);
  const std::size_t length = size * count;
  if (!exchange.responseSent_) exchange.sendResponse();
  exchange.received_ += length;
  if (exchange.received_ > exchange.maxReplyBytes_) {
    exchange.tooLarge_ = true;
    return CURL_WRITEFUNC_ERROR;
  }
  exchange.receiver_.exchangeDidReceiveData(std::string_view(data, length));
  return length;
}

void Exchange::sendResponse() {
  long status = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    receiver_.exchangeDidLog("Reply from " + address_ + " has status " + std::to_string(status) + ".");
  }
  responseSent_ = true;
  receiver_.exchangeDidReceiveResponse(Response{static_cast<int>(status), std::move(headerBlock_)});
}

void Exchange::complete() {
  if (!responseSent_) sendResponse();
}

Error Exchange::errorFor(CURLcode code) const {
  if (tooLarge_) {
    const std::string cap = describeBytes(maxReplyBytes_);
    receiver_.exchangeDidLog("Reply from " + address_ + " refused: longer than its cap of " + cap + ".");
    return Error{ErrorCode::tooLarge, "The reply is longer than its cap of " + cap + "."};
  }
  const Error error =
      refusedRedirect_
          ? Error{ErrorCode::unsupportedScheme, "The redirect from https to " + *refusedRedirect_ + " was refused."}
          : errorOfCurl(code, errorText_);
  receiver_.exchangeDidLog(failureLineFor(address_, error.message));
  return error;
}

}  // namespace net::detail
