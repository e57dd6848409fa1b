#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/runloop/run_loop.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "tests/support/screen.h"

namespace testsupport {

// A screen to drive as a person would: a run loop on a virtual clock (time moves only when
// the test lets it), the window (status bar hidden, as the application keeps it), touches
// in window points and rendering for pixel probes.
class UiHarness {
 public:
  UiHarness();
  ~UiHarness();
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  runloop::RunLoop& loop() { return loop_; }
  runloop::Seconds now() const { return loop_.now(); }
  ui::Window& window() { return *window_; }

  template <typename V>
  std::shared_ptr<V> add(std::shared_ptr<V> view) {
    window_->addSubview(view);
    return view;
  }

  // Lets that much app time pass, running everything that falls due.
  void wait(runloop::Seconds seconds) { loop_.runFor(seconds); }
  // One turn of the loop: posted work, then timers due now.
  void turn() { loop_.runReady(); }
  // Until no work, thread or animation is pending; false when it never settles. The real-time
  // limit only tells a hang: the sanitizer build's longest settles take several seconds on a
  // loaded machine.
  bool settle() { return loop_.runUntilIdle(); }

  // The display pass, then the screen as it shows at this moment.
  Screen render(float scale = 1);

  // A finger comes down on what the screen shows: the display pass has laid it out.
  void press(base::Point point) {
    window_->displayPass();
    window_->touchDown(point);
  }
  void move(base::Point point) { window_->touchMoved(point); }
  void release(base::Point point) { window_->touchUp(point); }
  void tap(base::Point point);
  // At the centre of the view's frame, in window points.
  void tap(const ui::View& view);
  // Press, moves in even steps, release. With stepSeconds of app time before each move, the
  // finger moves at a speed and lets go at it (a flick); without, no time passes.
  void drag(base::Point from, base::Point to, int steps = 8, runloop::Seconds stepSeconds = 0);

  // Where a view lies on the screen, in window points (model values).
  static base::Rect frameInWindow(const ui::View& view);

 private:
  std::shared_ptr<runloop::VirtualClock> clock_ = std::make_shared<runloop::VirtualClock>();
  runloop::RunLoop loop_{clock_};
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>();
};

class UiTest : public testing::Test, public UiHarness {};

}  // namespace testsupport
