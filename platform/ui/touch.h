#pragma once

#include <memory>

#include "platform/base/geometry.h"

namespace ui {

class View;

enum class TouchPhase { began, moved, ended, cancelled };

// One finger on the screen, as the window hands it to views: where it is now, where it was
// at the previous event and where it started, all in window coordinates.
class Touch {
 public:
  Touch() = default;
  Touch(TouchPhase phase, base::Point location, base::Point previousLocation, base::Point startLocation)
      : phase_(phase), location_(location), previousLocation_(previousLocation), startLocation_(startLocation) {}

  TouchPhase phase() const { return phase_; }
  base::Point location() const { return location_; }
  base::Point previousLocation() const { return previousLocation_; }
  base::Point startLocation() const { return startLocation_; }
  // In the view's own coordinates (its bounds).
  base::Point locationIn(const View& view) const;
  base::Point previousLocationIn(const View& view) const;

  // The view the touch began on (the hit view), or null once it is gone.
  View* view() const;
  // The view that took the touch over from view() (a scroll view that saw a drag), or null.
  View* takenOverBy() const;

 private:
  friend class Window;

  TouchPhase phase_ = TouchPhase::began;
  base::Point location_;
  base::Point previousLocation_;
  base::Point startLocation_;
  std::weak_ptr<View> view_;
  View* unownedView_ = nullptr;  // the window itself when nothing else was hit
  std::weak_ptr<View> takenOverBy_;
};

}  // namespace ui
