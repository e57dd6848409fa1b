#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/touch.h"

namespace ui {

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(base::Rect frame) : View(frame) { setClipsToBounds(true); }

void ScrollView::setContentSize(base::Size size) { contentSize_ = size; }

void ScrollView::setContentOffset(base::Point offset) {
  if (offset == contentOffset()) {
    return;
  }
  setBoundsOrigin(offset);
  // What shows depends on the offset (a table's visible rows).
  setNeedsLayout();
}

base::Point ScrollView::maximumContentOffset() const {
  const base::Size size = bounds().size;
  return {std::max(0.0f, contentSize_.width - size.width), std::max(0.0f, contentSize_.height - size.height)};
}

bool ScrollView::movedFarEnoughToScroll(const Touch& touch) const {
  if (!scrollEnabled_) {
    return false;
  }
  const base::Point maximum = maximumContentOffset();
  const float dx = touch.location().x - touch.startLocation().x;
  const float dy = touch.location().y - touch.startLocation().y;
  return (maximum.x > 0 && std::fabs(dx) >= kDragThreshold) || (maximum.y > 0 && std::fabs(dy) >= kDragThreshold);
}

void ScrollView::beginDrag(const Touch& touch) {
  dragging_ = true;
  dragAnchor_ = touch.location();
  offsetAtAnchor_ = contentOffset();
}

void ScrollView::dragTo(const Touch& touch) {
  // Window coordinates: the view's own move with the content.
  const base::Point maximum = maximumContentOffset();
  const float x = offsetAtAnchor_.x - (touch.location().x - dragAnchor_.x);
  const float y = offsetAtAnchor_.y - (touch.location().y - dragAnchor_.y);
  setContentOffset({std::clamp(x, 0.0f, maximum.x), std::clamp(y, 0.0f, maximum.y)});
}

void ScrollView::touchesBegan(const Touch& touch) {
  if (!scrollEnabled_) {
    View::touchesBegan(touch);
    return;
  }
  dragging_ = false;
}

void ScrollView::touchesMoved(const Touch& touch) {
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
  if (!scrollEnabled_ && !dragging_) {
    View::touchesEnded(touch);
    return;
  }
  if (dragging_) {
    dragTo(touch);
    dragging_ = false;
    return;
  }
  didTap(touch);
}

void ScrollView::touchesCancelled(const Touch& touch) {
  if (!scrollEnabled_ && !dragging_) {
    View::touchesCancelled(touch);
    return;
  }
  dragging_ = false;
}

bool ScrollView::shouldTakeOverTouch(const Touch& touch) {
  if (!movedFarEnoughToScroll(touch)) {
    return false;
  }
  // Anchoring at the finger is harmless when a drag already runs: the offset stays put.
  beginDrag(touch);
  return true;
}

}  // namespace ui
