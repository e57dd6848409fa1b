#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/net/fetch.h"
#include "platform/runloop/run_loop.h"
#include "tests/net/test_server.h"
#include "tests/support/through_proxy.h"

namespace net {
namespace {

using testing::RefusingPort;
using testing::TestServer;

class FetchTest : public ::testing::Test {
 protected:
  // Fetches on a background thread, as the icon and report threads do.
  FetchResult fetchOnAThread(Request request) {
    FetchResult result;
    // The thread writes to the local above through a reference, so this function must not return
    // before the loop is idle.
    loop.startThread([&result, request = std::move(request)] { result = fetch(request); });
    EXPECT_TRUE(loop.runUntilIdle());
    return result;
  }
  FetchResult fetchOnAThread(const std::string& url) {
    Request request;
    request.url = url;
    return fetchOnAThread(std::move(request));
  }

  // Destroyed in reverse order: the server stops first and lets its waiting replies go, then the
  // loop ends.
  runloop::RunLoop loop{std::make_shared<runloop::RealClock>()};
  TestServer server;
};

TEST_F(FetchTest, GivesStatusAndBodyForEveryStatus) {
  // In the redirect, %3F and %3D keep the inner query out of the outer one: the server decodes the
  // target to /text?body=moved, and the caller sees that page's 200, not the 302.
  const struct {
    const char* target;
    int status;
    const char* body;
  } cases[] = {
      {"/text?body=icon", 200, "icon"},
      {"/text?status=404&body=missing", 404, "missing"},
      {"/empty", 200, ""},
      {"/redirect?to=/text%3Fbody%3Dmoved", 200, "moved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const FetchResult result = fetchOnAThread(server.url(c.target));
    EXPECT_FALSE(result.error.has_value()) << result.error->message;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(base::viewOf(result.body), c.body);
  }
}

TEST_F(FetchTest, GivesAnErrorWhenTheExchangeBreaks) {
  RefusingPort refusing;
  // The server would hold the reply for 10 s, so the time-out of 1 s comes first.
  Request slow;
  slow.url = server.url("/wait?ms=10000");
  slow.timeoutSeconds = 1;
  // Chunked, so no length is announced: the cap of 1000 can only be noticed as the 2000 bytes
  // arrive.
  Request large;
  large.url = server.url("/bytes?n=2000&chunked");
  large.maxReplyBytes = 1000;
  const struct {
    Request request;
    ErrorCode code;
  } cases[] = {
      {Request{.url = refusing.url("/f0")}, ErrorCode::cannotConnect},
      {Request{.url = "http://h/f0?isu=a b"}, ErrorCode::badAddress},
      {Request{.url = server.url("/redirect?to=file%3A%2F%2F%2Fetc%2Fpasswd")}, ErrorCode::unsupportedScheme},
      {slow, ErrorCode::timedOut},
      {large, ErrorCode::tooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.url);
    const FetchResult result = fetchOnAThread(c.request);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, c.code) << result.error->message;
  }
}

TEST_F(FetchTest, AHostUnderInvalidFailsWithoutAnythingSent) {
  const testsupport::ThroughProxy proxy(server.url(""));
  const FetchResult result = fetchOnAThread("http://report.mindlark.invalid/f0?isu=1");
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->code, ErrorCode::cannotConnect) << result.error->message;
  // Empty is the value before any request, so none reached the server, whose address was also
  // given as the proxy.
  EXPECT_EQ(server.lastTarget(), "");
}

TEST_F(FetchTest, EachFailureAndErrorStatusIsLoggedWithItsAddressWithoutTheQuery) {
  RefusingPort refusing;
  const struct {
    std::string url;
    std::string line;
  } cases[] = {
      {refusing.url("/icon.png?key=secret"), "Request to " + refusing.url("/icon.png") + " failed: "},
      {"http://report.mindlark.invalid/f0?key=secret", "Request to http://report.mindlark.invalid/f0 failed: "},
      {server.url("/text?status=404&key=secret"), "Reply from " + server.url("/text") + " has status 404."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    base::LogCapture log;
    fetchOnAThread(c.url);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].substr(0, c.line.size()), c.line);
    EXPECT_EQ(lines[0].find("secret"), std::string::npos) << lines[0];
  }
}

TEST_F(FetchTest, ThreadsFetchAtTheSameTime) {
  std::vector<FetchResult> results(4);
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Each thread writes only its own element and the vector keeps its size, so no lock is needed;
    // i is copied because the for loop goes on changing it.
    loop.startThread([this, i, &results] {
      results[i] = fetch(Request{.url = server.url("/text?body=" + std::to_string(i))});
    });
  }
  ASSERT_TRUE(loop.runUntilIdle());
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].status, 200);
    EXPECT_EQ(base::viewOf(results[i].body), std::to_string(i));
  }
}

// The thread waits for a reply that may never come: meanwhile virtual time goes on with
// real time, and the end of the run ends the fetch at once.
TEST(FetchWhileTheRunEnds, AWaitOnTheVirtualClockEndsWhileTheReplyIsStillToCome) {
  // Declared before the loop and so destroyed after it: the reply is still held back when the loop
  // ends.
  TestServer server;
  std::atomic<bool> fetched{false};
  runloop::RunLoop loop(std::make_shared<runloop::VirtualClock>());
  loop.startThread([&] {
    fetch(Request{.url = server.url("/wait?ms=20000")});
    fetched = true;
  });
  loop.runFor(0.3);
  EXPECT_EQ(loop.now(), 0.3);
  EXPECT_FALSE(fetched);
}

TEST(FetchWhileTheRunEnds, AFetchInFlightOrStartedLaterEndsCancelled) {
  TestServer server;
  FetchResult inFlight;
  FetchResult late;
  {
    runloop::RunLoop loop(std::make_shared<runloop::VirtualClock>());
    loop.startThread([&] { inFlight = fetch(Request{.url = server.url("/wait?ms=60000")}); });
    // The server notes the target before it handles the request, so from here on the request is
    // known to have arrived.
    ASSERT_TRUE(loop.runUntil([&] { return server.lastTarget() == "/wait?ms=60000"; }));
    loop.stop();
    loop.startThread([&] { late = fetch(Request{.url = server.url("/text?body=late")}); });
  }
  for (const FetchResult* result : {&inFlight, &late}) {
    ASSERT_TRUE(result->error.has_value());
    EXPECT_EQ(result->error->code, ErrorCode::cancelled) << result->error->message;
  }
  EXPECT_EQ(server.lastTarget(), "/wait?ms=60000") << "the late fetch sent nothing";
}

}  // namespace
}  // namespace net
