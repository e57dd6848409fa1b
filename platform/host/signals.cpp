/*
 * Blocks SIGINT and SIGTERM and takes them with sigwait on a thread of its own, so that the
 * response is ordinary code that may lock and log. The first signal is remembered under the mutex,
 * and setLoop acts on it if the loop comes later.
 */
#include "platform/host/signals.h"

#include <pthread.h>

#include <string>

#include "platform/base/log.h"

namespace host {

SignalStop::Target::Target(SignalStop& signals, runloop::RunLoop& loop) : signals_(signals) {
  signals_.setLoop(&loop);
}

SignalStop::Target::~Target() { signals_.setLoop(nullptr); }

SignalStop::SignalStop() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  // Must come before the watcher starts: a new thread inherits the mask, and sigwait needs its
  // signals blocked.
  pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
  watcher_ = std::thread([this] { watch(); });
}

SignalStop::~SignalStop() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  // Sent to the watcher itself, which takes it like any other and sees that it is closing.
  pthread_kill(watcher_.native_handle(), SIGTERM);
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

int SignalStop::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void SignalStop::setLoop(runloop::RunLoop* loop) {
  // watch calls stop under the same lock, so once a Target has cleared the loop no stop can still
  // be running on it.
  std::lock_guard lock(mutex_);
  loop_ = loop;
  if (loop_ && received_ != 0) loop_->stop();
}

void SignalStop::watch() {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals_, &signal) != 0) continue;
    std::lock_guard lock(mutex_);
    if (closing_) return;
    if (received_ != 0) continue;
    received_ = signal;
    base::log(std::string(signal == SIGINT ? "SIGINT" : "SIGTERM") + " received: ending the run.");
    if (loop_) loop_->stop();
  }
}

}  // namespace host
