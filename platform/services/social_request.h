#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/bytes.h"
#include "platform/net/connection.h"

namespace services {

class SocialRequest;
class SocialSession;

// All optional; held weakly by the request.
class SocialRequestDelegate {
 public:
  virtual ~SocialRequestDelegate() = default;
  // The server took the request; reply is its body.
  virtual void requestDidLoad(SocialRequest& request, const std::string& reply) {
    (void)request;
    (void)reply;
  }
  // The request could not be sent or was refused (an HTTP status outside 200 to 299).
  virtual void requestDidFail(SocialRequest& request, const net::Error& error) {
    (void)request;
    (void)error;
  }
};

// One signed call to the social server: an HTTP POST of a JSON object to a path under the
// social-server setting. The object carries the application key and, while the session is
// connected, its session key; the X-Signature header holds the session's signature of the
// exact body. The secret itself is never sent. Whoever starts a request keeps it until it has
// reported. Main thread only.
class SocialRequest : public net::ConnectionDelegate, public std::enable_shared_from_this<SocialRequest> {
 public:
  static constexpr const char* kSignatureHeader = "X-Signature";

  // Never reports inside this call: a request that cannot be signed fails on a later turn.
  static std::shared_ptr<SocialRequest> post(const SocialSession& session, std::string path,
                                             nlohmann::json parameters,
                                             std::weak_ptr<SocialRequestDelegate> delegate);

  const std::string& path() const { return path_; }

  void connectionDidReceiveResponse(const net::Connection& connection, const net::Response& response) override;
  void connectionDidReceiveData(const net::Connection& connection, const base::Bytes& chunk) override;
  void connectionDidFinishLoading(const net::Connection& connection) override;
  void connectionDidFail(const net::Connection& connection, const net::Error& error) override;

  // Use post().
  SocialRequest(std::string path, std::weak_ptr<SocialRequestDelegate> delegate)
      : path_(std::move(path)), delegate_(std::move(delegate)) {}

 private:
  void fail(const net::Error& error);

  std::string path_;
  std::weak_ptr<SocialRequestDelegate> delegate_;
  net::Connection connection_;
  int status_ = 0;
  base::Bytes reply_;
};

}  // namespace services
