/*
 * Draws a ring of fading spokes from the clock, keeping no rotation state, so a late or dropped
 * frame never makes the turn drift. Starting sets the running flag, shows the view and schedules a
 * timer that marks the view for redrawing; stopping undoes this. The timer exists exactly while
 * the flag is set, and stopAnimating relies on that when it uses the timer unchecked.
 */
#include "platform/ui/activity_indicator.h"

#include <cairo.h>

#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/runloop/run_loop.h"

namespace ui {
namespace {

constexpr runloop::Seconds kTurnSeconds = 1;
constexpr float kLargeSide = 37;
constexpr float kSmallSide = 20;
constexpr float kFaintestSpokeAlpha = 0.15f;

base::Size sizeFor(ActivityIndicatorStyle style) {
  const float side = style == ActivityIndicatorStyle::whiteLarge ? kLargeSide : kSmallSide;
  return {side, side};
}

}  // namespace

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : ActivityIndicator(base::Rect{{0, 0}, sizeFor(style)}, style) {}

ActivityIndicator::ActivityIndicator(base::Rect frame, ActivityIndicatorStyle style) : View(frame), style_(style) {
  setUserInteractionEnabled(false);
  // A new spinner is stopped and hidesWhenStopped_ is on, so it has to begin hidden.
  setHidden(true);
}

ActivityIndicator::~ActivityIndicator() {
  if (frameTimer_) {
    frameTimer_->invalidate();
  }
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
  style_ = style;
  setNeedsRender();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // While spinning, the choice is only stored and takes effect at the stop.
  if (!animating_) {
    setHidden(hides);
  }
}

void ActivityIndicator::startAnimating() {
  if (animating_) {
    return;
  }
  animating_ = true;
  setHidden(false);
  // One frame per spoke step; holds no activity, so that a settled screen may keep spinning.
  std::weak_ptr<View> weakSelf = weak_from_this();
  // With 12 spokes a tick comes every 1/12 s, about 83 ms. The callback holds the view weakly, so
  // a running spinner can still be destroyed.
  frameTimer_ = runloop::RunLoop::main().scheduleTimer(kTurnSeconds / kSpokeCount, runloop::Repeat::repeating,
                                                       [weakSelf](runloop::Timer&) {
                                                         if (std::shared_ptr<View> self = weakSelf.lock()) {
                                                           self->setNeedsRender();
                                                         }
                                                       });
}

void ActivityIndicator::stopAnimating() {
  if (!animating_) {
    return;
  }
  animating_ = false;
  frameTimer_->invalidate();
  frameTimer_.reset();
  if (hidesWhenStopped_) {
    setHidden(true);
  }
  // Needed when the view stays visible: the next draw leaves the spokes out.
  setNeedsRender();
}

int ActivityIndicator::leadingSpoke(runloop::Seconds time) {
  // At 2.3 s the fraction is 0.3, and 0.3 * 12 = 3.6 gives spoke 3. A negative time wraps: -0.25
  // becomes 0.75, spoke 9. The last remainder catches a tiny negative fraction that rounds up to a
  // full turn, which would otherwise give 12.
  const double turns = std::fmod(time / kTurnSeconds, 1.0);
  return static_cast<int>(std::floor((turns < 0 ? turns + 1 : turns) * kSpokeCount)) % kSpokeCount;
}

void ActivityIndicator::drawContent(graphics::Canvas& canvas) {
  if (!animating_) {
    return;
  }
  const float side = sizeFor(style_).width;
  const float outer = side / 2;
  const float inner = outer * 0.45f;
  const float width = side / 10;
  const base::Point centre{bounds().x() + bounds().width() / 2, bounds().y() + bounds().height() / 2};
  const base::Color color = style_ == ActivityIndicatorStyle::gray ? base::Color::gray(0.42f) : base::Color::white();
  const int leading = leadingSpoke(currentTime());

  canvas.save();
  cairo_set_line_cap(canvas.context(), CAIRO_LINE_CAP_ROUND);
  for (int spoke = 0; spoke < kSpokeCount; ++spoke) {
    // Spoke 0 points up; they follow clockwise, fading behind the leading one.
    const double angle = 2 * M_PI * spoke / kSpokeCount;
    const float dx = static_cast<float>(std::sin(angle));
    const float dy = static_cast<float>(-std::cos(angle));
    // With spoke 2 leading, spoke 11 is (2 - 11 + 12) % 12 = 3 steps behind, so its alpha is 1 -
    // 0.85 * 3 / 11, about 0.77. The farthest, 11 behind, gets 0.15.
    const int behind = (leading - spoke + kSpokeCount) % kSpokeCount;
    base::Color shade = color;
    shade.alpha = 1 - (1 - kFaintestSpokeAlpha) * static_cast<float>(behind) / (kSpokeCount - 1);
    // Round caps reach half a width past each end, so the ends are pulled in by that much to keep
    // the spoke between inner and outer.
    canvas.strokeLine({centre.x + dx * (inner + width / 2), centre.y + dy * (inner + width / 2)},
                      {centre.x + dx * (outer - width / 2), centre.y + dy * (outer - width / 2)}, width, shade);
  }
  canvas.restore();
}

}  // namespace ui
