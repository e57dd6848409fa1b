// An HTTP reply as a server's bytes on the socket, whatever they hold (status lines, headers,
// bodies cut short where the bytes end, lengths against the caps), taken by the network
// layer over libcurl both ways the application asks: a connection that reports to the main
// thread, and a fetch on a thread of its own. Every request, a redirect's included, reaches
// the loopback server, which writes the input for the first request of an exchange and a
// plain reply of a known body for any later one (the redirect's), then closes the connection.
//
// A connection reports its response before its data and ends once, by finishing or failing;
// a finished one has reported its response. No caller ever gets more body than the cap. The
// fetch ends as the connection does. One that finished after a redirect was followed has the
// known reply's status and body. A reply that finished with a body of N bytes (that of the
// reply the exchange ended on) finishes the same way under a cap of N bytes and fails as too
// large under N - 1.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/support/fail.h"
#include "platform/net/connection.h"
#include "platform/net/fetch.h"
#include "platform/runloop/run_loop.h"
#include "tests/support/raw_server.h"
#include "tests/support/through_proxy.h"

namespace {

using fuzzsupport::fail;
using testsupport::RawServer;

// The reply to every request of an exchange after its first.
constexpr int kFinalStatus = 200;
constexpr std::string_view kFinalBody = "the reply a redirect leads to";

// How an exchange ended, as its caller saw it.
struct Outcome {
  // Zero when no response came.
  int status = 0;
  std::string body;
  // Set when it failed.
  std::optional<net::ErrorCode> error;
  bool operator==(const Outcome&) const = default;
};

class Recorder : public net::ConnectionDelegate {
 public:
  void connectionDidReceiveResponse(const net::Connection&, const net::Response& response) override {
    if (responded_ || ended_) fail("a connection reports one response, before its data and its end");
    responded_ = true;
    outcome_.status = response.status;
  }
  void connectionDidReceiveData(const net::Connection&, const base::Bytes& chunk) override {
    if (!responded_ || ended_) fail("a connection's data comes after its response and before its end");
    outcome_.body.append(base::viewOf(chunk));
  }
  void connectionDidFinishLoading(const net::Connection&) override {
    if (!responded_ || ended_) fail("a finished connection has reported its response, and ends once");
    ended_ = true;
  }
  void connectionDidFail(const net::Connection&, const net::Error& error) override {
    if (ended_) fail("a connection ends once");
    ended_ = true;
    outcome_.error = error.code;
  }

  bool ended() const { return ended_; }
  const Outcome& outcome() const { return outcome_; }

 private:
  Outcome outcome_;
  bool responded_ = false;
  bool ended_ = false;
};

runloop::RunLoop& loop() {
  static runloop::RunLoop loop(std::make_shared<runloop::VirtualClock>());
  return loop;
}

RawServer& server() {
  static RawServer server;
  return server;
}

// Until the next exchange starts.
void answerExchangeWith(const std::string& input) {
  server().setReplier([input, answered = false](const RawServer::Request&) mutable {
    return std::exchange(answered, true) ? RawServer::reply(kFinalStatus, kFinalBody) : input;
  });
}

// A redirect was followed when more than one request came; then the exchange ends on the
// known reply.
void expectEndOfRedirect(const Outcome& outcome) {
  if (server().takeRequests().size() < 2 || outcome.error) return;
  if (outcome.status != kFinalStatus || outcome.body != kFinalBody) {
    fail("a followed redirect ends with the reply it leads to");
  }
}

// Until the exchange's threads have ended too: libFuzzer's leak check after an input would
// take what a thread still holds for a leak.
bool settle() { return loop().runUntilIdle(); }

net::Request requestWithCap(std::size_t maxReplyBytes) {
  net::Request request;
  request.url = server().origin() + "/reply";
  request.maxReplyBytes = maxReplyBytes;
  return request;
}

void expectWithinCap(const Outcome& outcome, std::size_t cap) {
  if (outcome.body.size() > cap) fail("no caller gets more body than the cap");
}

Outcome connect(const std::string& input, std::size_t cap) {
  answerExchangeWith(input);
  const auto recorder = std::make_shared<Recorder>();
  net::Connection::start(requestWithCap(cap), recorder);
  if (!settle() || !recorder->ended()) fail("a reply whose connection closes ends its request");
  expectWithinCap(recorder->outcome(), cap);
  expectEndOfRedirect(recorder->outcome());
  return recorder->outcome();
}

Outcome fetch(const std::string& input, std::size_t cap) {
  answerExchangeWith(input);
  std::optional<Outcome> outcome;
  loop().startThread([&, request = requestWithCap(cap)] {
    net::FetchResult result = net::fetch(request);
    loop().post([&, result = std::move(result)] {
      outcome = Outcome{result.status, std::string(base::viewOf(result.body)),
                        result.error ? std::optional(result.error->code) : std::nullopt};
    });
  });
  if (!settle() || !outcome) fail("a reply whose connection closes ends its fetch");
  expectWithinCap(*outcome, cap);
  expectEndOfRedirect(*outcome);
  return *outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Outcome connected = connect(input, net::kMaxConfigurationReplyBytes);
  if (fetch(input, net::kMaxConfigurationReplyBytes) != connected) fail("a fetch ends as a connection does");
  if (!connected.error) {
    const std::size_t length = connected.body.size();
    if (connect(input, length) != connected) fail("a body of exactly the cap is taken whole");
    if (length > 0 && connect(input, length - 1).error != net::ErrorCode::tooLarge) {
      fail("a body one byte over the cap fails as too large");
    }
  }
  return 0;
}

// Before the first input: every request, a redirect's to anywhere included, goes to the
// loopback server.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const testsupport::ThroughProxy proxy(server().origin());
  loop();
  return 0;
}
