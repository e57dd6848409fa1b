#pragma once

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_listener.h"

namespace testsupport {

// A server on the loopback interface that takes requests and never answers: every
// connection stays open until drop() closes it, so that its request fails when the test
// chooses.
class SilentServer {
 public:
  SilentServer() : thread_([this] { acceptConnections(); }) {}

  ~SilentServer() {
    listener_.stop();
    thread_.join();
    drop();
  }

  std::string url(const std::string& path) const { return listener_.origin() + path; }
  int connections() const { return taken_; }

  void drop() {
    std::lock_guard lock(mutex_);
    for (const int connection : open_) ::close(connection);
    open_.clear();
  }

 private:
  void acceptConnections() {
    for (int connection; (connection = listener_.accept()) >= 0;) {
      std::lock_guard lock(mutex_);
      open_.push_back(connection);
      ++taken_;
    }
  }

  LoopbackListener listener_;
  std::mutex mutex_;
  std::vector<int> open_;
  std::atomic<int> taken_ = 0;
  std::thread thread_;
};

}  // namespace testsupport
