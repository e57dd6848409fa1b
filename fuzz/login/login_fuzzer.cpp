// The social network's reply to a login, as the login dialog takes it: the dialog shown,
// "Log In" tapped, and the loopback social server answering the login request with the
// input. The dialog closes whatever the reply, and the session hears one outcome: logged in
// with the reply's user id and session key when the reply grants them, or not logged in. The
// store's file holds the login, or none, before the store closes (which would commit it
// anyway); a login is there at the next launch, and the next signed request carries its
// session key exactly, as JSON whatever the key holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/support/committed.h"
#include "fuzz/support/fail.h"
#include "platform/services/login_dialog.h"
#include "platform/services/social_request.h"
#include "platform/services/social_session.h"
#include "platform/ui/button.h"
#include "tests/support/app_environment.h"
#include "tests/support/raw_server.h"
#include "tests/support/through_proxy.h"
#include "tests/support/ui_harness.h"

namespace {

using fuzzsupport::fail;
using testsupport::RawServer;
using services::SocialSession;

constexpr const char* kKey = "00112233445566778899aabbccddeeff";
constexpr const char* kSecret = "ffeeddccbbaa99887766554433221100";
constexpr const char* kLaterPath = "/later";

struct Login {
  std::uint64_t uid = 0;
  std::string sessionKey;
  bool operator==(const Login&) const = default;
};

// What a session and a request tell their delegate.
class Recorder : public services::SocialSessionDelegate, public services::SocialRequestDelegate {
 public:
  void sessionDidLogin(SocialSession& session, std::uint64_t uid) override {
    outcomes.push_back(Login{uid, session.sessionKey().value_or("")});
  }
  void sessionDidNotLogin(SocialSession&) override { outcomes.push_back(std::nullopt); }

  std::vector<std::optional<Login>> outcomes;
};

// The stores in a temporary folder, the loopback server as the social server and the
// process's proxy, and a run loop on the virtual clock with the window.
struct Harness {
  testsupport::AppEnvironment::Options options() {
    testsupport::AppEnvironment::Options options;
    options.socialServer = server.origin();
    return options;
  }

  RawServer server;
  testsupport::ThroughProxy proxy{server.origin()};
  testsupport::AppEnvironment environment{options()};
  testsupport::UiHarness ui;
};

Harness& harness() {
  static Harness harness;
  return harness;
}

// The login a reply grants, by the rule of the social network's login reply: a JSON object
// whose "uid" is the user's id, a whole number written without sign, fraction or exponent
// that fits in 64 bits (the one kind of number that nlohmann keeps as unsigned), and whose
// "session_key" is a text of at least one character. Any other reply grants nothing.
std::optional<Login> granted(const std::string& reply) {
  using Kind = nlohmann::json::value_t;
  const nlohmann::json answer = nlohmann::json::parse(reply, nullptr, false);
  if (answer.type() != Kind::object) return std::nullopt;
  const nlohmann::json uid = answer.value("uid", nlohmann::json());
  const nlohmann::json sessionKey = answer.value("session_key", nlohmann::json());
  if (uid.type() != Kind::number_unsigned || sessionKey.type() != Kind::string) return std::nullopt;
  Login login{uid.get<std::uint64_t>(), sessionKey.get<std::string>()};
  if (login.sessionKey.empty()) return std::nullopt;
  return login;
}

std::optional<Login> storedLogin(const SocialSession& session) {
  if (!session.isConnected()) return std::nullopt;
  return Login{session.uid(), session.sessionKey().value_or("")};
}

void logIn(Harness& h, const std::shared_ptr<SocialSession>& session) {
  const auto dialog = std::make_shared<services::LoginDialog>(session);
  dialog->show(h.ui.window());
  h.ui.tap(dialog->actionButton());
  if (!h.ui.settle()) fail("a login ends");
  if (dialog->isShown()) fail("the login dialog closes whatever the reply");
}

// The session key that the next signed request sends.
std::optional<std::string> sentSessionKey(Harness& h, const SocialSession& session) {
  const auto recorder = std::make_shared<Recorder>();
  const auto request = services::SocialRequest::post(session, kLaterPath, nlohmann::json::object(), recorder);
  if (!h.ui.settle()) fail("a signed request ends");
  const std::vector<RawServer::Request> requests = h.server.takeRequests();
  if (requests.size() != 1) fail("a signed request is sent once");
  const nlohmann::json body = nlohmann::json::parse(requests.front().body, nullptr, false);
  if (!body.is_object()) fail("a signed request's body is a JSON object");
  const auto sessionKey = body.find("session_key");
  if (sessionKey == body.end()) return std::nullopt;
  if (!sessionKey->is_string()) fail("a signed request's session key is a text");
  return sessionKey->get<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Harness& h = harness();
  const std::string reply(reinterpret_cast<const char*>(data), size);
  h.server.setReplier([reply](const RawServer::Request& request) {
    if (request.target.ends_with(services::LoginDialog::kPath)) return RawServer::reply(200, reply);
    return RawServer::reply(200, "{}");
  });
  const auto recorder = std::make_shared<Recorder>();
  auto session = std::make_shared<SocialSession>(kKey, kSecret, recorder);
  session->logout();
  recorder->outcomes.clear();
  h.server.takeRequests();

  logIn(h, session);
  h.server.takeRequests();
  const std::optional<Login> expected = granted(reply);
  if (recorder->outcomes != std::vector{expected}) fail("the session hears one outcome: the reply's login or none");
  if (storedLogin(*session) != expected) fail("the session holds the login the reply grants");

  fuzzsupport::expectCommitted(h.environment, {SocialSession::kSessionKeyKey, SocialSession::kUidKey},
                               "a login and a logout are committed");
  h.environment.reopen();
  session = std::make_shared<SocialSession>(kKey, kSecret, recorder);
  if (storedLogin(*session) != expected) fail("a login is there at the next launch");
  if (sentSessionKey(h, *session) != (expected ? std::optional(expected->sessionKey) : std::nullopt)) {
    fail("the next signed request carries the session key exactly");
  }
  return 0;
}
