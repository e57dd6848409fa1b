/*
 * Implements the base view: a tree in which parents own their children through shared pointers and
 * children point back with a plain pointer. Setters change the model value at once and raise the
 * render flag of the window found at the tree's root; without a window that request is dropped.
 * Frame and alpha setters first record what is shown, from which the presentation methods later
 * interpolate towards the model. Hit tests walk down the tree with model values, while touches and
 * wheel steps climb from child to parent until an override keeps them.
 */
#include "platform/ui/view.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/runloop/run_loop.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"

namespace ui {
namespace {

constexpr float kHiddenAlpha = 0.01f;

float interpolate(float from, float to, float progress) { return from + (to - from) * progress; }

base::Rect interpolate(const base::Rect& from, const base::Rect& to, float progress) {
  return {interpolate(from.x(), to.x(), progress), interpolate(from.y(), to.y(), progress),
          interpolate(from.width(), to.width(), progress), interpolate(from.height(), to.height(), progress)};
}

template <typename T>
T presented(const std::optional<AnimatedValue<T>>& animation, const T& model, runloop::Seconds time) {
  // Before the commit the old value stays on screen; once the time is up the model itself is
  // returned, so a finished record needs no removal. The end test also comes before the division,
  // so a zero duration never divides. With start 2, duration 4 and time 3, linear is 0.25, which
  // the curve then bends.
  if (!animation) {
    return model;
  }
  const AnimationTiming& timing = *animation->timing;
  if (!timing.committed) {
    return animation->from;
  }
  if (time >= timing.start + timing.duration) {
    return model;
  }
  const float linear = time <= timing.start ? 0.0f : static_cast<float>((time - timing.start) / timing.duration);
  return interpolate(animation->from, model, curveProgress(timing.curve, linear));
}

}  // namespace

// Frame and alpha have separate records, so changing one leaves a running animation of the other
// alone.
struct View::Animations {
  std::optional<AnimatedValue<base::Rect>> frame;
  std::optional<AnimatedValue<float>> alpha;
};

// Inside an animation block the drawing starts from what is shown now; outside one a change
// shows at once.
template <typename T>
void View::recordChange(std::optional<AnimatedValue<T>> Animations::*property, const T& shown) {
  // Callers must pass the shown value before they assign the new model value, because the
  // presentation is computed from the model.
  std::shared_ptr<const AnimationTiming> timing = Animation::recordingTiming();
  if (!timing) {
    if (!animations_) return;
    (*animations_.*property).reset();
    // Frees the record once neither property uses it, so a view that stopped animating costs one
    // null pointer again.
    if (!animations_->frame && !animations_->alpha) animations_.reset();
    return;
  }
  if (!animations_) animations_ = std::make_unique<Animations>();
  std::optional<AnimatedValue<T>>& animation = *animations_.*property;
  // A second change under the same timing keeps the first starting value: x set from 0 to 50 and
  // then to 100 in one block runs from 0 to 100. Another timing starts afresh from what is shown
  // at that moment, so an interrupted animation does not jump.
  if (!animation || animation->timing != timing) animation = AnimatedValue<T>{shown, std::move(timing)};
}

View::View() = default;

View::View(base::Rect frame) : frame_(frame) {}

View::~View() {
  // A subview can outlive its parent when someone else also holds it; its back pointer must not
  // dangle.
  for (const std::shared_ptr<View>& subview : subviews_) {
    subview->superview_ = nullptr;
  }
}

std::string View::kind() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler allocates its result with malloc, hence the free deleter. If it fails, the
  // mangled name is used.
  std::unique_ptr<char, decltype(&std::free)> demangled{abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                        &std::free};
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  const std::size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

runloop::Seconds View::currentTime() { return runloop::RunLoop::exists() ? runloop::RunLoop::main().now() : 0; }

void View::setFrame(base::Rect frame) {
  // Must precede the assignment to frame_, or the animation would start from the new frame.
  recordChange(&Animations::frame, presentationFrame());
  const bool resized = frame.size != frame_.size;
  frame_ = frame;
  if (resized) {
    setNeedsLayout();
  }
  setNeedsRender();
}

void View::setBoundsOrigin(base::Point origin) {
  boundsOrigin_ = origin;
  setNeedsRender();
}

void View::setBackgroundColor(base::Color color) {
  backgroundColor_ = color;
  setNeedsRender();
}

void View::setAlpha(float alpha) {
  recordChange(&Animations::alpha, presentationAlpha());
  alpha_ = alpha;
  setNeedsRender();
}

void View::setHidden(bool hidden) {
  hidden_ = hidden;
  setNeedsRender();
}

void View::setClipsToBounds(bool clips) {
  clipsToBounds_ = clips;
  setNeedsRender();
}

void View::addSubview(std::shared_ptr<View> view) {
  if (view) {
    attachSubview(std::move(view), subviews_.size() + 1);
  }
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
  if (view) {
    attachSubview(std::move(view), index);
  }
}

void View::attachSubview(std::shared_ptr<View> view, std::size_t index) {
  // Refuses to put a view into itself or into its own subtree, which would make a cycle of owners
  // and endless walks up the tree.
  if (view.get() == this || isDescendantOf(*view)) {
    return;
  }
  // Read before the detach below, which cuts the path to the old window.
  Window* oldWindow = view->window();
  if (view->superview_ != nullptr) {
    // The caller's pointer keeps the view alive through the move.
    view->superview_->detachSubview(*view);
  }
  view->superview_ = this;
  View& added = *view;
  // The index is applied after the view has left its old place: with A, B, C, inserting A at 2
  // gives B, C, A. Clamping covers an index past the end.
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), std::move(view));
  if (added.window() != oldWindow) {
    added.notifyMovedToWindow();
  }
  setNeedsRender();
}

