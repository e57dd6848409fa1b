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

  // Whether the view, drawn at that frame and alpha, paints anything: not when hidden, nor at
  // an alpha that rounds to nothing in eight-bit channels, nor at a frame or scroll offset
  // that is not a number (from a document), which would put cairo's context in an error
  // state and blank the rest of the frame.
  static bool paints(const View& view, base::Rect frame, float alpha);
  // Whether all the view paints lies within its frame, so that it is skipped wholly outside
  // the clip.
  static bool staysInFrame(const View& view);

  // The view in its superview's coordinates (the canvas's current space).
  void draw(View& view);
  // The view's background, content and subviews in its own bounds space.
  void drawInside(View& view, base::Size size);

 private:
  graphics::Canvas& canvas_;
  runloop::Seconds time_;
};

}  // namespace ui
