#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/base/bytes.h"
#include "platform/net/connection.h"
#include "platform/net/request.h"

class Request;

// What a request tells its delegate; every operation is optional. The first argument is
// always the request that calls.
class RequestDelegate {
 public:
  virtual ~RequestDelegate() = default;
  // A load starts (after a load still under way on the same request was cancelled).
  virtual void requestLoading(Request& request) { (void)request; }
  virtual void requestDidReceiveResponse(Request& request, const net::Response& response) {
    (void)request;
    (void)response;
  }
  // The whole reply body, whatever the HTTP status; valid for this call only.
  virtual void requestDidLoad(Request& request, const base::Bytes& body) {
    (void)request;
    (void)body;
  }
  virtual void requestDidFailWithError(Request& request, const net::Error& error) {
    (void)request;
    (void)error;
  }
  virtual void requestWasCancelled(Request& request) { (void)request; }
};

// One GET or POST at a time to an address with name=value parameters; the reply body is
// gathered in memory and handed to the delegate when the load finishes. Main thread only.
// Destroying a request stops its load quietly: no callback reaches the delegate afterwards.
class Request {
 public:
  using Params = std::map<std::string, std::string>;

  static constexpr double kTimeoutSeconds = 120.0;

  // The delegate is held without ownership and must outlive the request (its owner).
  explicit Request(RequestDelegate* delegate);
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // Each sets the name, then starts a load, cancelling one under way.
  void getRequest(std::string name, const std::string& url, const Params& params);
  void postRequest(std::string name, const std::string& url, const Params& params);
  // Stops a load under way and tells the delegate; does nothing when idle.
  void cancel();

  const std::string& RequestName() const { return requestName_; }
  void setRequestName(std::string name) { requestName_ = std::move(name); }

  // Parameters are joined as given, nothing escaped: "key=value" pairs joined by "&".
  static std::string generateGetURL(const std::string& url, const Params& params);
  static base::Bytes generatePostBody(const Params& params);

 private:
  class ConnectionListener;

  void connect(net::Method method, const std::string& url, const Params& params);
  void connectionDidReceiveResponse(const net::Response& response);
  void connectionDidReceiveData(const base::Bytes& chunk);
  void connectionDidFinishLoading();
  void connectionDidFail(const net::Error& error);

  RequestDelegate* delegate_;
  std::unique_ptr<base::Bytes> responseText_;
  std::string requestName_;
  net::Connection connection_;
  // The connection's delegate; the connection holds it weakly, so it dies with the request.
  std::shared_ptr<ConnectionListener> listener_;
};
