#pragma once

#include "platform/base/geometry.h"
#include "platform/ui/view.h"

namespace ui {

// A window onto content larger than itself: the content offset is the bounds origin, and a
// finger that drags moves it, kept within the content. A touch that begins on a control
// inside goes to the control first; once it moves far enough along a direction the view
// can scroll, the scroll view takes it over and the control hears touchCancel (the old
// platform's delayed content touches, without the delay). Clips its content by default.
class ScrollView : public View {
 public:
  // How far a finger moves before a touch counts as a drag, in points.
  static constexpr float kDragThreshold = 10;

  ScrollView();
  explicit ScrollView(base::Rect frame);

  base::Size contentSize() const { return contentSize_; }
  void setContentSize(base::Size size);
  base::Point contentOffset() const { return bounds().origin; }
  // Taken as given, like the old platform; only drags are held within the content.
  void setContentOffset(base::Point offset);
  // The furthest offset a drag reaches: the content's size beyond the bounds, never negative.
  base::Point maximumContentOffset() const;

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isDragging() const { return dragging_; }

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;
  bool shouldTakeOverTouch(const Touch& touch) override;

 protected:
  // A touch that reached this view through its own handlers and ended without a drag.
  virtual void didTap(const Touch& touch) { (void)touch; }

 private:
  bool movedFarEnoughToScroll(const Touch& touch) const;
  void beginDrag(const Touch& touch);
  void dragTo(const Touch& touch);

  base::Size contentSize_;
  bool scrollEnabled_ = true;
  bool dragging_ = false;
  // Where the finger was, and what the offset was, when the drag began: the content follows
  // the finger from there without a jump.
  base::Point dragAnchor_;
  base::Point offsetAtAnchor_;
};

}  // namespace ui
