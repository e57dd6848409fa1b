/*
 * Gives the social service tests a shared base: a run loop with a window, a local server in place
 * of the real one, and a recorder for what sessions and requests report. A test sets the server's
 * replies, makes a session, lets the loop settle and then reads the recorder and the server's list
 * of received requests.
 */
#pragma once

#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/services/social_request.h"
#include "platform/services/social_session.h"
#include "platform/store/sha256.h"
#include "tests/support/app_environment.h"
#include "tests/support/content_server.h"
#include "tests/support/ui_harness.h"

namespace servicestest {

inline constexpr const char* kKey = "00112233445566778899aabbccddeeff";
// Used for signing alone; the request tests check that it appears in no body or header sent.
inline constexpr const char* kSecret = "ffeeddccbbaa99887766554433221100";

// Works out the expected signature independently of the request code. The spans only point into
// the two strings, which live until the call returns.
inline std::string hmacHex(const std::string& key, const std::string& message) {
  const auto bytes = [](const std::string& text) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  return store::toHex(store::hmacSha256(bytes(key), bytes(message)));
}

// What a session and a request tell their delegate.
class Recorder : public services::SocialSessionDelegate, public services::SocialRequestDelegate {
 public:
  void sessionDidLogin(services::SocialSession&, std::uint64_t uid) override { logins.push_back(uid); }
  void sessionDidNotLogin(services::SocialSession&) override { ++refusals; }
  void sessionDidLogout(services::SocialSession&) override { ++logouts; }
  void requestDidLoad(services::SocialRequest& request, const std::string& reply) override {
    // Path and reply are joined by a space, so an entry reads, for example, "/publish {}".
    loaded.push_back(request.path() + " " + reply);
  }
  void requestDidFail(services::SocialRequest& request, const net::Error& error) override {
    failed.push_back(request.path() + " " + error.message);
  }

  std::vector<std::uint64_t> logins;
  int refusals = 0;
  int logouts = 0;
  std::vector<std::string> loaded;
  std::vector<std::string> failed;
};

// A run loop with a window, the stores in a fresh folder, and a loopback social server.
class ServicesTest : public testsupport::UiTest {
 protected:
  ServicesTest() : environment_(options()) {}

  testsupport::AppEnvironment::Options options() {
    testsupport::AppEnvironment::Options options;
    options.contentServer = server_.origin();
    // Both origins are the same server, so its list of received requests covers content and social
    // traffic together.
    options.socialServer = server_.origin();
    return options;
  }

  std::shared_ptr<services::SocialSession> makeSession(const std::string& key = kKey,
                                                       const std::string& secret = kSecret) {
    return std::make_shared<services::SocialSession>(key, secret, recorder_);
  }

  // Must stay declared before environment_: members are built in this order, and options() reads
  // the server's origin while environment_ is being built.
  testsupport::ContentServer server_;
  testsupport::AppEnvironment environment_;
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

}  // namespace servicestest
