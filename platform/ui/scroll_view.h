#pragma once

#include <memory>
#include <optional>

#include "platform/base/geometry.h"
#include "platform/runloop/activity.h"
#include "platform/runloop/timer.h"
#include "platform/ui/frame_ticker.h"
#include "platform/ui/scroll_indicator.h"
#include "platform/ui/scroll_motion.h"
#include "platform/ui/view.h"

namespace ui {

// A window onto content larger than itself: the content offset is the bounds origin, and a
// finger that drags moves it. Dragged beyond an end, the content follows the finger only in
// part; let go, it springs back to the end, and let go while moving, it glides on, slowing
// down, and springs back if it reaches an end. A touch while it glides stops it there and is
// no tap on what lies below. A mouse wheel or touchpad over it scrolls it within its ends. A
// thin bar along the right edge shows the part in sight while the content moves. All of it
// runs on the run loop's clock.
//
// A touch that begins on a control inside goes to the control first; once it moves far
// enough along a direction the view can scroll, the scroll view takes it over and the
// control hears touchCancel (the old platform's delayed content touches, without the delay).
// Clips its content by default.
class ScrollView : public View {
 public:
  // How far a finger moves before a touch counts as a drag, in points.
  static constexpr float kDragThreshold = 10;
  // How far one step of a mouse wheel scrolls, in points; a touchpad sends fractions of steps.
  static constexpr float kWheelStep = 40;

  // Whether a drag up or down moves content that fits in the view (and bounces it back).
  enum class VerticalBounce { whenScrollable, always };

  ScrollView();
  explicit ScrollView(base::Rect frame);
  ~ScrollView() override;

  base::Size contentSize() const { return contentSize_; }
  void setContentSize(base::Size size);
  base::Point contentOffset() const { return bounds().origin; }
  // Taken as given, like the old platform, and the content stops there; only the finger and
  // the wheel are held within the content.
  void setContentOffset(base::Point offset);
  // The furthest offset the content rests at: its size beyond the bounds, never negative.
  base::Point maximumContentOffset() const;

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  VerticalBounce verticalBounce() const { return verticalBounce_; }
  void setVerticalBounce(VerticalBounce bounce) { verticalBounce_ = bounce; }
  bool isDragging() const { return dragging_; }
  // Gliding after a flick or springing back to an end.
  bool isMovingOnItsOwn() const { return motionX_.isMoving() || motionY_.isMoving(); }

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;
  bool shouldTakeOverTouch(const Touch& touch) override;
  void wheelScrolled(base::Point steps) override;
  void drawOverlay(graphics::Canvas& canvas) override;

 protected:
  // A touch that reached this view through its own handlers and ended without a drag.
  virtual void didTap(const Touch& touch) { (void)touch; }
  // Out of a window nothing paints the motion: the content comes to rest at once.
  void didMoveToWindow() override;

 private:
  bool scrollsHorizontally() const;
  bool scrollsVertically() const;
  bool movedFarEnoughToScroll(const Touch& touch) const;
  void beginDrag(const Touch& touch);
  void dragTo(const Touch& touch);
  // The finger has left the content, moving at that speed (window points per second).
  void letGo(base::Point fingerVelocity);
  // The content stops where it is now, even beyond an end.
  void holdStill(runloop::Seconds time);
  void comeToRestAtOnce();
  void moveContentWithinItsEnds();
  void showIndicator();
  // Moves the content to where its motion is at time, and arranges for the next frame and
  // the next change of course.
  void advance(runloop::Seconds time);
  void scheduleClockWork(runloop::Seconds time);
  // The next change of course of the motion or the bar.
  std::optional<runloop::Seconds> nextChange(runloop::Seconds time) const;
  void cancelChangeTimer();
  void moveContent(base::Point offset);

  base::Size contentSize_;
  bool scrollEnabled_ = true;
  VerticalBounce verticalBounce_ = VerticalBounce::whenScrollable;
  bool dragging_ = false;
  // The touch under way began by stopping the content's motion: it is no tap.
  bool touchStoppedMotion_ = false;
  // Where the finger was when the drag began, and the offset it would have given there with
  // no rubber band: the content follows the finger from there without a jump.
  base::Point dragAnchor_;
  base::Point unstretchedOffsetAtAnchor_;
  scroll_motion::VelocityTracker fingerVelocity_;
  scroll_motion::AxisMotion motionX_;
  scroll_motion::AxisMotion motionY_;

  ScrollIndicator indicator_;
  float paintedIndicatorAlpha_ = 0;

  FrameTicker ticker_{[this](runloop::Seconds time) { advance(time); }};
  // Fires at the next change of course; cancelled by the destructor.
  std::shared_ptr<runloop::Timer> changeTimer_;
  runloop::Seconds changeTime_ = 0;
  // Pending while the content moves or the bar shows, so that the loop's idle test waits.
  runloop::Activity motionActivity_;
};

}  // namespace ui
