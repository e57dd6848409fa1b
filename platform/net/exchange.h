#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/request.h"

namespace net::detail {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// Makes libcurl ready once per process; every path that makes a handle calls it first.
void prepareCurl();
// An easy handle with nothing set; throws std::bad_alloc when curl cannot make one.
EasyHandle makeEasyHandle();

// Why a request cannot even be tried, before any handle is made.
std::optional<Error> checkAddress(std::string_view url);

// The layer's own log line about a request that failed: its address, without the query that
// may carry keys, and the reason.
std::string failureLine(std::string_view url, std::string_view reason);

// For tests only: exchanges made while any certificate (PEM) is trusted so trust those
// instead of the system's, so that a test's own TLS servers can be verified. Each trust is
// taken back by its own call, so servers may overlap; with none left the system's apply
// again. Verification itself is never switched off.
void trustCertificatesForTests(const std::string& pem);
void stopTrustingCertificatesForTests(const std::string& pem);

// One request on a curl easy handle. Curl's header and body callbacks become one final
// response (the headers of redirects that curl follows are dropped) followed by the body
// in chunks, decoded, counted against the request's reply cap; the bytes before decoding
// have a bound of their own, far above the cap. A reply cut off inside its headers fails.
// The request fails once nothing of the reply (no whole header line, no byte of its body)
// and nothing of the request has come or gone for its time-out: curl tells of no header
// bytes before their line is whole, nor over TLS of body bytes before their record is
// decrypted. A redirect from https to http, or to a host that never resolves, is refused.
// Each failure and each status of 400 or more gets a log line, with the address last
// asked, without its query. Not movable: curl holds its address.
class Exchange {
 public:
  class Receiver {
   public:
    virtual void exchangeDidReceiveResponse(Response response) = 0;
    virtual void exchangeDidReceiveData(std::string_view chunk) = 0;
    // A line for the log, in order with the rest: for the receiver to log where and when
    // its owner hears of the exchange.
    virtual void exchangeDidLog(std::string line) = 0;

   protected:
    ~Receiver() = default;
  };

  Exchange(const Request& request, Receiver& receiver);
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  CURL* easy() const { return easy_.get(); }
  // Once curl has ended the exchange with that code: nothing when the reply came whole (one
  // without a body gets its response now), else the error, whose log line the receiver has
  // been told (the reason, or for a reply over its cap the cap).
  std::optional<Error> end(CURLcode code);

 private:
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
  static int onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);
  // False stops the exchange.
  bool addHeaderLine(std::string_view line);
  // Of the header block being read.
  long currentStatus() const;
  bool isRedirect() const;
  // At the end of a header block.
  bool announcesBodyOverCap() const;
  std::optional<Error> refusalOfRedirect(std::string_view location) const;
  // False once the bytes that came and went (whole header lines, the body before decoding,
  // the request) have not changed for the idle time.
  bool staysWithinIdleTime(curl_off_t bytesMoved);
  // Also tells the receiver its log line.
  Error errorFor(CURLcode code) const;
  // The address last asked, after the redirects followed so far, without its query.
  std::string currentAddress() const;
  void sendResponse();

  Receiver& receiver_;
  EasyHandle easy_ = makeEasyHandle();
  HeaderList headers_;
  char errorText_[CURL_ERROR_SIZE] = {};
  std::string requestAddress_;
  std::size_t maxReplyBytes_;
  // The body's bytes as they come, before decoding, which the cap does not count.
  curl_off_t maxWireBytes_;
  double idleSeconds_;
  std::optional<std::chrono::steady_clock::time_point> lastMove_;
  curl_off_t bytesMoved_ = 0;
  bool idleTooLong_ = false;
  std::size_t received_ = 0;
  bool tooLarge_ = false;
  std::optional<Error> refusedRedirect_;
  bool responseSent_ = false;
  Headers headerBlock_;
  // The empty line after the header block being read has come: curl takes a reply cut off
  // before it for a whole one without a body.
  bool headersEnded_ = false;
};

}  // namespace net::detail
