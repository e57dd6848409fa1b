/*
 * Turns the touches of one finger into control events and calls the targets that listen for them.
 * A touch that begins while enabled sets tracking_, and the later handlers act only on that flag,
 * otherwise handing the touch to View. Each handler updates the control's own state first, then
 * runs the tracking hook if there is one, and sends events last, because an action may change or
 * release the control.
 */
#include "platform/ui/control.h"

#include "platform/ui/touch.h"

namespace ui {

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  setNeedsRender();
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsRender();
  stateDidChange();
}

void Control::setSelected(bool selected) {
  selected_ = selected;
  setNeedsRender();
  stateDidChange();
}

void Control::addTarget(std::weak_ptr<void> target, std::function<void()> action, ControlEvent events) {
  // An empty action is refused here because calling an empty std::function throws.
  if (action && any(events)) {
    targets_.push_back({std::move(target), std::move(action), events});
  }
}

void Control::sendActions(ControlEvent events) {
  // An action may destroy this control (a page that goes away) or add targets: work on a
  // snapshot, with the control kept alive.
  const std::shared_ptr<View> keepAlive = weak_from_this().lock();
  // Entries of dead targets stay in the list until the next send clears them out here.
  std::erase_if(targets_, [](const Target& entry) { return entry.target.expired(); });
  const std::vector<Target> listening = targets_;
  for (const Target& entry : listening) {
    if (!any(entry.events & events)) {
      continue;
    }
    // Locked per call, since an earlier action in this loop may have destroyed the target; the
    // lock also keeps it alive while its action runs.
    if (const std::shared_ptr<void> target = entry.target.lock()) {
      entry.action();
    }
  }
}

void Control::stopTracking() {
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
}

void Control::touchesBegan(const Touch& touch) {
  // Tested only at the start: a control enabled halfway through a touch ignores the rest of it,
  // and one disabled halfway keeps tracking to the end.
  if (!enabled_) {
    View::touchesBegan(touch);
    return;
  }
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  didBeginTracking(touch);
  sendActions(ControlEvent::touchDown);
}

void Control::touchesMoved(const Touch& touch) {
  if (!tracking_) {
    View::touchesMoved(touch);
    return;
  }
  const bool inside = pointInside(touch.locationIn(*this));
  const bool wasInside = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  if (inside) {
    sendActions(wasInside ? ControlEvent::touchDragInside : ControlEvent::touchDragEnter);
  } else {
    sendActions(wasInside ? ControlEvent::touchDragExit : ControlEvent::touchDragOutside);
  }
}

void Control::touchesEnded(const Touch& touch) {
  if (!tracking_) {
    View::touchesEnded(touch);
    return;
  }
  const bool inside = pointInside(touch.locationIn(*this));
  stopTracking();
  didEndTracking(touch, inside);
  sendActions(inside ? ControlEvent::touchUpInside : ControlEvent::touchUpOutside);
}

void Control::touchesCancelled(const Touch& touch) {
  if (!tracking_) {
    View::touchesCancelled(touch);
    return;
  }
  stopTracking();
  didEndTracking(touch, false);
  sendActions(ControlEvent::touchCancel);
}

}  // namespace ui
