#pragma once

#include <string>

namespace testsupport {

// A TCP socket listening on 127.0.0.1, on a port the system picks, for the tests' servers
// that write what no HTTP library would.
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // "http://127.0.0.1:PORT"
  std::string origin() const;
  // The next connection, or -1 once stop() has been called.
  int accept();
  // Wakes an accept() that is waiting, which then returns -1, as every later one does.
  void stop();

 private:
  int listener_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
