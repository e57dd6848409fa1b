#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/net/connection.h"
#include "platform/net/fetch.h"
#include "platform/runloop/run_loop.h"
#include "tests/support/case_name.h"
#include "tests/support/compression.h"
#include "tests/support/raw_server.h"

namespace net {
namespace {

using namespace std::string_literals;

// How an exchange ended, as its caller saw it.
struct Outcome {
  // Zero when no response came.
  int status = 0;
  std::string body;
  std::optional<ErrorCode> error;
  bool operator==(const Outcome&) const = default;
  friend void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << "status " << outcome.status << ", body \"" << outcome.body << "\", "
         << (outcome.error ? "error " + std::to_string(static_cast<int>(*outcome.error)) : "no error");
  }
};

class Recorder : public ConnectionDelegate {
 public:
  void connectionDidReceiveResponse(const Connection&, const Response& response) override {
    outcome.status = response.status;
  }
  void connectionDidReceiveData(const Connection&, const base::Bytes& chunk) override {
    outcome.body.append(base::viewOf(chunk));
  }
  void connectionDidFail(const Connection&, const Error& error) override { outcome.error = error.code; }

  Outcome outcome;
};

// A zlib stream (HTTP's "deflate") or a gzip one of about that length that decodes to
// nothing: empty stored blocks, then an empty last block and the trailer of an empty body.
std::string emptyBlocks(testsupport::Compression compression, std::size_t length) {
  std::string blocks;
  while (blocks.size() < length) blocks += "\x00\x00\x00\xff\xff"s;
  blocks += "\x03\x00"s;
  if (compression == testsupport::Compression::deflate) return "\x78\x01" + blocks + "\x00\x00\x00\x01"s;
  return "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03"s + blocks + std::string(8, '\0');
}

const std::string kGzipOk = testsupport::compressed("ok", testsupport::Compression::gzip);
const std::string kCutInHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Len";
const std::string kNoStatusLine = "\x00\x01not a reply at all\r\n\r\n"s;
const std::string kRedirectToSecond = "HTTP/1.1 302 Found\r\nLocation: /second\r\nContent-Length: 0\r\n\r\n";
// Six times as long in chunks of one byte, far past the bound on the wire if the framing
// counted.
const std::string kManyBytes(30'000, 'x');

std::string inChunksOfOne(const std::string& body) {
  std::string chunks;
  for (const char byte : body) chunks += std::string("1\r\n") + byte + "\r\n";
  return chunks;
}

// Far longer on the wire than any compressed form of a 1000-byte body.
const std::size_t kPastTheBound = 200'000;

std::string redirectToSecondWithABodyOf(std::size_t length) {
  return "HTTP/1.1 302 Found\r\nLocation: /second\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" +
         std::string(length, 'x');
}

struct RawCase {
  const char* name;
  // The bytes that answer each path; the request asks for /reply.
  std::map<std::string, std::string> replies;
  std::size_t cap;
  Outcome expected;
  // The start of the one line the layer logs about a failure, after the server's origin;
  // none when empty. One over its cap logs the cap's line instead.
  std::string logged;
  // Between the reply's bytes, each written on its own; with none the reply is written at once.
  std::chrono::milliseconds pause{0};
  double timeoutSeconds = kDefaultTimeoutSeconds;
  friend void PrintTo(const RawCase& c, std::ostream* out) { *out << c.name; }
};

const RawCase kRawCases[] = {
    // Curl takes a line of blanks inside the headers for a header; only an empty line ends them.
    {"AWhitespaceLineInTheHeadersIsNoEndOfThem",
     {{"/reply", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kGzipOk.size()) +
                     "\r\n \r\nContent-Encoding: gzip\r\n\r\n" + kGzipOk}},
     2,
     {200, "ok", std::nullopt},
     ""},
    // Curl reads a header only with its name right before the colon: this reply has no length
    // and ends where its connection does.
    {"ALengthWithABlankBeforeItsColonIsNoLength",
     {{"/reply", "HTTP/1.1 200 OK\r\nContent-Length :100\r\n\r\nonly ten b"}},
     10,
     {200, "only ten b", std::nullopt},
     ""},
    {"AReplyCutInsideItsHeadersFails",
     {{"/reply", kCutInHeaders}},
     1000,
     {0, "", ErrorCode::transferFailed},
     "/reply failed: The reply ended before the end of its headers."},
    {"AFinalReplyCutInsideItsHeadersAfterAnInterimOneFails",
     {{"/reply", "HTTP/1.1 100 Continue\r\n\r\n" + kCutInHeaders}},
     1000,
     {0, "", ErrorCode::transferFailed},
     "/reply failed: The reply ended before the end of its headers."},
    {"ARedirectedReplyCutInsideItsHeadersFails",
     {{"/reply", kRedirectToSecond}, {"/second", kCutInHeaders}},
     1000,
     {0, "", ErrorCode::transferFailed},
     "/second failed: The reply ended before the end of its headers."},
    {"AReplyWithNoStatusLineIsABrokenExchange",
     {{"/reply", kNoStatusLine}},
     1000,
     {0, "", ErrorCode::transferFailed},
     "/reply failed: "},
    {"ARedirectedReplyWithNoStatusLineIsABrokenExchange",
     {{"/reply", kRedirectToSecond}, {"/second", kNoStatusLine}},
     1000,
     {0, "", ErrorCode::transferFailed},
     "/second failed: "},
    // Bounded on the wire too, or a server could stream for an hour what decodes to nothing.
    {"ADeflateStreamThatDecodesToNothingIsBoundedOnTheWire",
     {{"/reply", "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n\r\n" +
                     emptyBlocks(testsupport::Compression::deflate, kPastTheBound)}},
     1000,
     {0, "", ErrorCode::tooLarge},
     ""},
    {"AGzipStreamThatDecodesToNothingIsBoundedOnTheWire",
     {{"/reply", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" +
                     emptyBlocks(testsupport::Compression::gzip, kPastTheBound)}},
     1000,
     {0, "", ErrorCode::tooLarge},
     ""},
    // Read to its end by curl, on a connection it may reuse, but never kept.
    {"ARedirectsOwnBodyOverTheCapIsFollowed",
     {{"/reply", redirectToSecondWithABodyOf(5000)}, {"/second", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}},
     1000,
     {200, "ok", std::nullopt},
     ""},
    {"ARedirectsOwnBodyIsBoundedOnTheWire",
     {{"/reply", redirectToSecondWithABodyOf(kPastTheBound)}},
     1000,
     {0, "", ErrorCode::tooLarge},
     ""},
    {"TheFramingOfChunksIsNotCountedOnTheWire",
     {{"/reply", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + inChunksOfOne(kManyBytes) + "0\r\n\r\n"}},
     kManyBytes.size(),
     {200, kManyBytes, std::nullopt},
     ""},
    // Curl tells of header bytes only once their line is whole: bytes that keep coming within
    // a line, each long before the time-out, do not keep the request alive.
    {"AHeaderLineThatTricklesInForLongerThanTheTimeOutFails",
     {{"/reply", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}},
     1000,
     {0, "", ErrorCode::timedOut},
     "/reply failed: Nothing came or went for 1 second.",
     std::chrono::milliseconds(200),
     1},
    {"AShortStreamThatDecodesToNothingArrives",
     {{"/reply", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" +
                     emptyBlocks(testsupport::Compression::gzip, 5000)}},
     1000,
     {200, "", std::nullopt},
     ""},
};

// Replies written to the socket byte for byte, through a connection and a fetch alike.
class RawReply : public ::testing::TestWithParam<RawCase> {
 protected:
  void SetUp() override {
    server.setPause(GetParam().pause);
    server.setReplier([replies = GetParam().replies](const testsupport::RawServer::Request& request) {
      const auto found = replies.find(request.target);
      return found != replies.end() ? found->second : testsupport::RawServer::reply(404, "");
    });
  }

