#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace testsupport {

// Aborts the process with the message once nothing has kicked it for the time limit, so that
// a test which deadlocks fails soon and says why, instead of holding the run until its own
// time-out. A test that is only slow (a loaded machine, a sanitizer) keeps kicking it as it
// makes progress. Any thread may kick.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, std::string message)
      : limit_(limit), message_(std::move(message)), thread_([this](std::stop_token stop) { watch(stop); }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void kick() { lastKick_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }

 private:
  using Clock = std::chrono::steady_clock;

  void watch(std::stop_token stop) const {
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    for (;;) {
      const Clock::time_point deadline =
          Clock::time_point(Clock::duration(lastKick_.load(std::memory_order_relaxed))) + limit_;
      if (Clock::now() >= deadline) {
        std::fprintf(stderr, "Nothing moved for %lld s: %s\n", static_cast<long long>(limit_.count()),
                     message_.c_str());
        std::fflush(stderr);
        std::abort();
      }
      if (stopped.wait_until(lock, stop, deadline, [&stop] { return stop.stop_requested(); })) return;
    }
  }

  const std::chrono::seconds limit_;
  const std::string message_;
  std::atomic<Clock::rep> lastKick_{Clock::now().time_since_epoch().count()};
  // Last: it starts once everything it reads is there, and stops before any of it goes.
  std::jthread thread_;
};

}  // namespace testsupport
