#pragma once

#include <vector>

#include "platform/base/geometry.h"
#include "platform/runloop/clock.h"

namespace ui {

class View;

// Whether an animation (of a frame or an alpha) can change what the screen shows from a
// moment until it ends, so that the window paints frames for it. An animating view counts
// only where the renderer would paint some of it: not hidden, nor under an ancestor that is
// hidden or invisible, inside the clip of the screen and of every ancestor that clips (a
// scroll view's part in sight), and not wholly behind one opaque view in front of it (a
// full-screen page or advertisement). The whole way a view goes and the most it shows until
// its animations end count, so a view that slides or fades into sight counts from the start;
// an ancestor that animates counts for everything it carries.
//
// Kept from check to check, so that a steady frame allocates nothing. Main thread only.
class MotionInSight {
 public:
  // Starts a check of the screen, a rect in the coordinates of the roots, at time; the roots
  // are then offered front-most first.
  void begin(base::Rect screen, runloop::Seconds time);
  // The root (a window, or a layer painted over it in its coordinates) with its subtree: true
  // when an animation in it shows.
  bool showsMotion(const View& root);

 private:
  // Where a view's superview puts it: the origin of the superview's bounds in screen
  // coordinates, the clip of the ancestors there, and whether an opaque view here hides what
  // lies behind it (no ancestor is translucent).
  struct Place {
    base::Point origin;
    base::Rect clip;
    bool opaqueHides = true;
  };

  bool showsMotion(const View& view, const Place& place);
  bool isCovered(const base::Rect& sight) const;

  runloop::Seconds time_ = 0;
  base::Rect screen_;
  // Painted opaquely by views already passed, which lie in front of the rest: screen coordinates.
  std::vector<base::Rect> covers_;
};

}  // namespace ui