void View::detachSubview(View& view) {
  const auto found = std::find_if(subviews_.begin(), subviews_.end(),
                                  [&](const std::shared_ptr<View>& subview) { return subview.get() == &view; });
  if (found == subviews_.end()) {
    return;
  }
  setNeedsRender();
  // Holds the view through the erase and the notification; it may be destroyed when this function
  // returns, so the reference passed in can be dead afterwards.
  std::shared_ptr<View> keep = std::move(*found);
  subviews_.erase(found);
  // Cleared before the notification, so that window() already answers null in didMoveToWindow.
  keep->superview_ = nullptr;
  if (window() != nullptr) {
    keep->notifyMovedToWindow();
  }
}

void View::removeFromSuperview() {
  if (superview_ != nullptr) {
    superview_->detachSubview(*this);
  }
}

void View::bringSubviewToFront(View& view) {
  const auto found = std::find_if(subviews_.begin(), subviews_.end(),
                                  [&](const std::shared_ptr<View>& subview) { return subview.get() == &view; });
  if (found != subviews_.end()) {
    // Moves one view to the end and keeps the order of the rest: B in A, B, C, D gives A, C, D, B.
    // No view is detached, so no window notification is sent.
    std::rotate(found, found + 1, subviews_.end());
    setNeedsRender();
  }
}

void View::sendSubviewToBack(View& view) {
  const auto found = std::find_if(subviews_.begin(), subviews_.end(),
                                  [&](const std::shared_ptr<View>& subview) { return subview.get() == &view; });
  if (found != subviews_.end()) {
    std::rotate(subviews_.begin(), found, found + 1);
    setNeedsRender();
  }
}

View* View::viewWithTag(int tag) {
  // Tags start at 0, so a search for 0 stops at the first view whose tag was never set.
  if (tag_ == tag) {
    return this;
  }
  for (const std::shared_ptr<View>& subview : subviews_) {
    if (View* found = subview->viewWithTag(tag)) {
      return found;
    }
  }
  return nullptr;
}

bool View::isDescendantOf(const View& ancestor) const {
  for (const View* view = this; view != nullptr; view = view->superview_) {
    if (view == &ancestor) {
      return true;
    }
  }
  return false;
}

Window* View::window() const {
  const View* root = this;
  while (root->superview_ != nullptr) {
    root = root->superview_;
  }
  // The root may be an ordinary view of a detached tree; the cast then gives null.
  return dynamic_cast<Window*>(const_cast<View*>(root));
}

namespace {

// The point in the coordinates that the root's frame is given in (the window's, for a
// tree in a window): up through every frame and scroll offset.
base::Point toRoot(const View* view, base::Point point) {
  for (; view != nullptr; view = view->superview()) {
    // A point (10, 50) in a view scrolled to (0, 30) with its frame at (5, 100) becomes (15, 120)
    // in the parent. Model frames are used, so a running animation does not affect conversions.
    const base::Rect bounds = view->bounds();
    point = {point.x - bounds.x() + view->frame().x(), point.y - bounds.y() + view->frame().y()};
  }
  return point;
}

base::Point originInRoot(const View* view) { return view == nullptr ? base::Point{} : toRoot(view, {0, 0}); }

}  // namespace

