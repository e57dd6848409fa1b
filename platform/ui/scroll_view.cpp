/*
 * Turns touches, wheel steps and clock ticks into the bounds origin. A drag starts in touchesMoved
 * or shouldTakeOverTouch and runs through beginDrag and dragTo; letGo then hands the offset and
 * the finger's speed to one AxisMotion per axis, and advance reads the offsets back on each frame
 * and at each change of course. A change to the motion or the bar is followed by
 * scheduleClockWork, which settles the ticker, the change timer and the pending activity together.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/runloop/run_loop.h"
#include "platform/ui/touch.h"

namespace ui {
namespace {

using scroll_motion::rubberBand;
using scroll_motion::rubberBandInverse;

// The offset with its way beyond either end, if any, passed through reshape (rubberBand or
// its inverse), on the same side of that end.
float reshapedBeyondEnds(float offset, float maximum, float dimension, float (*reshape)(float, float)) {
  // In a view 400 points long, an offset of -100 passed through rubberBand becomes about -48.4;
  // with a maximum of 300, an offset of 400 becomes about 348.4.
  if (offset < 0) {
    return -reshape(-offset, dimension);
  }
  if (offset > maximum) {
    return maximum + reshape(offset - maximum, dimension);
  }
  return offset;
}

// The offset that a finger's unconstrained offset gives, stretched beyond the ends.
float stretched(float unstretched, float maximum, float dimension) {
  return reshapedBeyondEnds(unstretched, maximum, dimension, rubberBand);
}

// Undoes stretched, so that a drag that begins with the content already beyond an end starts from
// the finger's way that would have put it there.
float unstretched(float offset, float maximum, float dimension) {
  return reshapedBeyondEnds(offset, maximum, dimension, rubberBandInverse);
}

}  // namespace

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(base::Rect frame) : View(frame) { setClipsToBounds(true); }

// The timer's callback captures this, so it must not fire once the view is gone.
ScrollView::~ScrollView() { cancelChangeTimer(); }

// Moves nothing by itself: a motion under way is given the new maximum at its next advance.
void ScrollView::setContentSize(base::Size size) { contentSize_ = size; }

void ScrollView::setContentOffset(base::Point offset) {
  if (isMovingOnItsOwn()) {
    const runloop::Seconds now = currentTime();
    motionX_.stop();
    motionY_.stop();
    // Stopping the axes directly bypasses advance, which otherwise notices the end of a motion, so
    // the bar's hold has to be started here.
    indicator_.contentStopped(now);
    scheduleClockWork(now);
  }
  moveContent(offset);
}

void ScrollView::moveContent(base::Point offset) {
  if (offset == contentOffset()) {
    return;
  }
  setBoundsOrigin(offset);
  // What shows depends on the offset (a table's visible rows).
  setNeedsLayout();
}

// Content of 320 by 1000 in bounds of 320 by 480 gives (0, 520).
base::Point ScrollView::maximumContentOffset() const {
  const base::Size size = bounds().size;
  return {std::max(0.0f, contentSize_.width - size.width), std::max(0.0f, contentSize_.height - size.height)};
}

bool ScrollView::scrollsHorizontally() const { return scrollEnabled_ && maximumContentOffset().x > 0; }

// With always, content that fits has a maximum of 0, so a vertical drag lies beyond an end at once
// and springs back to 0.
bool ScrollView::scrollsVertically() const {
  return scrollEnabled_ && (maximumContentOffset().y > 0 || verticalBounce_ == VerticalBounce::always);
}

// Each axis is measured alone: a move of (7, 9) is about 11.4 points long but starts no drag.
bool ScrollView::movedFarEnoughToScroll(const Touch& touch) const {
  const float dx = touch.location().x - touch.startLocation().x;
  const float dy = touch.location().y - touch.startLocation().y;
  return (scrollsHorizontally() && std::fabs(dx) >= kDragThreshold) ||
         (scrollsVertically() && std::fabs(dy) >= kDragThreshold);
}

void ScrollView::beginDrag(const Touch& touch) {
  const runloop::Seconds now = currentTime();
  // Comes before the offset is read, because it first brings a running motion up to now and then
  // stops it from pulling against the finger.
  holdStill(now);
  dragging_ = true;
  // The finger's present place, not where it touched down, so the distance spent on the threshold
  // does not show as a jump.
  dragAnchor_ = touch.location();
  const base::Point offset = contentOffset();
  const base::Point maximum = maximumContentOffset();
  unstretchedOffsetAtAnchor_ = {unstretched(offset.x, maximum.x, bounds().width()),
                                unstretched(offset.y, maximum.y, bounds().height())};
  fingerVelocity_.reset(now, touch.location());
}

void ScrollView::dragTo(const Touch& touch) {
  // Window coordinates: the view's own move with the content.
  const base::Point maximum = maximumContentOffset();
  // Worked out from the anchor each time, not added to the last offset, so the stretch is applied
  // once to the finger's whole way. An axis that cannot scroll keeps its offset.
  base::Point offset = contentOffset();
  if (scrollsHorizontally()) {
    offset.x = stretched(unstretchedOffsetAtAnchor_.x - (touch.location().x - dragAnchor_.x), maximum.x,
                         bounds().width());
  }
  if (scrollsVertically()) {
    offset.y = stretched(unstretchedOffsetAtAnchor_.y - (touch.location().y - dragAnchor_.y), maximum.y,
                         bounds().height());
  }
  moveContent(offset);
  fingerVelocity_.add(currentTime(), touch.location());
}

// A zero velocity means a release without a flick: content beyond an end still springs back, and
// content inside stays where it is.
void ScrollView::letGo(base::Point fingerVelocity) {
  if (!runloop::RunLoop::exists()) {
    // No clock to spring back on.
    moveContentWithinItsEnds();
    return;
  }
  const runloop::Seconds now = currentTime();
  const base::Point offset = contentOffset();
  const base::Point maximum = maximumContentOffset();
  // The content moves against the finger's coordinates: a finger going up scrolls down.
  motionX_.release(now, offset.x, scrollsHorizontally() ? -fingerVelocity.x : 0, maximum.x);
  motionY_.release(now, offset.y, scrollsVertically() ? -fingerVelocity.y : 0, maximum.y);
  // With both axes still there is no motion whose end advance could notice, so the hold starts
  // now.
  if (!isMovingOnItsOwn()) {
    indicator_.contentStopped(now);
  }
  scheduleClockWork(now);
}

void ScrollView::holdStill(runloop::Seconds time) {
  if (isMovingOnItsOwn()) {
    // Must precede the stops: once an axis is still it no longer follows the clock, and the
    // content would stay at the last frame's place.
    advance(time);
    motionX_.stop();
    motionY_.stop();
  }
  showIndicator();
  scheduleClockWork(time);
}

void ScrollView::comeToRestAtOnce() {
  // Only the finger and the motion take the content beyond its ends; an offset set in code
  // stays as given.
  if (isMovingOnItsOwn() || dragging_ || touchStoppedMotion_) {
    moveContentWithinItsEnds();
  }
  // Cleared only after the test above, which reads both the motions and the flags.
  motionX_.stop();
  motionY_.stop();
  dragging_ = false;
  touchStoppedMotion_ = false;
  indicator_.hide();
  // With no motion and no bar left, this stops the ticker, cancels the timer and ends the
  // activity.
  scheduleClockWork(currentTime());
}

void ScrollView::moveContentWithinItsEnds() {
  const base::Point offset = contentOffset();
  const base::Point maximum = maximumContentOffset();
  moveContent({std::clamp(offset.x, 0.0f, maximum.x), std::clamp(offset.y, 0.0f, maximum.y)});
}

void ScrollView::showIndicator() {
  // A bar that cannot show would only keep the window painting frames of nothing.
  if (!ScrollIndicator::bar(bounds(), contentSize_).isEmpty()) {
    indicator_.show();
  }
}

void ScrollView::advance(runloop::Seconds time) {
  if (isMovingOnItsOwn()) {
    const base::Point maximum = maximumContentOffset();
    moveContent({motionX_.offsetAt(time, maximum.x), motionY_.offsetAt(time, maximum.y)});
    // Asked again because offsetAt itself ends a motion whose time is up; the content has stopped
    // only when both axes have.
    if (!isMovingOnItsOwn()) {
      indicator_.contentStopped(time);
    }
  }
  const float alpha = indicator_.alphaAt(time);
  if (alpha != paintedIndicatorAlpha_) {
    paintedIndicatorAlpha_ = alpha;
    setNeedsRender();
  }
  // Hidden before the scheduling below, so that a bar already faded out asks for no more clock
  // work.
  if (alpha == 0) {
    indicator_.hide();
  }
  scheduleClockWork(time);
}

void ScrollView::scheduleClockWork(runloop::Seconds time) {
  // Frames are needed only while something changes from one to the next. During the bar's hold the
  // ticker rests and the timer alone waits for the fade to begin.
  if (isMovingOnItsOwn() || indicator_.isFadingAt(time)) {
    ticker_.start();
  } else {
    ticker_.stop();
  }
  const std::optional<runloop::Seconds> next = nextChange(time);
  if (!next || !runloop::RunLoop::exists()) {
    cancelChangeTimer();
    motionActivity_.end();
    return;
  }
  runloop::RunLoop& loop = runloop::RunLoop::main();
  // One activity spans successive changes, such as a glide, its spring and the bar's fade, and
  // ends only when no change is left.
  if (!motionActivity_.isPending()) {
    motionActivity_ = loop.beginActivity(runloop::ActivityKind::clock);
  }
  // This runs on every frame of a motion, so a timer already set for the same moment is kept.
  if (changeTimer_ && changeTime_ == *next) {
    return;
  }
  cancelChangeTimer();
  changeTime_ = *next;
  // A hair early rather than late: a wait that ends at the change's time sees it made.
  const runloop::Seconds interval = std::max(0.0, *next - time - scroll_motion::kTimeTolerance);
  // The callback advances to the due time at least. A change due at 2.0, set at 1.5, waits
  // 0.499999 seconds; if the clock then reads 1.999999, advance still gets 2.0.
  changeTimer_ = loop.scheduleTimer(interval, runloop::Repeat::once, [this, due = *next](runloop::Timer&) {
    // Let go of first, or advance could take the fired timer for one still waiting.
    changeTimer_.reset();
    advance(std::max(due, runloop::RunLoop::main().now()));
  });
}

// The earliest of up to three moments: with the axes changing at 3.0 and 2.4 and no change due for
// the bar, it is 2.4.
std::optional<runloop::Seconds> ScrollView::nextChange(runloop::Seconds time) const {
  const base::Point maximum = maximumContentOffset();
  std::optional<runloop::Seconds> next = indicator_.nextChangeAfter(time);
  for (const std::optional<runloop::Seconds> change :
       {motionX_.nextChange(maximum.x), motionY_.nextChange(maximum.y)}) {
    if (change && (!next || *change < *next)) {
      next = change;
    }
  }
  return next;
}

void ScrollView::cancelChangeTimer() {
  if (changeTimer_) {
    changeTimer_->invalidate();
    changeTimer_.reset();
  }
}

void ScrollView::didMoveToWindow() {
  if (window() == nullptr) {
    comeToRestAtOnce();
  }
}

void ScrollView::touchesBegan(const Touch& touch) {
  if (!scrollEnabled_) {
    View::touchesBegan(touch);
    return;
  }
  dragging_ = false;
  // Read before holdStill, which ends the motion.
  touchStoppedMotion_ = isMovingOnItsOwn();
  if (touchStoppedMotion_) {
    holdStill(currentTime());
  }
}

void ScrollView::touchesMoved(const Touch& touch) {
  // A drag begun before scrolling was switched off is still handled here, although dragTo then
  // moves neither axis.
  if (!scrollEnabled_ && !dragging_) {
    View::touchesMoved(touch);
    return;
  }
  if (!dragging_ && movedFarEnoughToScroll(touch)) {
    beginDrag(touch);
  }
  if (dragging_) {
    dragTo(touch);
  }
}

void ScrollView::touchesEnded(const Touch& touch) {
  // A drag or a stopped motion still needs its letGo after scrolling is switched off, or content
  // held beyond an end would stay there.
  if (!scrollEnabled_ && !dragging_ && !touchStoppedMotion_) {
    View::touchesEnded(touch);
    return;
  }
  if (dragging_) {
    // Adds a last sample at the moment of release. If the finger rested longer than the tracker's
    // window, the older samples drop out and the speed is zero.
    dragTo(touch);
    dragging_ = false;
    touchStoppedMotion_ = false;
    letGo(fingerVelocity_.velocity());
    return;
  }
  if (touchStoppedMotion_) {
    touchStoppedMotion_ = false;
    letGo({});
    return;
  }
  didTap(touch);
}

void ScrollView::touchesCancelled(const Touch& touch) {
  if (!scrollEnabled_ && !dragging_ && !touchStoppedMotion_) {
    View::touchesCancelled(touch);
    return;
  }
  if (dragging_ || touchStoppedMotion_) {
    dragging_ = false;
    touchStoppedMotion_ = false;
    // A cancelled drag gets no speed, so it never turns into a glide.
    letGo({});
  }
}

// Answering true for a move also begins the drag, so later moves find dragging_ set and skip the
// threshold.
bool ScrollView::shouldTakeOverTouch(const Touch& touch) {
  if (touch.phase() == TouchPhase::began) {
    return scrollEnabled_ && isMovingOnItsOwn();
  }
  if (!movedFarEnoughToScroll(touch)) {
    return false;
  }
  // Anchoring at the finger is harmless when a drag already runs: the offset stays put.
  beginDrag(touch);
  return true;
}

void ScrollView::wheelScrolled(base::Point steps) {
  const base::Point maximum = maximumContentOffset();
  const bool alongX = scrollEnabled_ && maximum.x > 0 && steps.x != 0;
  // Tests the maximum itself, not scrollsVertically: a view that merely bounces passes the wheel
  // on.
  const bool alongY = scrollEnabled_ && maximum.y > 0 && steps.y != 0;
  if (!alongX && !alongY) {
    View::wheelScrolled(steps);
    return;
  }
  // The finger keeps the content; the steps are dropped, not passed on.
  if (dragging_) {
    return;
  }
  const runloop::Seconds now = currentTime();
  holdStill(now);
  const base::Point offset = contentOffset();
  moveContent({std::clamp(offset.x + (alongX ? steps.x * kWheelStep : 0), 0.0f, maximum.x),
               std::clamp(offset.y + (alongY ? steps.y * kWheelStep : 0), 0.0f, maximum.y)});
  // A wheel step has no release to wait for, so the bar's hold starts at once.
  indicator_.contentStopped(now);
  scheduleClockWork(now);
}

void ScrollView::drawOverlay(graphics::Canvas& canvas) {
  indicator_.draw(canvas, bounds(), contentSize_, currentTime());
}

}  // namespace ui
