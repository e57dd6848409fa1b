#include "platform/net/exchange.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "build_settings.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/url.h"

namespace net::detail {

namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutMs = 30'000;
// A time-out is an idle time (the exchange's own timer, from the last bytes that curl told of
// as come or gone), so a reply that kept trickling in would never end: this total bounds it. The
// largest reply allowed (64 MB) arrives within it at 20 KB/s, a compressed catalogue of
// 10,000 quizzes (0.25 MB) even at 100 bytes a second.
constexpr double kBackstopSeconds = 60 * 60;
constexpr const char* kAllowedProtocols = "http,https";
// The cap counts the decoded body, so a stream that decodes to next to nothing would go on
// until the backstop: the body's bytes before decoding are bounded too, at twice the cap and
// this, far above what a real compression of a body within the cap needs (one that does not
// compress grows by a fraction of a percent and a few bytes).
constexpr curl_off_t kWireSlackBytes = 64 * 1024;

curl_off_t maxWireBytesFor(std::size_t maxReplyBytes) {
  constexpr auto largest = std::numeric_limits<curl_off_t>::max();
  if (maxReplyBytes > static_cast<std::size_t>((largest - kWireSlackBytes) / 2)) return largest;
  return 2 * static_cast<curl_off_t>(maxReplyBytes) + kWireSlackBytes;
}

double idleSecondsFor(double requested) {
  return requested > 0 ? std::min(requested, kBackstopSeconds) : kDefaultTimeoutSeconds;
}

// "60 seconds", "1 second", "0.5 seconds", whatever the locale.
std::string describeSeconds(double seconds) {
  char digits[32];
  char* const end = std::to_chars(std::begin(digits), std::end(digits), seconds).ptr;
  return std::string(std::begin(digits), end) + (seconds == 1 ? " second" : " seconds");
}

const std::string& userAgent() {
  static const std::string agent = std::string("Mindlark/") + build_settings::kVersion;
  return agent;
}

struct TestTrust {
  std::mutex mutex;
  // One entry per trust given and not yet taken back.
  std::vector<std::string> pems;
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
  if (bytes > 0 && bytes % kMegabyte == 0) return std::to_string(bytes / kMegabyte) + " MB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// An address that is no URL at all is left out.
std::string failureLineFor(const std::string& address, std::string_view reason) {
  std::string line = address.empty() ? "Request failed: " : "Request to " + address + " failed: ";
  line += reason;
  if (!line.ends_with('.')) line += '.';
  return line;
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

bool hasRedirectLocation(const Headers& block) {
  return std::any_of(block.begin(), block.end(), [](const Header& header) {
    return base::equalsIgnoringCase(header.name, "Location") && !header.value.empty();
  });
}

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

std::string curlUrlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
  std::string value(text);
  curl_free(text);
  return value;
}

Error errorOfCurl(CURLcode code, const char* errorText, std::string_view currentAddress) {
  Error error{ErrorCode::transferFailed, errorText[0] != '\0' ? errorText : curl_easy_strerror(code)};
  switch (code) {
    case CURLE_URL_MALFORMAT:
      error.code = ErrorCode::badAddress;
      break;
    case CURLE_UNSUPPORTED_PROTOCOL: {
      // Also curl's code for a reply with no status line ("HTTP/0.9"), at an http address;
      // after a redirect out of http, the address is the redirect's.
      const std::optional<Url> address = Url::parse(currentAddress);
      if (!address || !address->isHttp()) error.code = ErrorCode::unsupportedScheme;
      break;
    }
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

void trustCertificatesForTests(const std::string& pem) {
  TestTrust& trust = testTrust();
  std::lock_guard lock(trust.mutex);
  trust.pems.push_back(pem);
}

void stopTrustingCertificatesForTests(const std::string& pem) {
  TestTrust& trust = testTrust();
  std::lock_guard lock(trust.mutex);
  const auto found = std::find(trust.pems.begin(), trust.pems.end(), pem);
  if (found != trust.pems.end()) trust.pems.erase(found);
}

Exchange::Exchange(const Request& request, Receiver& receiver)
    : receiver_(receiver),
      headers_(makeHeaderList(request)),
      requestAddress_(withoutQuery(request.url)),
      maxReplyBytes_(request.maxReplyBytes),
      maxWireBytes_(maxWireBytesFor(request.maxReplyBytes)),
      idleSeconds_(idleSecondsFor(request.timeoutSeconds)) {
  CURL* easy = easy_.get();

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
  // Curl's own low-speed limit averages over several seconds, so it neither fails a reply
  // that stalls after a few bytes at the idle time nor lets through one slower than its
  // limit that never pauses that long: the idle time is timed here instead.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Exchange::onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  // Zero would be curl's default of five minutes.
  const long connectTimeoutMs = std::max(1L, std::min(std::lround(idleSeconds_ * 1000), kConnectTimeoutMs));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::lround(kBackstopSeconds * 1000));
  // Over TLS the first connection's handshake tells whether the host multiplexes (HTTP/2),
  // so requests made meanwhile wait for it rather than open connections of their own. Over
  // plain http curl would learn that only from the first reply, and hold the others back
  // until it came.
  if (base::startsWithIgnoringCase(request.url, "https:")) curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
  {
    TestTrust& trust = testTrust();
    std::lock_guard lock(trust.mutex);
    if (!trust.pems.empty()) {
      std::string bundle;
      for (const std::string& pem : trust.pems) bundle += pem;
      curl_blob certificates{bundle.data(), bundle.size(), CURL_BLOB_COPY};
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
    headersEnded_ = false;
    return true;
  }
  // The empty line after a block; curl passes a line of blanks on as a header. A reply that
  // announces a body longer than the cap is refused before the body; onBody counts the
  // others as they come, decoded. The body of a redirect that curl follows is never kept,
  // whatever its length; only its bytes on the wire are bounded.
  if (line == "\r\n" || line == "\n") {
    headersEnded_ = true;
    tooLarge_ = !(isRedirect() && hasRedirectLocation(headerBlock_)) && announcesBodyOverCap();
    return !tooLarge_;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return true;
  // The name as curl matches it, right before the colon: "Content-Length :5" is no length to
  // curl, so it must be none to the cap either.
  Header header{std::string(line.substr(0, colon)), std::string(base::trim(line.substr(colon + 1)))};
  // Judged before curl follows, so that nothing of the request goes where it must not.
  if (base::equalsIgnoringCase(header.name, "Location") && isRedirect()) {
    refusedRedirect_ = refusalOfRedirect(header.value);
    if (refusedRedirect_) return false;
  }
  headerBlock_.push_back(std::move(header));
  return true;
}

long Exchange::currentStatus() const {
  long status = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
  return status;
}

bool Exchange::isRedirect() const { return currentStatus() >= 300 && currentStatus() <= 399; }

bool Exchange::announcesBodyOverCap() const {
  // These have no body, whatever length they name.
  const long status = currentStatus();
  if ((status >= 100 && status <= 199) || status == 204 || status == 304) return false;
  const std::optional<std::uint64_t> length = announcedPlainLength(headerBlock_);
  return length && *length > maxReplyBytes_;
}

std::optional<Error> Exchange::refusalOfRedirect(std::string_view location) const {
  const char* current = nullptr;
  curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &current);
  // The target as curl's own following reads it against the current address; one that curl
  // cannot read, curl refuses itself.
  const CurlUrl target(curl_url());
  const std::string reference(location);
  if (!target || current == nullptr || curl_url_set(target.get(), CURLUPART_URL, current, 0) != CURLUE_OK ||
      curl_url_set(target.get(), CURLUPART_URL, reference.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::string address = withoutQuery(curlUrlPart(target.get(), CURLUPART_URL));
  const std::string named = address.empty() ? "another address" : address;
  if (hostNeverResolves(curlUrlPart(target.get(), CURLUPART_HOST))) {
    return Error{ErrorCode::cannotConnect,
                 "The redirect to " + named + " was refused: its host is under .invalid, which never resolves."};
  }
  if (base::startsWithIgnoringCase(current, "https:") &&
      base::equalsIgnoringCase(curlUrlPart(target.get(), CURLUPART_SCHEME), "http")) {
    return Error{ErrorCode::unsupportedScheme, "The redirect from https to " + named + " was refused."};
  }
  return std::nullopt;
}

int Exchange::onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto& exchange = *static_cast<Exchange*>(self);
  long headerBytes = 0;
  long requestBytes = 0;
  curl_easy_getinfo(exchange.easy_.get(), CURLINFO_HEADER_SIZE, &headerBytes);
  curl_easy_getinfo(exchange.easy_.get(), CURLINFO_REQUEST_SIZE, &requestBytes);
  // Curl counts the body's bytes before they are decoded (and without a chunked framing).
  if (downloaded > exchange.maxWireBytes_) exchange.tooLarge_ = true;
  // Nothing finer is to be had: curl adds to the header size only once a whole header line
  // has come, and over TLS to the body's count only once a whole record is decrypted.
  const curl_off_t bytesMoved = downloaded + uploaded + headerBytes + requestBytes;
  // Any other value makes curl end the exchange.
  return !exchange.tooLarge_ && exchange.staysWithinIdleTime(bytesMoved) ? 0 : 1;
}

bool Exchange::staysWithinIdleTime(curl_off_t bytesMoved) {
  // Curl reports progress from the start of the connection; until then the exchange waits
  // for a free connection and is not idle.
  const auto now = std::chrono::steady_clock::now();
  if (!lastMove_ || bytesMoved != bytesMoved_) {
    lastMove_ = now;
    bytesMoved_ = bytesMoved;
    return true;
  }
  idleTooLong_ = std::chrono::duration<double>(now - *lastMove_).count() >= idleSeconds_;
  return !idleTooLong_;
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
  const long status = currentStatus();
  if (status >= 400) {
    receiver_.exchangeDidLog("Reply from " + currentAddress() + " has status " + std::to_string(status) + ".");
  }
  responseSent_ = true;
  receiver_.exchangeDidReceiveResponse(Response{static_cast<int>(status), std::move(headerBlock_)});
}

std::optional<Error> Exchange::end(CURLcode code) {
  if (code != CURLE_OK || !headersEnded_) return errorFor(code);
  if (!responseSent_) sendResponse();
  return std::nullopt;
}

std::string Exchange::currentAddress() const {
  const char* current = nullptr;
  curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &current);
  // Curl names none before the exchange starts.
  return current != nullptr && current[0] != '\0' ? withoutQuery(current) : requestAddress_;
}

Error Exchange::errorFor(CURLcode code) const {
  const std::string address = currentAddress();
  if (tooLarge_) {
    const std::string cap = describeBytes(maxReplyBytes_);
    receiver_.exchangeDidLog("Reply from " + address + " refused: longer than its cap of " + cap + ".");
    return Error{ErrorCode::tooLarge, "The reply is longer than its cap of " + cap + "."};
  }
  Error error;
  if (refusedRedirect_) {
    error = *refusedRedirect_;
  } else if (idleTooLong_) {
    error = Error{ErrorCode::timedOut, "Nothing came or went for " + describeSeconds(idleSeconds_) + "."};
  } else if (code == CURLE_OK) {
    // The one success of curl's that is none.
    error = Error{ErrorCode::transferFailed, "The reply ended before the end of its headers."};
  } else {
    error = errorOfCurl(code, errorText_, address);
  }
  receiver_.exchangeDidLog(failureLineFor(address, error.message));
  return error;
}

}  // namespace net::detail
