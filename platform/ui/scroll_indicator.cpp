/*
 * Works out how visible a scroll bar is at a given time and where it lies. show() makes it opaque
 * until contentStopped() records a time; from then it holds for kHoldDuration and fades over
 * kFadeDuration. No timer runs here: the answers are computed from the time passed in.
 */
#include "platform/ui/scroll_indicator.h"

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/ui/scroll_motion.h"

namespace ui {

void ScrollIndicator::show() {
  shown_ = true;
  stoppedAt_.reset();
}

void ScrollIndicator::contentStopped(runloop::Seconds time) {
  // Only the first stop counts, so repeated calls do not prolong the hold; show() clears it for a
  // new round.
  if (shown_ && !stoppedAt_) {
    stoppedAt_ = time;
  }
}

void ScrollIndicator::hide() {
  shown_ = false;
  stoppedAt_.reset();
}

float ScrollIndicator::alphaAt(runloop::Seconds time) const {
  if (!shown_) {
    return 0;
  }
  if (!stoppedAt_) {
    return 1;
  }
  // Negative during the hold, which the clamp below turns into full opacity.
  const runloop::Seconds fading = time - *stoppedAt_ - kHoldDuration;
  if (fading + scroll_motion::kTimeTolerance >= kFadeDuration) {
    return 0;
  }
  return static_cast<float>(std::clamp(1 - fading / kFadeDuration, 0.0, 1.0));
}

bool ScrollIndicator::isFadingAt(runloop::Seconds time) const {
  if (!shown_ || !stoppedAt_) {
    return false;
  }
  const runloop::Seconds holdEnds = *stoppedAt_ + kHoldDuration;
  return time + scroll_motion::kTimeTolerance >= holdEnds && alphaAt(time) > 0;
}

// Gives the end of the hold, then the end of the fade, then nothing; isFadingAt() tells when the
// frames between those two moments differ.
std::optional<runloop::Seconds> ScrollIndicator::nextChangeAfter(runloop::Seconds time) const {
  if (!shown_ || !stoppedAt_) {
    return std::nullopt;
  }
  const runloop::Seconds holdEnds = *stoppedAt_ + kHoldDuration;
  if (time + scroll_motion::kTimeTolerance < holdEnds) {
    return holdEnds;
  }
  if (alphaAt(time) > 0) {
    return holdEnds + kFadeDuration;
  }
  return std::nullopt;
}

base::Rect ScrollIndicator::bar(base::Rect bounds, base::Size contentSize) {
  const float shown = bounds.height();
  const float content = contentSize.height;
  // Content that fits needs no bar, and leaving here keeps maximum above zero for the division
  // below.
  if (content <= shown || shown <= 2 * kInset) {
    return {};
  }
  const float track = shown - 2 * kInset;
  const float maximum = content - shown;
  const float offset = bounds.y();
  // Pulled beyond an end, the bar shortens by as much.
  const float beyond = offset < 0 ? -offset : std::max(0.0f, offset - maximum);
  // A view 400 high over content 1600 high gets a quarter of the track. The inner min keeps the
  // lower limit from exceeding the upper one on a very short track.
  const float length = std::clamp(track * shown / content - beyond, std::min(kMinimumLength, track), track);
  const float progress = std::clamp(offset / maximum, 0.0f, 1.0f);
  // The offset is added because the bar is placed in bounds space, which moves with the scrolling;
  // without it the bar would scroll away with the content.
  return {bounds.maxX() - kInset - kThickness, offset + kInset + (track - length) * progress, kThickness, length};
}

void ScrollIndicator::draw(graphics::Canvas& canvas, base::Rect bounds, base::Size contentSize,
                           runloop::Seconds time) const {
  const float alpha = alphaAt(time);
  if (alpha <= 0) {
    return;
  }
  const base::Rect rect = bar(bounds, contentSize);
  canvas.fillRoundedRect(rect, kThickness / 2, {kColor.red, kColor.green, kColor.blue, kColor.alpha * alpha});
}

}  // namespace ui
