#pragma once

#include <signal.h>

#include <mutex>
#include <thread>

#include "platform/runloop/run_loop.h"

namespace host {

// While it lives, SIGINT and SIGTERM no longer end the process on the spot: the first of
// them stops the run loop it is given, and the host then ends the run as it does when the
// window closes or the script ends, saved state included. Made before any other thread of
// the process, so that every thread inherits the blocked signals and only this one takes
// them.
class SignalStop {
 public:
  // While it lives, a signal stops the loop; one that came before it stops the loop at once.
  class Target {
   public:
    Target(SignalStop& signals, runloop::RunLoop& loop);
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

   private:
    SignalStop& signals_;
  };

  SignalStop();
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  // The signal that stopped the run, or 0.
  int received() const;

 private:
  void watch();
  void setLoop(runloop::RunLoop* loop);

  sigset_t signals_{};
  sigset_t previousMask_{};
  mutable std::mutex mutex_;
  runloop::RunLoop* loop_ = nullptr;
  int received_ = 0;
  bool closing_ = false;
  std::thread watcher_;
};

}  // namespace host
