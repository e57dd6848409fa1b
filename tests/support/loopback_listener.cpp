/*
 * Opens a loopback TCP socket at construction and hands out its connections one at a time, until a
 * shutdown from another thread ends the waiting.
 */
#include "tests/support/loopback_listener.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace {

// Far more connections than any test opens at once.
constexpr int kBacklog = 64;

}  // namespace

LoopbackListener::LoopbackListener() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so bind picks a free one and getsockname writes it back here.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, kBacklog) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // A throwing constructor never runs the destructor, so the descriptor is closed here.
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("no loopback listener");
  }
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() { ::close(listener_); }

std::string LoopbackListener::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The caller owns the returned descriptor and must close it.
int LoopbackListener::accept() {
  for (;;) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) return connection;
    // A signal, or a client that gave up before its connection was taken.
    if (errno != EINTR && errno != ECONNABORTED) return -1;
  }
}

// Shutting down makes accept4 fail with EINVAL, which ends the loop in accept(); the descriptor
// stays open, so its number cannot be reused under a waiting thread.
void LoopbackListener::stop() { ::shutdown(listener_, SHUT_RDWR); }

}  // namespace testsupport
