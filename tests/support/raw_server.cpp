#include "tests/support/raw_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/base/text.h"

namespace testsupport {

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";
// Far above any request the application sends; a longer one is answered as it stands.
constexpr std::size_t kLongestRequest = 16 * 1024 * 1024;
// Only a client that stopped halfway through its request waits this long.
constexpr int kReadLimitMs = 10'000;

// Appends what the peer sends next; false at its end, on an error or after the limit.
bool readMore(int connection, std::string& into) {
  pollfd ready{.fd = connection, .events = POLLIN, .revents = 0};
  if (::poll(&ready, 1, kReadLimitMs) <= 0) return false;
  char buffer[16 * 1024];
  const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
  if (count <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(count));
  return true;
}

std::size_t contentLength(std::string_view headers) {
  for (std::size_t start = 0; start < headers.size();) {
    std::size_t end = headers.find("\r\n", start);
    if (end == std::string_view::npos) end = headers.size();
    const std::string_view line = headers.substr(start, end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && base::equalsIgnoringCase(base::trim(line.substr(0, colon)), "Content-Length")) {
      const std::string_view value = base::trim(line.substr(colon + 1));
      std::size_t length = 0;
      std::from_chars(value.data(), value.data() + value.size(), length);
      return length;
    }
    start = end + 2;
  }
  return 0;
}

// Everything the client sends is read before the reply goes out, so that closing the
// connection sends an orderly end rather than a reset, which could drop the reply's last
// bytes on their way.
RawServer::Request readRequest(int connection) {
  std::string received;
  std::size_t headEnd = std::string::npos;
  while ((headEnd = received.find(kHeadEnd)) == std::string::npos && received.size() < kLongestRequest) {
    if (!readMore(connection, received)) break;
  }
  RawServer::Request request;
  if (headEnd == std::string::npos) return request;
  const std::string_view head = std::string_view(received).substr(0, headEnd);
  const std::size_t lineEnd = std::min(head.find("\r\n"), head.size());
  const std::string_view line = head.substr(0, lineEnd);
  const std::size_t firstSpace = line.find(' ');
  const std::size_t lastSpace = line.rfind(' ');
  if (firstSpace != std::string_view::npos && lastSpace > firstSpace) {
    request.method = line.substr(0, firstSpace);
    request.target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  }
  request.headers = head.substr(std::min(lineEnd + 2, head.size()));
  const std::size_t length = std::min(contentLength(request.headers), kLongestRequest);
  request.body = received.substr(headEnd + kHeadEnd.size());
  while (request.body.size() < length && readMore(connection, request.body)) {
  }
  return request;
}

// False once the peer has gone.
bool writeAll(int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    // A client that gave up (a reply over its cap) closes first: no signal for that.
    const ssize_t count = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace

RawServer::RawServer()
    : replier_([](const Request&) { return reply(404, "Not Found"); }), thread_([this] { serve(); }) {}

RawServer::~RawServer() {
  stopping_ = true;
  listener_.stop();
  thread_.join();
}

void RawServer::setReplier(Replier replier) {
  std::lock_guard lock(mutex_);
  replier_ = std::move(replier);
}

void RawServer::setPause(std::chrono::milliseconds betweenBytes) {
  std::lock_guard lock(mutex_);
  pause_ = betweenBytes;
}

std::vector<RawServer::Request> RawServer::takeRequests() {
  std::lock_guard lock(mutex_);
  return std::exchange(received_, {});
}

std::string RawServer::reply(int status, std::string_view body) {
  return "HTTP/1.1 " + std::to_string(status) + " Reply\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(body);
}

void RawServer::serve() {
  for (int connection; (connection = listener_.accept()) >= 0;) {
    answer(connection);
    ::close(connection);
  }
}

void RawServer::answer(int connection) {
  Request request = readRequest(connection);
  std::string bytes;
  std::chrono::milliseconds pause{0};
  {
    std::lock_guard lock(mutex_);
    bytes = replier_(request);
    pause = pause_;
    received_.push_back(std::move(request));
  }
  write(connection, bytes, pause);
  ::shutdown(connection, SHUT_WR);
}

void RawServer::write(int connection, std::string_view bytes, std::chrono::milliseconds pause) const {
  if (pause.count() == 0) {
    writeAll(connection, bytes);
    return;
  }
  for (std::size_t sent = 0; sent < bytes.size() && !stopping_; ++sent) {
    if (sent > 0) std::this_thread::sleep_for(pause);
    if (!writeAll(connection, bytes.substr(sent, 1))) return;
  }
}

}  // namespace testsupport
