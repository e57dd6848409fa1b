#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "build_settings.h"
#include "platform/base/bytes.h"
#include "platform/base/log.h"
#include "platform/net/connection.h"
#include "platform/runloop/run_loop.h"
#include "tests/net/test_server.h"
#include "tests/support/case_name.h"
#include "tests/support/through_proxy.h"

namespace net {
namespace {

using testing::RefusingPort;
using testing::TestServer;
using testing::Transport;

std::string escaped(const std::string& address) { return httplib::detail::encode_query_param(address); }

// Writes down every callback as a word: "response 200", "data", "finish", "fail".
class Recorder : public ConnectionDelegate {
 public:
  void connectionDidReceiveResponse(const Connection& connection, const Response& response) override {
    note(connection, "response " + std::to_string(response.status));
    // Noted and stored before the hook runs, so a hook that cancels still leaves the status and
    // the headers to check.
    this->response = response;
    if (onResponse) onResponse(connection);
  }
  void connectionDidReceiveData(const Connection& connection, const base::Bytes& chunk) override {
    note(connection, "data");
    body.append(base::viewOf(chunk));
    if (onData) onData(connection);
  }
  void connectionDidFinishLoading(const Connection& connection) override { note(connection, "finish"); }
  void connectionDidFail(const Connection& connection, const Error& error) override {
    note(connection, "fail");
    this->error = error;
  }

  // The words without repeated "data": chunking is the transport's business.
  std::vector<std::string> sequence() const {
    // A "data" is kept only if the last kept word is not "data": response 200, data, data, finish
    // becomes response 200, data, finish. Other words are kept even when repeated, so a second
    // "finish" would still show.
    std::vector<std::string> words;
    for (const std::string& event : events) {
      if (event != "data" || words.empty() || words.back() != "data") words.push_back(event);
    }
    return words;
  }
  bool ended() const {
    return !events.empty() && (events.back() == "finish" || events.back() == "fail");
  }

  // Grows in step with senders: senders[i] is the handle that reported events[i].
  std::vector<std::string> events;
  std::vector<Connection> senders;
  std::string body;
  Response response;
  // Empty until a failure is reported, so tests assert that it has a value before they read the
  // code.
  std::optional<Error> error;
  // An optional hook, run after the event is noted, that lets a test act from inside the callback.
  std::function<void(const Connection&)> onResponse;
  std::function<void(const Connection&)> onData;
  // Once set it stays set, so one call on a wrong thread is enough to fail the check at the end.
  bool calledOffTheMainThread = false;

 private:
  void note(const Connection& connection, std::string event) {
    if (!runloop::RunLoop::main().isMainThread()) calledOffTheMainThread = true;
    events.push_back(std::move(event));
    senders.push_back(connection);
  }
};

// Members are destroyed in reverse order: the recorder's reference goes first, then the server
// stops and releases its waiting replies, and the loop goes last.
class ConnectionTest : public ::testing::Test {
 protected:
  // The returned handle may be dropped: several tests ignore it and still hear every callback.
  Connection start(const std::string& url, const std::shared_ptr<Recorder>& recorder) {
    Request request;
    request.url = url;
    return Connection::start(std::move(request), recorder);
  }

