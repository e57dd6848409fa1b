#include "platform/ui/motion_in_sight.h"

#include <algorithm>

#include "platform/ui/renderer.h"
#include "platform/ui/view.h"

namespace ui {
namespace {

bool encloses(const base::Rect& outer, const base::Rect& inner) {
  return outer.x() <= inner.x() && outer.y() <= inner.y() && outer.maxX() >= inner.maxX() &&
         outer.maxY() >= inner.maxY();
}

}  // namespace

void MotionInSight::begin(base::Rect screen, runloop::Seconds time) {
  time_ = time;
  screen_ = screen;
  covers_.clear();
}

bool MotionInSight::showsMotion(const View& root) { return showsMotion(root, Place{{0, 0}, screen_}); }

bool MotionInSight::showsMotion(const View& view, const Place& place) {
  const base::Rect span = view.presentationFrameSpan(time_).offsetBy(place.origin.x, place.origin.y);
  if (!Renderer::paints(view, span, view.presentationAlphaPeak(time_))) {
    return false;
  }
  // What the view and its subtree can paint: only its frame, or all the ancestors let show.
  const base::Rect sight = Renderer::staysInFrame(view) ? span.intersection(place.clip) : place.clip;
  if (sight.isEmpty() || isCovered(sight)) {
    return false;
  }
  if (view.isAnimating(time_)) {
    return true;
  }

  // Still, so the span is the frame.
  const base::Rect inView = span.intersection(place.clip);
  const bool opaqueHides = place.opaqueHides && view.alpha() >= 1;
  const Place inside{{span.x() - view.bounds().x(), span.y() - view.bounds().y()},
                     view.clipsToBounds() ? inView : place.clip,
                     opaqueHides};
  const std::vector<std::shared_ptr<View>>& subviews = view.subviews();
  for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview) {
    if (showsMotion(**subview, inside)) {
      return true;
    }
  }
  // Its background lies behind its subviews and in front of everything after it.
  if (opaqueHides && view.backgroundColor().alpha >= 1 && !inView.isEmpty()) {
    covers_.push_back(inView);
  }
  return false;
}

bool MotionInSight::isCovered(const base::Rect& sight) const {
  return std::ranges::any_of(covers_, [&](const base::Rect& cover) { return encloses(cover, sight); });
}

}  // namespace ui
