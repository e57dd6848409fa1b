#pragma once

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A content server on 127.0.0.1 on a free port for the application's tests: replies are
// set per path at any time and sent as set (compressed only when set so), every request is
// recorded, and a path can be held until the test lets it go (to finish two downloads in a
// chosen order, say). Paths without a reply answer 404.
class ContentServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/xml";
    // Sends the first half of the body, then drops the connection.
    bool cutOffHalfway = false;
    // The Content-Encoding of a body that is already encoded so ("gzip", say), sent
    // whatever the request accepts.
    std::string contentEncoding{};
    // The pace of a slow link; 0 sends the body at once.
    std::size_t bytesPerSecond = 0;
  };
  struct Received {
    std::string path;
    std::string query;   // without the "?"
    std::map<std::string, std::string> parameters;
    std::string method;
    std::string body;
    std::multimap<std::string, std::string> headers;

    // The first header of that name, found without regard to case; empty when none.
    std::string header(const std::string& name) const;
  };

  ContentServer();
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // "http://127.0.0.1:PORT"
  std::string origin() const;
  std::string url(const std::string& path) const { return origin() + path; }

  void serve(const std::string& path, Reply reply);
  void serve(const std::string& path, std::string body, int status = 200) {
    serve(path, Reply{status, std::move(body)});
  }
  // Replies to the path wait until release(path).
  void hold(const std::string& path);
  void release(const std::string& path);

  std::vector<Received> received() const;
  std::vector<Received> receivedFor(const std::string& path) const;
  void clearReceived();

 private:
  void handle(const httplib::Request& request, httplib::Response& response);
  void sendBody(const Reply& reply, httplib::Response& response);

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, bool> held_;
  std::vector<Received> received_;
  bool stopping_ = false;
};

}  // namespace testsupport
