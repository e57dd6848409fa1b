#pragma once

#include <functional>

#include "platform/runloop/clock.h"

namespace ui {

// Work for every frame the window paints, for motion that no animation block describes (a
// scroll view's glide): while a ticker runs, the window's display pass calls it with the run
// loop's time before it lays anything out, and the window keeps painting frames. A ticker
// that is stopped costs nothing, so a still screen paints nothing. Main thread only.
class FrameTicker {
 public:
  using Callback = std::function<void(runloop::Seconds time)>;

  explicit FrameTicker(Callback callback) : callback_(std::move(callback)) {}
  ~FrameTicker() { stop(); }
  FrameTicker(const FrameTicker&) = delete;
  FrameTicker& operator=(const FrameTicker&) = delete;

  void start();
  // Safe inside its own callback.
  void stop();
  bool isRunning() const { return running_; }

  // Calls every running ticker, in the order they started; a ticker stopped or destroyed by
  // an earlier one's callback is not called.
  static void tickAll(runloop::Seconds time);
  static bool anyRunning();

 private:
  Callback callback_;
  bool running_ = false;
};

}  // namespace ui