  runloop::RunLoop loop{std::make_shared<runloop::VirtualClock>()};
  TestServer server;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// A 404 or a 500 is an ordinary reply here: it arrives as response, data and finish, and not as a
// failure.
TEST_F(ConnectionTest, EveryStatusGivesResponseThenDataThenFinish) {
  const struct {
    const char* target;
    int status;
    const char* body;
  } cases[] = {
      {"/text?status=200&body=catalogue", 200, "catalogue"},
      {"/text?status=404&body=missing", 404, "missing"},
      {"/text?status=500&body=broken", 500, "broken"},
      {"/chunks", 200, "one,two,three"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Hides the fixture's recorder, so that each case starts with no events and an empty body.
    auto recorder = std::make_shared<Recorder>();
    const Connection connection = start(server.url(c.target), recorder);
    EXPECT_TRUE(recorder->events.empty()) << "no callback inside start";
    ASSERT_TRUE(loop.runUntilIdle());
    // "/chunks" is written in three parts, which may give several data callbacks; sequence() folds
    // them into one word and the body joins them to "one,two,three".
    EXPECT_EQ(recorder->sequence(), (std::vector<std::string>{"response " + std::to_string(c.status), "data", "finish"}));
    EXPECT_EQ(recorder->body, c.body);
    EXPECT_FALSE(recorder->calledOffTheMainThread);
    // Each callback must pass a handle equal to the one start returned, as a delegate that serves
    // several connections tells them apart by it.
    for (const Connection& sender : recorder->senders) EXPECT_TRUE(sender == connection);
  }
}

// No data callback with an empty chunk may stand in for the missing body.
TEST_F(ConnectionTest, AnEmptyBodyGivesResponseThenFinish) {
  start(server.url("/empty"), recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->sequence(), (std::vector<std::string>{"response 200", "finish"}));
}

TEST_F(ConnectionTest, TheResponseCarriesTheHeaders) {
  start(server.url("/bytes?n=5"), recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  const Headers& headers = recorder->response.headers;
  EXPECT_NE(std::find(headers.begin(), headers.end(), Header{"Content-Type", "application/octet-stream"}),
            headers.end());
  EXPECT_NE(std::find(headers.begin(), headers.end(), Header{"Content-Length", "5"}), headers.end());
}

// The refusing port has a well-formed address and fails only on connecting. The others are turned
// down for the address itself: a raw space, for example, is an error and is not escaped. Both
// kinds are reported through the delegate, not by start.
TEST_F(ConnectionTest, AnAddressThatCannotBeUsedFailsOnALaterTurn) {
  RefusingPort refusing;
  const struct {
    std::string url;
    ErrorCode code;
  } cases[] = {
      {refusing.url("/text"), ErrorCode::cannotConnect},
      {"http://h/a b", ErrorCode::badAddress},
      {"", ErrorCode::badAddress},
      {"not an address", ErrorCode::badAddress},
      {"ftp://127.0.0.1/file", ErrorCode::badAddress},
      {"file:///etc/hosts", ErrorCode::badAddress},
      {"http:///no-host", ErrorCode::badAddress},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto recorder = std::make_shared<Recorder>();
    const Connection connection = start(c.url, recorder);
    // Even a connection that is bound to fail has a real handle, which can be compared and
    // cancelled like the others.
    EXPECT_FALSE(connection.isEmpty());
    EXPECT_TRUE(recorder->events.empty()) << "no callback inside start";
    ASSERT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail"}));
    ASSERT_TRUE(recorder->error.has_value());
    EXPECT_EQ(recorder->error->code, c.code) << recorder->error->message;
    EXPECT_FALSE(recorder->error->message.empty());
  }
}

// The server keeps the target exactly as received, so an added, reordered or re-encoded parameter
// would show in the comparison.
TEST_F(ConnectionTest, SendsTheAddressAsGivenWithNothingAdded) {
  start(server.url("/text?body=x&version=0"), recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(server.lastTarget(), "/text?body=x&version=0");
}

// The echo joins method, content type, X-Probe and body with bars. Nothing between the first two
// bars in "POST||yes|..." therefore means that no content type was sent on the caller's behalf.
TEST_F(ConnectionTest, PostsTheBodyWithTheCallersHeadersOnly) {
  Request request;
  request.url = server.url("/echo");
  request.method = Method::post;
  request.body = base::bytesFromString("app_id=1003&device_id=a b");
  request.headers = {{"X-Probe", "yes"}};
  Connection::start(request, recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->body, "POST||yes|app_id=1003&device_id=a b");

  auto typed = std::make_shared<Recorder>();
  // Replaces the whole list, so X-Probe is gone and its field is empty in the second echo. The
  // method and the body are still those set above.
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  Connection::start(request, typed);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(typed->body, "POST|application/x-www-form-urlencoded||app_id=1003&device_id=a b");
}

// The header is left out whole, not cut at the line break, and the request still goes out:
// "GET|||" is a request with no content type, no X-Probe and no body.
TEST_F(ConnectionTest, AHeaderThatWouldBreakTheLinesIsNotSent) {
  Request request;
  request.url = server.url("/echo");
  request.headers = {{"X-Probe", "yes\r\nX-Injected: 1"}};
  Connection::start(request, recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->body, "GET|||");
}

// The delegate hears only the reply at the end of the chain, so no "response 302" is in the
// sequence. %3F and %3D keep the inner question mark and equals sign inside the "to" parameter
// until the server decodes it.
TEST_F(ConnectionTest, FollowsRedirectsWithinHttp) {
  start(server.url("/redirect?to=/text%3Fbody%3Darrived"), recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->sequence(), (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_EQ(recorder->body, "arrived");

  auto elsewhere = std::make_shared<Recorder>();
  // A second server on its own port, so the redirect is an absolute address that leads to another
  // origin.
  TestServer other;
  start(server.url("/redirect?to=" + httplib::detail::encode_query_param(other.url("/text?body=other"))), elsewhere);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(elsewhere->body, "other");
}

// "/loop" leads back to itself, so only a limit on the client's side can end it. A single "fail"
// also shows that the redirect replies were not passed on as responses.
TEST_F(ConnectionTest, RefusesRedirectsOutOfHttpAndEndlessOnes) {
  const struct {
    std::string target;
    ErrorCode code;
  } cases[] = {
      {"/redirect?to=file%3A%2F%2F%2Fetc%2Fpasswd", ErrorCode::unsupportedScheme},
      {"/redirect?to=ftp%3A%2F%2F127.0.0.1%2Ffile", ErrorCode::unsupportedScheme},
      {"/loop", ErrorCode::tooManyRedirects},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto recorder = std::make_shared<Recorder>();
    start(server.url(c.target), recorder);
    ASSERT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail"}));
    ASSERT_TRUE(recorder->error.has_value());
    EXPECT_EQ(recorder->error->code, c.code) << recorder->error->message;
  }
}

// Nothing of the request (its query may carry keys) goes out in the clear: the redirect is
// refused before it is followed, at whichever hop it comes.
TEST_F(ConnectionTest, RefusesARedirectFromHttpsToHttpAndFollowsTheOthers) {
  TestServer secure(Transport::tls);
  TestServer plain;
  const std::string toPlain = plain.url("/text?body=clear&key=1");
  const std::string viaSecure = secure.url("/redirect?to=" + escaped(toPlain));
  const struct {
    std::string url;
    const char* body;
  } cases[] = {
      {viaSecure, nullptr},
      {secure.url("/redirect?to=" + escaped("HTTP" + toPlain.substr(4))), nullptr},
      {secure.url("/redirect?to=" + escaped(viaSecure)), nullptr},
      {secure.url("/redirect?to=" + escaped("/redirect?to=" + escaped(toPlain))), nullptr},
      {server.url("/redirect?to=" + escaped(viaSecure)), nullptr},
      {secure.url("/redirect?to=/text%3Fbody%3Dsecure"), "secure"},
      {server.url("/redirect?to=" + escaped(secure.url("/text?body=upgraded"))), "upgraded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto recorder = std::make_shared<Recorder>();
    start(c.url, recorder);
    ASSERT_TRUE(loop.runUntilIdle());
    if (c.body) {
      EXPECT_EQ(recorder->sequence(), (std::vector<std::string>{"response 200", "data", "finish"}));
      EXPECT_EQ(recorder->body, c.body);
    } else {
      EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail"}));
      ASSERT_TRUE(recorder->error.has_value());
      EXPECT_EQ(recorder->error->code, ErrorCode::unsupportedScheme) << recorder->error->message;
      EXPECT_EQ(plain.lastTarget(), "") << "the http server received a request";
    }
  }
}

// Refused before curl follows it, as a request to such a host is: asking the resolver would
// send the name out onto the network.
TEST_F(ConnectionTest, RefusesARedirectToAHostUnderInvalid) {
  const struct {
    const char* location;
    const char* named;
  } cases[] = {
      {"http://content.mindlark.invalid/menu.php?key=secret", "http://content.mindlark.invalid/menu.php"},
      {"https://ads.mindlark.invalid:8443/config#secret", "https://ads.mindlark.invalid:8443/config"},
      {"//Report.Mindlark.Invalid./f0?key=secret", "http://Report.Mindlark.Invalid./f0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    base::LogCapture log;
    auto recorder = std::make_shared<Recorder>();
    start(server.url("/redirect?to=" + escaped(c.location)), recorder);
    ASSERT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail"}));
    ASSERT_TRUE(recorder->error.has_value());
    EXPECT_EQ(recorder->error->code, ErrorCode::cannotConnect) << recorder->error->message;
    EXPECT_EQ(recorder->error->message, std::string("The redirect to ") + c.named +
                                            " was refused: its host is under .invalid, which never resolves.");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Request to " + server.url("/redirect") + " failed: " + recorder->error->message});
  }
}

// The cap is the request's; without one it is that of configurations and other short
// answers. Known lengths of bodies sent as they are are refused before the body, others as
// the body passes the cap.
TEST_F(ConnectionTest, AReplyOverItsCapFailsWithALogLineNamingTheCap) {
  const std::string oneMegabyte = std::to_string(kMegabyte);
  const std::string justOver = std::to_string(kMegabyte + 1);
  const struct {
    std::string target;
    std::optional<std::size_t> cap;
    bool fails;
    const char* named;
  } cases[] = {
      {"/bytes?n=1000", 1000, false, ""},
      {"/bytes?n=1001", 1000, true, "1000 bytes"},
      {"/bytes?n=1000&chunked", 1000, false, ""},
      {"/bytes?n=1001&chunked", 1000, true, "1000 bytes"},
      {"/bytes?n=100000&chunked", 1000, true, "1000 bytes"},
      {"/bytes?n=2&chunked", 1, true, "1 byte"},
      {"/bytes?n=1", 0, true, "0 bytes"},
      {"/bytes?n=" + oneMegabyte + "&chunked", std::nullopt, false, ""},
      {"/bytes?n=" + justOver + "&chunked", std::nullopt, true, "1 MB"},
      {"/bytes?n=" + justOver, 2 * kMegabyte, false, ""},
      // Counted as they decode.
      {"/encoded?as=deflate&n=1000", 1000, false, ""},
      {"/encoded?as=gzip&n=1001", 1000, true, "1000 bytes"},
      {"/encoded?as=gzip&n=10000000", std::nullopt, true, "1 MB"},
      // Longer on the wire than decoded: the cap is the decoded body's.
      {"/encoded?as=gzip&n=10", 10, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    base::LogCapture log;
    auto recorder = std::make_shared<Recorder>();
    Request request;
    request.url = server.url(c.target);
    if (c.cap) request.maxReplyBytes = *c.cap;
    Connection::start(request, recorder);
    ASSERT_TRUE(loop.runUntilIdle());
    const std::size_t cap = c.cap.value_or(kMegabyte);
    if (c.fails) {
      EXPECT_EQ(recorder->events.back(), "fail");
      ASSERT_TRUE(recorder->error.has_value());
      EXPECT_EQ(recorder->error->code, ErrorCode::tooLarge);
      EXPECT_LE(recorder->body.size(), cap);
      // The query is left out of the log.
      const std::string path = c.target.substr(0, c.target.find('?'));
      EXPECT_EQ(log.lines(), std::vector<std::string>{"Reply from " + server.url(path) +
                                                      " refused: longer than its cap of " + c.named + "."});
    } else {
      EXPECT_EQ(recorder->events.back(), "finish");
      EXPECT_EQ(recorder->body, std::string(std::stoul(c.target.substr(c.target.find("n=") + 2)), 'x'));
      EXPECT_EQ(log.lines(), std::vector<std::string>{});
    }
  }
}

TEST_F(ConnectionTest, ALengthAnnouncedOverTheCapIsRefusedBeforeTheBody) {
  auto recorder = std::make_shared<Recorder>();
  Connection::start(Request{.url = server.url("/bytes?n=1001"), .maxReplyBytes = 1000}, recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->sequence(), std::vector<std::string>{"fail"});
  ASSERT_TRUE(recorder->error.has_value());
  EXPECT_EQ(recorder->error->code, ErrorCode::tooLarge);
}

// Curl never keeps the body of a redirect it follows, so its length is no reply's.
TEST_F(ConnectionTest, ARedirectWhoseOwnBodyIsOverTheCapIsFollowed) {
  Connection::start(
      Request{.url = server.url("/redirect?n=5000&to=" + escaped("/text?body=arrived")), .maxReplyBytes = 1000},
      recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->sequence(), (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_EQ(recorder->body, "arrived");
}

TEST_F(ConnectionTest, ACompressedReplyArrivesDecoded) {
  for (const char* target : {"/encoded?as=gzip&n=5000", "/encoded?as=deflate&n=5000"}) {
    SCOPED_TRACE(target);
    auto recorder = std::make_shared<Recorder>();
    start(server.url(target), recorder);
    ASSERT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(recorder->sequence(), (std::vector<std::string>{"response 200", "data", "finish"}));
    EXPECT_EQ(recorder->body, std::string(5000, 'x'));
  }
}

TEST_F(ConnectionTest, SendsItsNameAndVersionAndTheEncodingsItDecodes) {
  start(server.url("/header?name=User-Agent"), recorder);
  auto encodings = std::make_shared<Recorder>();
  start(server.url("/header?name=Accept-Encoding"), encodings);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->body, std::string("Mindlark/") + build_settings::kVersion);
  EXPECT_NE(encodings->body.find("gzip"), std::string::npos) << encodings->body;
  EXPECT_NE(encodings->body.find("deflate"), std::string::npos) << encodings->body;
}

struct IdleCase {
  const char* name;
  const char* target;
  double timeoutSeconds;
  // What arrives before the end.
  std::string body;
  bool timesOut;
  friend void PrintTo(const IdleCase& c, std::ostream* out) { *out << c.name; }
};

// The time-out counts from the last byte: a reply that trickles in for several times it
// arrives whole, even one slower than a byte a second, while a silent one, or one that stalls
// after its first bytes, fails once it has passed; long before the stall ends.
const IdleCase kIdleCases[] = {
    {"ATrickleArrivesWhole", "/trickle?n=30&ms=100", 1, std::string(30, 'x'), false},
    {"ATrickleSlowerThanAByteASecondArrivesWhole", "/trickle?n=3&ms=1500", 3, "xxx", false},
    {"ASilentReplyFails", "/wait?ms=10000", 1, "", true},
    {"AReplyThatStallsAfterItsFirstBytesFails", "/held?ms=5000", 1, "first,", true},
};

class ConnectionIdleTime : public ConnectionTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(ConnectionIdleTime, TheTimeOutIsAnIdleTime) {
  const IdleCase& c = GetParam();
  Connection::start(Request{.url = server.url(c.target), .timeoutSeconds = c.timeoutSeconds}, recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->body, c.body);
  if (c.timesOut) {
    EXPECT_EQ(recorder->events.back(), "fail");
    ASSERT_TRUE(recorder->error.has_value());
    EXPECT_EQ(recorder->error->code, ErrorCode::timedOut) << recorder->error->message;
    EXPECT_EQ(recorder->error->message, "Nothing came or went for 1 second.");
  } else {
    EXPECT_EQ(recorder->events.back(), "finish");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionIdleTime, ::testing::ValuesIn(kIdleCases), testsupport::CaseName());

// The proxy would see whatever curl sends for such a host; it sees nothing, while a host it
// may resolve is asked for through it.
TEST_F(ConnectionTest, AHostUnderInvalidFailsWithoutAnythingSent) {
  const testsupport::ThroughProxy proxy(server.url(""));
  for (const char* url : {"http://content.mindlark.invalid/stackwell/omnideck_v2", "https://ads.mindlark.invalid/",
                          "http://REPORT.Mindlark.Invalid./report?isu=1"}) {
    SCOPED_TRACE(url);
    auto recorder = std::make_shared<Recorder>();
    start(url, recorder);
    ASSERT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail"}));
    ASSERT_TRUE(recorder->error.has_value());
    EXPECT_EQ(recorder->error->code, ErrorCode::cannotConnect) << recorder->error->message;
    EXPECT_EQ(server.lastTarget(), "");
  }
  start("http://content.mindlark.example/stackwell", recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(server.lastTarget(), "http://content.mindlark.example/stackwell") << "the proxy is used";
}

// One line of the layer's own for each, with the address but never its query, which can
// carry keys.
TEST_F(ConnectionTest, EachFailureIsLoggedWithItsAddressWithoutTheQueryAndItsReason) {
  TestServer secure(Transport::tls);
  TestServer untrusted(Transport::untrustedTls);
  RefusingPort refusing;
  const struct {
    const char* name;
    Request request;
    std::string logged;
  } cases[] = {
      {"refused certificate", Request{.url = untrusted.url("/text?key=secret")}, untrusted.url("/text")},
      {"redirect loop", Request{.url = server.url("/loop?key=secret")}, server.url("/loop")},
      {"refused redirect",
       Request{.url = secure.url("/redirect?key=secret&to=" + escaped(server.url("/text?key=secret")))},
       secure.url("/redirect")},
      {"time-out", Request{.url = server.url("/wait?ms=10000&key=secret"), .timeoutSeconds = 1}, server.url("/wait")},
      {"refused connection", Request{.url = refusing.url("/text?key=secret")}, refusing.url("/text")},
      {"refused connection after a redirect",
       Request{.url = server.url("/redirect?key=secret&to=" + escaped(refusing.url("/text?key=secret")))},
       refusing.url("/text")},
      {"host under .invalid", Request{.url = "http://content.mindlark.invalid/menu.php?key=secret#secret"},
       "http://content.mindlark.invalid/menu.php"},
      {"no http address", Request{.url = "ftp://user:secret@127.0.0.1/file?key=secret"}, "ftp://127.0.0.1/file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::LogCapture log;
    auto recorder = std::make_shared<Recorder>();
    Connection::start(c.request, recorder);
    ASSERT_TRUE(loop.runUntilIdle());
    ASSERT_TRUE(recorder->error.has_value());
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    const std::string prefix = "Request to " + c.logged + " failed: ";
    EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix);
    EXPECT_NE(lines[0].find(recorder->error->message), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("secret"), std::string::npos) << lines[0];
  }

  base::LogCapture log;
  start("http://127.0.0.1/a b?key=secret", recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "Request failed: " + recorder->error->message) << "an address that is no URL is not logged";
}

TEST_F(ConnectionTest, AReplyWithAStatusOf400OrMoreIsLoggedAndStillFinishes) {
  const struct {
    int status;
    bool logged;
  } cases[] = {{200, false}, {399, false}, {400, true}, {404, true}, {503, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    base::LogCapture log;
    auto recorder = std::make_shared<Recorder>();
    start(server.url("/text?key=secret&status=" + std::to_string(c.status)), recorder);
    ASSERT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(recorder->sequence(),
              (std::vector<std::string>{"response " + std::to_string(c.status), "data", "finish"}));
    const std::vector<std::string> expected =
        c.logged ? std::vector<std::string>{"Reply from " + server.url("/text") + " has status " +
                                            std::to_string(c.status) + "."}
                 : std::vector<std::string>{};
    EXPECT_EQ(log.lines(), expected);
  }

  base::LogCapture log;
  start(server.url("/redirect?key=secret&to=" + escaped("/text?status=404&key=secret")), recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Reply from " + server.url("/text") + " has status 404."})
      << "the address that answered is named";
}

// The virtual clock stands still for a reply only until real time catches up with it.
TEST_F(ConnectionTest, AWaitOnTheVirtualClockEndsWhileTheReplyIsStillToCome) {
  start(server.url("/wait?ms=20000"), recorder);
  loop.runFor(0.3);
  // Compared without a tolerance: the virtual clock starts at 0 and must stop exactly at the time
  // asked for.
  EXPECT_EQ(loop.now(), 0.3);
  EXPECT_EQ(recorder->events, std::vector<std::string>{});
}

TEST_F(ConnectionTest, ATlsServerStaysTrustedWhenAnotherOneEnds) {
  auto earlier = std::make_unique<TestServer>(Transport::tls);
  TestServer later(Transport::tls);
  earlier.reset();
  start(later.url("/text?body=trusted"), recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->body, "trusted") << (recorder->error ? recorder->error->message : "");
}

// Over TLS too, where requests made during the first one's handshake wait for it, to learn
// whether the host multiplexes.
TEST_F(ConnectionTest, TwoRequestsInFlightEndInEitherOrder) {
  TestServer secure(Transport::tls);
  for (const TestServer* host : {&server, &secure}) {
    for (const bool settingsFirst : {true, false}) {
      SCOPED_TRACE(host->url(settingsFirst ? " settings first" : " quiz first"));
      auto recorder = std::make_shared<Recorder>();
      const Connection settings = start(host->url(settingsFirst ? "/text?body=settings" : "/wait?ms=300"), recorder);
      const Connection quiz = start(host->url(settingsFirst ? "/wait?ms=300" : "/text?body=quiz"), recorder);
      EXPECT_FALSE(settings == quiz);
      ASSERT_TRUE(loop.runUntilIdle());
      std::vector<Connection> ended;
      for (std::size_t i = 0; i < recorder->events.size(); ++i) {
        if (recorder->events[i] == "finish") ended.push_back(recorder->senders[i]);
      }
      ASSERT_EQ(ended.size(), 2u);
      EXPECT_TRUE(ended[0] == (settingsFirst ? settings : quiz));
      EXPECT_TRUE(ended[1] == (settingsFirst ? quiz : settings));
    }
  }
}

TEST_F(ConnectionTest, CancelBeforeTheResponseStopsEveryCallback) {
  Connection connection = start(server.url("/text"), recorder);
  connection.cancel();
  // A second cancel must do no harm.
  connection.cancel();
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_TRUE(recorder->events.empty());

  // The failure of a bad address is reported on a later turn, so there is still time to cancel it.
  const Connection refused = start("http://h/a b", recorder);
  // The handle is const, so a copy is cancelled; copies stand for the same connection.
  Connection(refused).cancel();
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_TRUE(recorder->events.empty());
}

// By the time the hook runs, chunks and the finish may already be queued behind the response. They
// must be dropped, not delivered late.
TEST_F(ConnectionTest, CancelInsideTheResponseDropsWhatIsAlreadyOnItsWay) {
  recorder->onResponse = [](const Connection& connection) { Connection(connection).cancel(); };
  start(server.url("/chunks"), recorder);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"response 200"}));
}

TEST_F(ConnectionTest, CancelWhileTheBodyArrivesStopsTheRest) {
  Connection connection = start(server.url("/held"), recorder);
  // The server writes "first," and then waits, so the connection is known to be in the middle of
  // its body here.
  ASSERT_TRUE(loop.runUntil([&] { return recorder->body == "first,"; }));
  connection.cancel();
  const std::size_t heard = recorder->events.size();
  // Only now does the server send the rest, after the cancel, so anything new that is heard would
  // be a leak past it.
  server.release();
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(recorder->events.size(), heard);
  EXPECT_EQ(recorder->body, "first,");
}

TEST_F(ConnectionTest, CancelAllStopsEveryPendingConnection) {
  auto other = std::make_shared<Recorder>();
  start(server.url("/held"), recorder);
  start(server.url("/wait?ms=10000"), other);
  Connection::cancelAll();
  // The limit of 5 is shorter than both the ten-second wait and the hold of the first route, so
  // going idle in time shows that the connections were ended and did not run out.
  ASSERT_TRUE(loop.runUntilIdle(5));
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_TRUE(other->events.empty());
}

TEST_F(ConnectionTest, ADestroyedDelegateIsNeverCalled) {
  // Shared with the delegate, so that the count can still be read after the delegate is gone.
  auto counter = std::make_shared<int>(0);
  struct Counting : ConnectionDelegate {
    explicit Counting(std::shared_ptr<int> calls) : calls(std::move(calls)) {}
    void connectionDidReceiveResponse(const Connection&, const Response&) override { ++*calls; }
    void connectionDidReceiveData(const Connection&, const base::Bytes&) override { ++*calls; }
    void connectionDidFinishLoading(const Connection&) override { ++*calls; }
    void connectionDidFail(const Connection&, const Error&) override { ++*calls; }
    std::shared_ptr<int> calls;
  };
  auto delegate = std::make_shared<Counting>(counter);
  Request request;
  request.url = server.url("/held");
  Connection::start(request, delegate);
  ASSERT_TRUE(loop.runUntil([&] { return *counter >= 1; }));
  const int heard = *counter;
  // Drops the test's only reference. A connection that owned its delegate would keep it alive, and
  // the calls after the release would raise the count.
  delegate.reset();
  server.release();
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(*counter, heard);
}

// With no delegate and no handle, the target that the server saw is the only sign that the request
// went out.
TEST_F(ConnectionTest, RunsWithoutADelegateAndWithoutAHandle) {
  Request request;
  request.url = server.url("/text?body=ping");
  Connection::start(request, {});
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(server.lastTarget(), "/text?body=ping");
}

TEST_F(ConnectionTest, AnEmptyHandleIsAValue) {
  Connection empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_TRUE(empty == Connection());
  // Cancelling an empty handle does nothing.
  empty.cancel();
  const Connection started = start(server.url("/text"), recorder);
  EXPECT_FALSE(started == empty);
  ASSERT_TRUE(loop.runUntilIdle());
}

}  // namespace
}  // namespace net
