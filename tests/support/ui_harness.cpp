/*
 * Builds the harness's compound gestures out of press, move and release, and its screenshots out
 * of the window's render. Tapping a view goes through frameInWindow to find the centre, then
 * through the tap on a point.
 */
#include "tests/support/ui_harness.h"

namespace testsupport {

UiHarness::UiHarness() { window_->setStatusBarHidden(true); }

UiHarness::~UiHarness() {
  // Views first, while the loop that their timers and did-stops belong to still exists.
  window_.reset();
}

Screen UiHarness::render(float scale) { return Screen(window_->render(scale), scale); }

void UiHarness::tap(base::Point point) {
  press(point);
  release(point);
}

void UiHarness::tap(const ui::View& view) {
  const base::Rect frame = frameInWindow(view);
  tap({frame.x() + frame.width() / 2, frame.y() + frame.height() / 2});
}

// Progress runs from 1/steps to 1, so the last move already lies on the end point and the release
// adds no jump. From x 0 to 80 in 8 steps, the moves land on 10, 20 and so on up to 80.
void UiHarness::drag(base::Point from, base::Point to, int steps, runloop::Seconds stepSeconds) {
  press(from);
  for (int step = 1; step <= steps; ++step) {
    if (stepSeconds > 0) {
      wait(stepSeconds);
    }
    const float progress = static_cast<float>(step) / static_cast<float>(steps);
    move({from.x + (to.x - from.x) * progress, from.y + (to.y - from.y) * progress});
  }
  release(to);
}

base::Rect UiHarness::frameInWindow(const ui::View& view) {
  return view.convertRectTo(view.bounds(), nullptr);
}

}  // namespace testsupport
