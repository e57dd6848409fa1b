#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

// Combinable flags: addTarget(target, action, ControlEvent::touchDown | ControlEvent::touchUpInside).
enum class ControlEvent : std::uint32_t {
  none = 0,
  touchDown = 1u << 0,
  touchDragInside = 1u << 2,
  touchDragOutside = 1u << 3,
  touchDragEnter = 1u << 4,
  touchDragExit = 1u << 5,
  touchUpInside = 1u << 6,
  touchUpOutside = 1u << 7,
  touchCancel = 1u << 8,
  valueChanged = 1u << 12,
  allTouchEvents = 0x0fffu,
  allEvents = 0xffffffffu,
};

constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
  return static_cast<ControlEvent>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr ControlEvent operator&(ControlEvent a, ControlEvent b) {
  return static_cast<ControlEvent>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool any(ControlEvent events) { return events != ControlEvent::none; }

// The base of buttons and segmented controls: it tracks a touch and sends events to
// targets. A touch sends touchDown; leaving the bounds sends touchDragExit once (and
// touchDragOutside on later moves), coming back touchDragEnter (then touchDragInside); the
// end sends touchUpInside or touchUpOutside; a touch taken away (by a scroll view) sends
// touchCancel. A disabled control tracks nothing and passes touches on to its superview.
class Control : public View {
 public:
  using View::View;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  // Several targets may listen to one event; each is called, in the order added. The target
  // is held weakly: once it is gone (or if it was never set) its action is dropped.
  void addTarget(std::weak_ptr<void> target, std::function<void()> action, ControlEvent events);
  void removeAllTargets() { targets_.clear(); }
  // Calls the actions of every target that listens to any of the events.
  void sendActions(ControlEvent events);

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 protected:
  // Widgets that change their look or value with tracking hook in here; the defaults do
  // nothing. Each is called after the control's own state changed and before the events are
  // sent.
  virtual void didBeginTracking(const Touch& touch) { (void)touch; }
  virtual void didEndTracking(const Touch& touch, bool inside) {
    (void)touch;
    (void)inside;
  }
  // Called after setEnabled, setHighlighted or setSelected, for widgets whose look or
  // subviews follow the state (a button's title).
  virtual void stateDidChange() {}

 private:
  struct Target {
    std::weak_ptr<void> target;
    std::function<void()> action;
    ControlEvent events;
  };
  void stopTracking();

  bool enabled_ = true;
  bool highlighted_ = false;
  bool selected_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  std::vector<Target> targets_;
};

}  // namespace ui
