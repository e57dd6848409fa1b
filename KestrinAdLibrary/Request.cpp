/*
 * Runs one HTTP load at a time and collects its reply in memory. getRequest and postRequest both
 * go through connect, which ends an earlier load, builds the request and starts a connection. The
 * connection's events come back through ConnectionListener to the private handlers, which fill
 * responseText_ and empty connection_ before the delegate hears the outcome.
 */
#include "KestrinAdLibrary/Request.h"

#include <utility>

#include "platform/net/url.h"

// Forwards the connection's callbacks to the request that owns it.
class Request::ConnectionListener : public net::ConnectionDelegate {
 public:
  explicit ConnectionListener(Request& request) : request_(request) {}

  void connectionDidReceiveResponse(const net::Connection&, const net::Response& response) override {
    request_.connectionDidReceiveResponse(response);
  }
  void connectionDidReceiveData(const net::Connection&, const base::Bytes& chunk) override {
    request_.connectionDidReceiveData(chunk);
  }
  void connectionDidFinishLoading(const net::Connection&) override { request_.connectionDidFinishLoading(); }
  void connectionDidFail(const net::Connection&, const net::Error& error) override {
    request_.connectionDidFail(error);
  }

 private:
  // May dangle once a forwarded call returns, since the delegate can destroy the request;
  // forwarding is therefore the last thing each callback does.
  Request& request_;
};

namespace {

// The map orders the pairs by key, so b=2 and a=1 give "a=1&b=2"; no parameters give an empty
// string.
std::string joinPairs(const Request::Params& params) {
  std::string joined;
  for (const auto& [key, value] : params) {
    if (!joined.empty()) joined += '&';
    joined += key + "=" + value;
  }
  return joined;
}

}  // namespace

Request::Request(RequestDelegate* delegate)
    : delegate_(delegate), listener_(std::make_shared<ConnectionListener>(*this)) {}

// Quiet: the owner is going away and must hear nothing more.
Request::~Request() { connection_.cancel(); }

void Request::getRequest(std::string name, const std::string& url, const Params& params) {
  // Set before connect, so a delegate told that the earlier load was cancelled already reads the
  // new name.
  setRequestName(std::move(name));
  connect(net::Method::get, url, params);
}

void Request::postRequest(std::string name, const std::string& url, const Params& params) {
  setRequestName(std::move(name));
  connect(net::Method::post, url, params);
}

void Request::cancel() {
  if (connection_.isEmpty()) return;
  connection_.cancel();
  // Emptied before the delegate is told, so a cancel from inside requestWasCancelled finds the
  // request idle and does not report twice.
  connection_ = {};
  if (delegate_) delegate_->requestWasCancelled(*this);
}

// With y=2, an address ending in "/list" becomes "/list?y=2" and one ending in "/list?x=1" becomes
// "/list?x=1&y=2". An address that does not parse gets "?", and the separator is added even
// without parameters.
std::string Request::generateGetURL(const std::string& url, const Params& params) {
  auto parsed = net::Url::parse(url);
  const char separator = parsed && parsed->hasQuery() ? '&' : '?';
  return url + separator + joinPairs(params);
}

base::Bytes Request::generatePostBody(const Params& params) { return base::bytesFromString(joinPairs(params)); }

void Request::connect(net::Method method, const std::string& url, const Params& params) {
  cancel();
  if (delegate_) delegate_->requestLoading(*this);
  net::Request request;
  request.method = method;
  request.timeoutSeconds = kTimeoutSeconds;
  request.maxReplyBytes = net::kMaxConfigurationReplyBytes;
  if (method == net::Method::get) {
    request.url = generateGetURL(url, params);
  } else {
    request.url = url;
    request.body = generatePostBody(params);
  }
  // An address that does not parse still gives a connection, which then fails.
  connection_ = net::Connection::start(std::move(request), listener_);
}

void Request::connectionDidReceiveResponse(const net::Response& response) {
  // A new buffer for each response, so bytes gathered under an earlier one are dropped.
  responseText_ = std::make_unique<base::Bytes>();
  if (delegate_) delegate_->requestDidReceiveResponse(*this, response);
}

void Request::connectionDidReceiveData(const base::Bytes& chunk) {
  if (responseText_) responseText_->insert(responseText_->end(), chunk.begin(), chunk.end());
}

// The request is idle again before the delegate hears the outcome, and nothing of it is
// touched afterwards: the delegate may start a new load, or destroy the request's owner.
void Request::connectionDidFinishLoading() {
  // Held in a local, so the bytes stay valid during requestDidLoad even if the delegate destroys
  // this request or starts another load.
  auto body = std::move(responseText_);
  connection_ = {};
  // A load that finishes without any response still hands over a body, an empty one.
  if (!body) body = std::make_unique<base::Bytes>();
  if (delegate_) delegate_->requestDidLoad(*this, *body);
}

void Request::connectionDidFail(const net::Error& error) {
  // What had arrived before the failure is discarded; the delegate gets only the error.
  responseText_.reset();
  connection_ = {};
  if (delegate_) delegate_->requestDidFailWithError(*this, error);
}