  Request request() const {
    return Request{
        .url = server.origin() + "/reply", .timeoutSeconds = GetParam().timeoutSeconds, .maxReplyBytes = GetParam().cap};
  }

  Outcome connect() {
    const auto recorder = std::make_shared<Recorder>();
    Connection::start(request(), recorder);
    EXPECT_TRUE(loop.runUntilIdle());
    return recorder->outcome;
  }

  Outcome fetchOnAThread() {
    FetchResult result;
    loop.startThread([&result, request = request()] { result = fetch(request); });
    EXPECT_TRUE(loop.runUntilIdle());
    return Outcome{result.status, std::string(base::viewOf(result.body)),
                   result.error ? std::optional(result.error->code) : std::nullopt};
  }

  void expectLogged(const std::vector<std::string>& lines) const {
    const RawCase& c = GetParam();
    std::string expected = c.logged.empty() ? "" : "Request to " + server.origin() + c.logged;
    if (c.expected.error == ErrorCode::tooLarge) {
      expected = "Reply from " + server.origin() + "/reply refused: longer than its cap of " +
                 std::to_string(c.cap) + " bytes.";
    }
    if (expected.empty()) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      return;
    }
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].substr(0, expected.size()), expected);
  }

  runloop::RunLoop loop{std::make_shared<runloop::VirtualClock>()};
  testsupport::RawServer server;
};

TEST_P(RawReply, EndsAsItsBytesSay) {
  {
    SCOPED_TRACE("connection");
    base::LogCapture log;
    EXPECT_EQ(connect(), GetParam().expected);
    expectLogged(log.lines());
  }
  {
    SCOPED_TRACE("fetch");
    base::LogCapture log;
    EXPECT_EQ(fetchOnAThread(), GetParam().expected);
    expectLogged(log.lines());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RawReply, ::testing::ValuesIn(kRawCases), testsupport::CaseName());

}  // namespace
}  // namespace net
