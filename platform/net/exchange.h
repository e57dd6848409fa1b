#pragma once

#include <curl/curl.h>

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

// For tests only: the certificates (PEM) that exchanges made from now on trust instead of
// the system's, so that a test's own TLS server can be verified. Empty gives the system's
// back. Verification itself is never switched off.
void setTrustedCertificatesForTests(std::string pem);

// One request on a curl easy handle. Curl's header and body callbacks become one final
// response (the headers of redirects that curl follows are dropped) followed by the body
// in chunks, decoded, counted against the request's reply cap. A redirect from https to
// http is refused. Each failure and each status of 400 or more gets a log line, with the
// address without its query. Not movable: curl holds its address.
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
  // After curl reports success: a reply without a body still gets its response.
  void complete();
  // Also tells the receiver its log line: the reason, or for a reply over its cap the cap.
  Error errorFor(CURLcode code) const;

 private:
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
  // False stops the exchange.
  bool addHeaderLine(std::string_view line);
  // At the end of a header block.
  bool announcesBodyOverCap() const;
  bool downgradesFromHttps(std::string_view location) const;
  void sendResponse();

  Receiver& receiver_;
  EasyHandle easy_ = makeEasyHandle();
  HeaderList headers_;
  char errorText_[CURL_ERROR_SIZE] = {};
  std::string address_;
  std::size_t maxReplyBytes_;
  std::size_t received_ = 0;
  bool tooLarge_ = false;
  // The address (without its query) of a redirect from https to http.
  std::optional<std::string> refusedRedirect_;
  bool responseSent_ = false;
  Headers headerBlock_;
};

}  // namespace net::detail
