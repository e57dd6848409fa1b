#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fuzzsupport {

// An HTTP server on 127.0.0.1 on a free port that answers each connection with bytes
// written exactly as the harness gives them (no library between them and the socket puts
// them in order) and then closes it, so that no reply ever leaves the client waiting on a
// time-out. Made the process's proxy (proxyEverything), it takes every request the
// application sends, whatever address the request names, and no other machine is asked.
//
// Connections are served one at a time, each to its end, on a thread of the server's own.
// Sets libcurl's proxy variables to the origin for the whole process: every request then
// goes there, whatever host it names, and no name is ever looked up. Call before any request
// starts: other threads read them.
void proxyEverythingTo(const std::string& origin);

class LoopbackServer {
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

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // "http://127.0.0.1:PORT"
  std::string origin() const;
  // Sets libcurl's proxy variables to this server for the whole process. Call before any
  // request starts: other threads read them.
  void proxyEverything() const { proxyEverythingTo(origin()); }

  // Until the next call; at first every request is answered 404.
  void setReplier(Replier replier);
  // The requests received since the last call, in order.
  std::vector<Request> takeRequests();

  // A well-formed reply: the status, a content length, the connection's close, the body.
  static std::string reply(int status, std::string_view body);

 private:
  void serve();
  void answer(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  Replier replier_;
  std::vector<Request> received_;
  std::thread thread_;
};

}  // namespace fuzzsupport
