/*
 * Paints a view tree depth first. draw places one view and settles its opacity; drawInside paints
 * its layers and calls draw for each subview. The canvas's alpha carries the ancestors' combined
 * alpha down, so draw puts back the value it found before a sibling is painted.
 */
#include "platform/ui/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/view.h"

namespace ui {
namespace {

// Below this a view's paint rounds to nothing in eight-bit channels.
constexpr float kInvisibleAlpha = 1.0f / 512;

bool isFinite(const base::Rect& rect) {
  return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
         std::isfinite(rect.height());
}

// Two overlapping layers painted at 0.5 each would cover 0.75 where they meet; content alone
// counts as one layer and takes the alpha directly.
bool needsGroup(const View& view, float alpha) {
  if (alpha >= 1) {
    return false;
  }
  return !view.subviews().empty() || view.drawsLayeredContent() || view.backgroundColor().alpha > 0;
}

}  // namespace

bool Renderer::paints(const View& view, base::Rect frame, float alpha) {
  return !view.isHidden() && alpha >= kInvisibleAlpha && isFinite(frame) && isFinite(view.bounds());
}

bool Renderer::staysInFrame(const View& view) { return view.subviews().empty() || view.clipsToBounds(); }

void Renderer::draw(View& view) {
  const float alpha = std::min(1.0f, view.presentationAlpha(time_));
  const base::Rect frame = view.presentationFrame(time_);
  if (!paints(view, frame, alpha) || (staysInFrame(view) && !canvas_.isVisible(frame))) {
    return;
  }

  const float outerAlpha = canvas_.alpha();
  const bool group = needsGroup(view, alpha);
  canvas_.save();
  canvas_.translate(frame.x(), frame.y());
  if (group) {
    canvas_.pushAlphaGroup();
    // The parts paint at full strength because the pop applies both alphas once: 0.5 under an
    // outer 0.5 gives 0.25.
    canvas_.setAlpha(1);
  } else {
    canvas_.setAlpha(outerAlpha * alpha);
  }
  drawInside(view, frame.size);
  if (group) {
    canvas_.popAlphaGroup(alpha * outerAlpha);
  }
  canvas_.restore();
  canvas_.setAlpha(outerAlpha);
}

void Renderer::drawInside(View& view, base::Size size) {
  const base::Rect local{0, 0, size.width, size.height};
  // Clip and background precede the scroll translation, so they stay on the frame while the
  // content moves.
  if (view.clipsToBounds()) {
    canvas_.clipToRect(local);
  }
  canvas_.fillRect(local, view.backgroundColor());
  const base::Point scroll = view.bounds().origin;
  canvas_.translate(-scroll.x, -scroll.y);
  view.drawContent(canvas_);
  const std::vector<std::shared_ptr<View>>& subviews = view.subviews();
  // Indexed, with the size read each turn: a list changed during a paint would invalidate
  // iterators.
  for (std::size_t i = 0; i < subviews.size(); ++i) {
    // Painting changes no tree, but a widget's paint may; hold the child meanwhile.
    const std::shared_ptr<View> child = subviews[i];
    draw(*child);
  }
  view.drawOverlay(canvas_);
}

}  // namespace ui
