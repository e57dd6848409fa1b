#pragma once

#include <optional>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/runloop/clock.h"

namespace graphics {
class Canvas;
}

namespace ui {

// The thin dark bar along a scroll view's right edge that shows which part of the content is
// in sight, sized by the fraction in sight. It shows at full strength while the content moves
// and, once it has stopped, holds a moment and fades out; it never shows for content that fits.
class ScrollIndicator {
 public:
  static constexpr float kThickness = 3;
  // From the right edge, and from the top and bottom ends of the bar's way.
  static constexpr float kInset = 2;
  // The shortest the bar gets, however long the content or far it is pulled beyond an end.
  static constexpr float kMinimumLength = 8;
  static constexpr runloop::Seconds kHoldDuration = 0.25;
  static constexpr runloop::Seconds kFadeDuration = 0.25;
  static constexpr base::Color kColor{0, 0, 0, 0.5f};

  // At full strength until the content stops.
  void show();
  // The content stopped at time.
  void contentStopped(runloop::Seconds time);
  void hide();

  float alphaAt(runloop::Seconds time) const;
  bool isFadingAt(runloop::Seconds time) const;
  // When the hold or the fade ends; nothing while the content moves or once the bar is gone.
  std::optional<runloop::Seconds> nextChangeAfter(runloop::Seconds time) const;

  // The bar in bounds coordinates (the content's), or an empty rect for content that fits.
  static base::Rect bar(base::Rect bounds, base::Size contentSize);
  void draw(graphics::Canvas& canvas, base::Rect bounds, base::Size contentSize, runloop::Seconds time) const;

 private:
  bool shown_ = false;
  // While shown: when the content stopped; nothing while it still moves.
  std::optional<runloop::Seconds> stoppedAt_;
};

}  // namespace ui
