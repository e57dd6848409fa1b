#include "platform/net/exchange.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/url.h"

namespace net::detail {

namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutMs = 30'000;
constexpr double kLongestTimeoutSeconds = 24 * 60 * 60;
constexpr const char* kAllowedProtocols = "http,https";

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
  if (parsed && parsed->isHttp()) return std::nullopt;
  return Error{ErrorCode::badAddress, "The address is no http or https URL with a host."};
}

Exchange::Exchange(const Request& request, Receiver& receiver)
    : receiver_(receiver),
      headers_(makeHeaderList(request)),
      address_(withoutQuery(request.url)),
      maxReplyBytes_(request.maxReplyBytes) {
  CURL* easy = easy_.get();
  const double timeoutSeconds =
      request.timeoutSeconds > 0 ? std::min(request.timeoutSeconds, kLongestTimeoutSeconds) : kDefaultTimeoutSeconds;
  const long timeoutMs = std::max(1L, std::lround(timeoutSeconds * 1000));

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Signals would reach the whole process; curl's threaded resolver needs none.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, kConnectTimeoutMs));
  // Refuses early a reply that announces its length; onBody counts the others.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReplyBytes_));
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
  static_cast<Exchange*>(self)->addHeaderLine(std::string_view(data, size * count));
  return size * count;
}

void Exchange::addHeaderLine(std::string_view line) {
  // Lines after the response are trailers, which nobody reads.
  if (responseSent_) return;
  // Each status line starts the block of a new response: an interim one, a redirect that
  // curl follows, or the final one. Which it was is known only when the body starts or the
  // exchange completes, so the response is sent then.
  if (line.starts_with("HTTP/")) {
    headerBlock_.clear();
    return;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  headerBlock_.push_back(
      Header{std::string(base::trim(line.substr(0, colon))), std::string(base::trim(line.substr(colon + 1)))});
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
  responseSent_ = true;
  receiver_.exchangeDidReceiveResponse(Response{static_cast<int>(status), std::move(headerBlock_)});
}

void Exchange::complete() {
  if (!responseSent_) sendResponse();
}

Error Exchange::errorFor(CURLcode code) const {
  if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
    const std::string cap = describeBytes(maxReplyBytes_);
    base::log("Reply from " + address_ + " refused: longer than its cap of " + cap + ".");
    return Error{ErrorCode::tooLarge, "The reply is longer than its cap of " + cap + "."};
  }
  Error error{ErrorCode::transferFailed, errorText_[0] != '\0' ? errorText_ : curl_easy_strerror(code)};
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

}  // namespace net::detail
