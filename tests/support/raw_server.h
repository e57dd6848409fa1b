#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/loopback_listener.h"

namespace testsupport {

// An HTTP server on 127.0.0.1 on a free port that answers each connection with bytes
// written exactly as the caller gives them (no library between them and the socket puts
// them in order) and then closes it, so that no reply ever leaves the client waiting on a
// time-out. Made the process's proxy (ThroughProxy), it takes every request the application
// sends, whatever address the request names, and no other machine is asked.
//
// Connections are served one at a time, each to its end, on a thread of the server's own.
class RawServer {
 public:
  struct Request {
    // The request line's method and target; through the proxy the target is the whole
    // address.
    std::string method;
    std::string target;
    // The header lines as sent, without the request line and the blank line after them.
    std::string headers;
    std::string body;
  };
  // The bytes that answer the request: a whole HTTP reply, or any bytes at all.
  using Replier = std::function<std::string(const Request&)>;

  RawServer();
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  // "http://127.0.0.1:PORT"
  std::string origin() const { return listener_.origin(); }

  // Until the next call; at first every request is answered 404.
  void setReplier(Replier replier);
  // Until the next call, each byte of a reply is written on its own, this long after the one
  // before; at first, and with zero, a reply is written at once.
  void setPause(std::chrono::milliseconds betweenBytes);
  // The requests received since the last call, in order.
  std::vector<Request> takeRequests();

  // A well-formed reply: the status, a content length, the connection's close, the body.
  static std::string reply(int status, std::string_view body);

 private:
  void serve();
  void answer(int connection);
  void write(int connection, std::string_view bytes, std::chrono::milliseconds pause) const;

  LoopbackListener listener_;
  std::mutex mutex_;
  Replier replier_;
  std::chrono::milliseconds pause_{0};
  std::vector<Request> received_;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace testsupport
