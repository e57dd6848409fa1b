/*
 * Ties a tree of views to a screen and a pointer. A render first settles layout and drawing
 * through repeated display rounds, then paints the root tree, the modal views back to front and
 * the status bar, and notes whether motion is in sight, which the next needsRender reads. Pointer
 * events go the other way: a down picks a view by hit test, and later moves and the up follow the
 * one stored touch, which an ancestor may take over midway.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/animation.h"
#include "platform/ui/frame_ticker.h"
#include "platform/ui/renderer.h"
#include "platform/ui/status_bar.h"

namespace ui {
namespace {

// A hook that keeps asking for display every pass would never let the screen show.
constexpr int kMaxDisplayRounds = 64;

// Holds raw pointers in order of construction. The constructor adds and the destructor erases, so
// no entry outlives its window.
std::vector<Window*>& liveWindows() {
  static std::vector<Window*> windows;
  return windows;
}

struct ContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};

}  // namespace

bool Window::displayRound(View& view, bool shownAbove) {
  const bool shown = shownAbove && !view.hidden_;
  bool ran = false;
  if (view.needsLayout_) {
    // Cleared before the hook runs, so that a request made inside layoutSubviews survives and is
    // met in the next round.
    view.needsLayout_ = false;
    view.layoutSubviews();
    ran = true;
  }
  // A hidden or empty view keeps its flag without counting as work: it can't hold the display pass
  // open, and it draws once it is shown with a size.
  if (shown && view.needsDisplay_ && !view.bounds().isEmpty()) {
    view.needsDisplay_ = false;
    view.drawRect(view.bounds());
    ran = true;
  }
  const std::vector<std::shared_ptr<View>>& subviews = view.subviews();
  for (std::size_t i = 0; i < subviews.size(); ++i) {
    // A hook may remove the child or change the list, hence the owning copy and the loop by index.
    const std::shared_ptr<View> child = subviews[i];
    // The call stands left of the || so that it runs even when ran is already true.
    ran = displayRound(*child, shown) || ran;
  }
  return ran;
}

Window::Window() : View(base::Rect{0, 0, kWidth, kHeight}), statusBar_(std::make_shared<StatusBar>()) {
  liveWindows().push_back(this);
}

Window::~Window() {
  std::erase(liveWindows(), this);
  // Others may still own a modal view, so its pointer back to this window must not dangle.
  for (const std::shared_ptr<View>& modal : modalViews_) {
    modal->superview_ = nullptr;
  }
}

Window* Window::current() { return liveWindows().empty() ? nullptr : liveWindows().back(); }

void Window::setStatusBarHidden(bool hidden, StatusBarAnimation animation) {
  statusBarHidden_ = hidden;
  // Hidden puts the bar at y -20, exactly its height above the top edge.
  const base::Rect place{0, hidden ? -kStatusBarHeight : 0, kWidth, kStatusBarHeight};
  if (animation == StatusBarAnimation::slide) {
    Animation::begin("status bar");
    Animation::setDuration(kStatusBarSlideDuration);
    statusBar_->setFrame(place);
    Animation::commit();
  } else {
    statusBar_->setFrame(place);
  }
  dirty_ = true;
}

void Window::showModal(std::shared_ptr<View> view) {
  if (!view) {
    return;
  }
  // Runs before the view joins the layer, so the view that had the touch hears of the end while
  // the tree is unchanged.
  cancelTouch();
  if (view->superview_ != nullptr) {
    view->superview_->detachSubview(*view);
  }
  view->superview_ = this;
  View& shown = *view;
  modalViews_.push_back(std::move(view));
  shown.notifyMovedToWindow();
  dirty_ = true;
}

void Window::detachSubview(View& view) {
  const auto found = std::find_if(modalViews_.begin(), modalViews_.end(),
                                  [&](const std::shared_ptr<View>& modal) { return modal.get() == &view; });
  if (found == modalViews_.end()) {
    View::detachSubview(view);
    return;
  }
  // Takes ownership before the erase, since the list may hold the last reference and the view is
  // still used below.
  std::shared_ptr<View> keep = std::move(*found);
  modalViews_.erase(found);
  keep->superview_ = nullptr;
  keep->notifyMovedToWindow();
  dirty_ = true;
}

void Window::displayPass() {
  FrameTicker::tickAll(currentTime());
  // Ends on the first round in which no hook ran: one view asking once costs two rounds, one to
  // draw and one to find nothing left.
  for (int round = 0; round < kMaxDisplayRounds; ++round) {
    bool ran = displayRound(*this, true);
    for (std::size_t i = 0; i < modalViews_.size(); ++i) {
      const std::shared_ptr<View> modal = modalViews_[i];
      ran = displayRound(*modal, true) || ran;
    }
    if (!ran) {
      return;
    }
  }
  base::log("Display pass stopped: views keep asking for display.");
}

graphics::Image Window::render(float scale) {
  const int width = static_cast<int>(std::lround(kWidth * scale));
  const int height = static_cast<int>(std::lround(kHeight * scale));
  graphics::SurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)};
  renderInto(surface.get(), scale);
  cairo_surface_flush(surface.get());
  return graphics::Image::fromSurface(std::move(surface));
}

void Window::renderInto(cairo_surface_t* surface, float scale) {
  displayPass();
  // Cleared only after the display pass, whose changes this paint includes.
  dirty_ = false;
  const runloop::Seconds time = currentTime();

  std::unique_ptr<cairo_t, ContextDeleter> context{cairo_create(surface)};
  cairo_scale(context.get(), scale, scale);
  // Opaque black covers what an earlier frame left on a reused surface.
  cairo_set_source_rgb(context.get(), 0, 0, 0);
  cairo_paint(context.get());

  graphics::Canvas canvas(context.get());
  Renderer renderer(canvas, time);
  renderer.draw(*this);
  for (std::size_t i = 0; i < modalViews_.size(); ++i) {
    const std::shared_ptr<View> modal = modalViews_[i];
    renderer.draw(*modal);
  }
  renderer.draw(*statusBar_);
  motionInSightAtLastRender_ = showsMotionAt(time);
}

bool Window::showsMotionAt(runloop::Seconds time) {
  motionInSight_.begin({0, 0, kWidth, kHeight}, time);
  if (motionInSight_.showsMotion(*statusBar_)) return true;
  for (auto modal = modalViews_.rbegin(); modal != modalViews_.rend(); ++modal) {
    if (motionInSight_.showsMotion(**modal)) return true;
  }
  return motionInSight_.showsMotion(*this);
}

bool Window::needsRender() const {
  return dirty_ || isMoving() ||
         (!statusBarHidden_ && statusBar_->clockIsStale());
}

bool Window::isMoving() const {
  return motionInSightAtLastRender_ || FrameTicker::anyRunning();
}

std::optional<base::WallTime> Window::nextStatusBarChange() const {
  if (statusBarHidden_) return std::nullopt;
  return statusBar_->clockChange();
}

View* Window::hitTest(base::Point point) {
  if (modalViews_.empty()) {
    return View::hitTest(point);
  }
  View& front = *modalViews_.back();
  // Converts from window points to the modal view's own: with its frame at (20, 100) and bounds at
  // (0, 0), the point (50, 130) becomes (30, 30). A miss does not fall through to the views
  // behind.
  return front.hitTest({point.x - front.frame().x() + front.bounds().x(), point.y - front.frame().y() + front.bounds().y()});
}

View* Window::touchReceiver() const {
  if (View* taker = touch_.takenOverBy()) {
    return taker;
  }
  return touch_.view();
}

void Window::touchDown(base::Point location) {
  cancelTouch();
  View* hit = hitTest(location);
  if (hit == nullptr) {
    return;
  }
  touch_ = Touch(TouchPhase::began, location, location, location);
  // The nearest willing ancestor gets the touch from the start, and the view that was hit hears
  // nothing of it.
  for (View* ancestor = hit->superview(); ancestor != nullptr; ancestor = ancestor->superview()) {
    if (ancestor->shouldTakeOverTouch(touch_)) {
      hit = ancestor;
      break;
    }
  }
  touch_.view_ = hit->weak_from_this();
  // A window need not be held by a shared_ptr, in which case its weak reference is empty; this
  // plain pointer stands in.
  touch_.unownedView_ = hit == this ? this : nullptr;
  // Set before the hook, so that a modal view shown from touchesBegan can cancel this touch.
  touchActive_ = true;
  const std::shared_ptr<View> keep = hit->weak_from_this().lock();
  hit->touchesBegan(touch_);
}

void Window::touchMoved(base::Point location) {
  if (!touchActive_) {
    return;
  }
  touch_.previousLocation_ = touch_.location_;
  touch_.location_ = location;
  touch_.phase_ = TouchPhase::moved;
  takeOverIfAsked();
  if (View* receiver = touchReceiver()) {
    const std::shared_ptr<View> keep = receiver->weak_from_this().lock();
    receiver->touchesMoved(touch_);
  }
}

// Hands a moving touch to the nearest ancestor that asks, at most once per touch. The first view
// gets touchesCancelled, then touchMoved delivers the same move to the taker, which gets no
// touchesBegan.
void Window::takeOverIfAsked() {
  View* began = touch_.view();
  if (began == nullptr || touch_.takenOverBy() != nullptr) {
    return;
  }
  for (View* ancestor = began->superview(); ancestor != nullptr; ancestor = ancestor->superview()) {
    if (!ancestor->shouldTakeOverTouch(touch_)) {
      continue;
    }
    std::shared_ptr<View> taker = ancestor->weak_from_this().lock();
    if (!taker) {
      return;
    }
    touch_.takenOverBy_ = taker;
    touch_.phase_ = TouchPhase::cancelled;
    const std::shared_ptr<View> keep = began->weak_from_this().lock();
    began->touchesCancelled(touch_);
    // The cancelled phase was meant for the first view only; the taker must see a move.
    touch_.phase_ = TouchPhase::moved;
    return;
  }
}

void Window::touchUp(base::Point location) {
  if (!touchActive_) {
    return;
  }
  touch_.previousLocation_ = touch_.location_;
  touch_.location_ = location;
  touch_.phase_ = TouchPhase::ended;
  // Cleared before the hook: if touchesEnded shows a modal view, cancelTouch finds nothing active
  // and the receiver isn't cancelled after its end.
  touchActive_ = false;
  if (View* receiver = touchReceiver()) {
    const std::shared_ptr<View> keep = receiver->weak_from_this().lock();
    receiver->touchesEnded(touch_);
  }
  touch_ = Touch();
}

void Window::wheelScroll(base::Point location, base::Point steps) {
  View* hit = hitTest(location);
  if (hit == nullptr) {
    return;
  }
  const std::shared_ptr<View> keep = hit->weak_from_this().lock();
  hit->wheelScrolled(steps);
}

void Window::cancelTouch() {
  if (!touchActive_) {
    return;
  }
  touch_.phase_ = TouchPhase::cancelled;
  touchActive_ = false;
  if (View* receiver = touchReceiver()) {
    const std::shared_ptr<View> keep = receiver->weak_from_this().lock();
    receiver->touchesCancelled(touch_);
  }
  touch_ = Touch();
}

}  // namespace ui
