#pragma once

#include "platform/graphics/canvas.h"
#include "platform/runloop/clock.h"

namespace ui {

class View;

// Paints a view tree's presentation at one moment: each view at its presented frame and
// alpha, its background, its content, its subviews back to front, then its overlay. A translucent view
// with more than one layer is composited as a group, so that its parts do not show through
// each other; views wholly outside the clip are skipped.
class Renderer {
 public:
  Renderer(graphics::Canvas& canvas, runloop::Seconds time) : canvas_(canvas), time_(time) {}

  // The view in its superview's coordinates (the canvas's current space).
  void draw(View& view);
  // The view's background, content and subviews in its own bounds space.
  void drawInside(View& view, base::Size size);

 private:
  graphics::Canvas& canvas_;
  runloop::Seconds time_;
};

}  // namespace ui
