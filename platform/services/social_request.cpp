/*
 * Builds a signed JSON POST and turns the connection's callbacks into a result for the delegate.
 * post() completes the parameters, signs their serialised text and starts the connection with the
 * request as its delegate. The status and the body chunks are stored as they arrive and judged
 * only when loading finishes. Missing credentials, a bad status and a connection error all end in
 * fail().
 */
#include "platform/services/social_request.h"

#include "platform/base/log.h"
#include "platform/runloop/run_loop.h"
#include "platform/services/social_session.h"
#include "platform/store/environment.h"

namespace services {

std::shared_ptr<SocialRequest> SocialRequest::post(const SocialSession& session, std::string path,
                                                   nlohmann::json parameters,
                                                   std::weak_ptr<SocialRequestDelegate> delegate) {
  auto request = std::make_shared<SocialRequest>(std::move(path), std::move(delegate));
  if (!session.hasValidCredentials()) {
    // Deferred so that the caller holds the returned request before its delegate hears of the
    // failure. The capture is weak: a request dropped before that turn reports nothing.
    runloop::RunLoop::main().post([weak = std::weak_ptr<SocialRequest>(request)] {
      if (auto self = weak.lock()) self->fail({net::ErrorCode::badAddress, "no application key and secret"});
    });
    return request;
  }

  // The parameters must be a JSON object or null, since indexing any other JSON value by name
  // throws. A caller's own "api_key" is overwritten.
  parameters["api_key"] = session.apiKey();
  if (auto sessionKey = session.sessionKey()) parameters["session_key"] = *sessionKey;
  // Replacing invalid UTF-8 keeps the call from throwing; every text here comes from
  // documents that are valid UTF-8.
  const std::string body = parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  net::Request http;
  http.url = store::settings().socialServer() + request->path_;
  http.method = net::Method::post;
  // The signature covers the same string that is copied into the body below, so every parameter
  // has to be in place before the dump.
  http.headers = {{"Content-Type", "application/json"}, {kSignatureHeader, session.sign(body)}};
  http.body.assign(body.begin(), body.end());
  request->connection_ = net::Connection::start(std::move(http), request);
  return request;
}

void SocialRequest::connectionDidReceiveResponse(const net::Connection&, const net::Response& response) {
  status_ = response.status;
}

void SocialRequest::connectionDidReceiveData(const net::Connection&, const base::Bytes& chunk) {
  reply_.insert(reply_.end(), chunk.begin(), chunk.end());
}

void SocialRequest::connectionDidFinishLoading(const net::Connection&) {
  // The status starts at 0, so finishing without a response counts as a failure. A 204 passes with
  // an empty reply, while a 302 fails.
  if (status_ < 200 || status_ > 299) {
    fail({net::ErrorCode::transferFailed, "the social server answered HTTP status " + std::to_string(status_)});
    return;
  }
  // The delegate may let go of its last reference to this request during the callback.
  const std::shared_ptr<SocialRequest> keepAlive = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->requestDidLoad(*this, std::string(reply_.begin(), reply_.end()));
}

void SocialRequest::connectionDidFail(const net::Connection&, const net::Error& error) { fail(error); }

void SocialRequest::fail(const net::Error& error) {
  base::log("Social network request " + path_ + " failed: " + error.message);
  const std::shared_ptr<SocialRequest> keepAlive = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->requestDidFail(*this, error);
}

}  // namespace services