base::Point View::convertPointTo(base::Point point, const View* other) const {
  // Frames and scroll offsets only translate, so the difference of two origins converts any point
  // and sizes stay unchanged. Both views must belong to the same tree for the result to mean
  // anything.
  const base::Point mine = originInRoot(this);
  const base::Point theirs = originInRoot(other);
  return {point.x + mine.x - theirs.x, point.y + mine.y - theirs.y};
}

base::Point View::convertPointFrom(base::Point point, const View* other) const {
  const base::Point mine = originInRoot(this);
  const base::Point theirs = originInRoot(other);
  return {point.x + theirs.x - mine.x, point.y + theirs.y - mine.y};
}

base::Rect View::convertRectTo(base::Rect rect, const View* other) const {
  return {convertPointTo(rect.origin, other), rect.size};
}

base::Rect View::convertRectFrom(base::Rect rect, const View* other) const {
  return {convertPointFrom(rect.origin, other), rect.size};
}

void View::setNeedsDisplay() {
  needsDisplay_ = true;
  setNeedsRender();
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  setNeedsRender();
}

void View::setNeedsRender() {
  if (Window* root = window()) {
    root->setNeedsRenderFlag();
  }
}

void View::drawRect(base::Rect rect) { (void)rect; }

void View::drawContent(graphics::Canvas& canvas) { (void)canvas; }

void View::drawOverlay(graphics::Canvas& canvas) { (void)canvas; }

View* View::hitTest(base::Point point) {
  // A point outside the bounds ends the search here, so a subview reaching beyond them is not hit
  // there, even where it is drawn unclipped.
  if (hidden_ || alpha_ < kHiddenAlpha || !userInteractionEnabled_ || !pointInside(point)) {
    return nullptr;
  }
  // Backwards, since the last subview lies on top.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    View& subview = **it;
    // The inverse of the step in toRoot: (15, 120) in the parent becomes (10, 50) in the subview
    // of the example there.
    const base::Point inSubview{point.x - subview.frame_.x() + subview.boundsOrigin_.x,
                                point.y - subview.frame_.y() + subview.boundsOrigin_.y};
    if (View* hit = subview.hitTest(inSubview)) {
      return hit;
    }
  }
  return this;
}

void View::touchesBegan(const Touch& touch) {
  if (superview_ != nullptr) {
    superview_->touchesBegan(touch);
  }
}

void View::touchesMoved(const Touch& touch) {
  if (superview_ != nullptr) {
    superview_->touchesMoved(touch);
  }
}

void View::touchesEnded(const Touch& touch) {
  if (superview_ != nullptr) {
    superview_->touchesEnded(touch);
  }
}

void View::touchesCancelled(const Touch& touch) {
  // The taker goes on with the touch: the cancel stops below it.
  if (superview_ != nullptr && superview_ != touch.takenOverBy()) {
    superview_->touchesCancelled(touch);
  }
}

bool View::shouldTakeOverTouch(const Touch& touch) {
  (void)touch;
  return false;
}

void View::wheelScrolled(base::Point steps) {
  if (superview_ != nullptr) {
    superview_->wheelScrolled(steps);
  }
}

base::Rect View::presentationFrame(runloop::Seconds time) const {
  return animations_ ? presented(animations_->frame, frame_, time) : frame_;
}

float View::presentationAlpha(runloop::Seconds time) const {
  return animations_ ? presented(animations_->alpha, alpha_, time) : alpha_;
}

bool View::isAnimating(runloop::Seconds time) const {
  // Compares values rather than asking whether a record exists, since a finished record can
  // remain.
  return animations_ && (presentationFrame(time) != frame_ || presentationAlpha(time) != alpha_);
}

base::Rect View::presentationFrameSpan(runloop::Seconds time) const {
  const base::Rect shown = presentationFrame(time);
  const float left = std::min(shown.x(), frame_.x());
  const float top = std::min(shown.y(), frame_.y());
  // Built from the outer edges, not the widths: shown from 20 to 120 and heading for 50 to 250
  // gives left 20 and width 230.
  return {left, top, std::max(shown.maxX(), frame_.maxX()) - left, std::max(shown.maxY(), frame_.maxY()) - top};
}

float View::presentationAlphaPeak(runloop::Seconds time) const { return std::max(presentationAlpha(time), alpha_); }

void View::notifyMovedToWindow() {
  // The view hears it before its subviews. A subview's hook must not change this view's list of
  // subviews, which is being iterated.
  didMoveToWindow();
  for (const std::shared_ptr<View>& subview : subviews_) {
    subview->notifyMovedToWindow();
  }
}

}  // namespace ui
