#pragma once

#include <atomic>
#include <chrono>

namespace runloop {

// Seconds on a monotonic time line; only differences mean anything.
using Seconds = double;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Seconds now() const = 0;
  virtual bool isVirtual() const = 0;
};

class RealClock final : public Clock {
 public:
  Seconds now() const override;
  bool isVirtual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Time that moves only when the run loop advances it (tests, the headless driver).
class VirtualClock final : public Clock {
 public:
  Seconds now() const override { return now_.load(); }
  bool isVirtual() const override { return true; }
  // Never moves backwards.
  void advanceTo(Seconds time);

 private:
  std::atomic<Seconds> now_{0};
};

}  // namespace runloop
