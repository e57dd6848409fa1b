#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/wall_clock.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/image.h"
#include "platform/ui/motion_in_sight.h"
#include "platform/ui/touch.h"
#include "platform/ui/view.h"

namespace ui {

class StatusBar;

// The root of the view tree: the 320 by 480 point screen. It runs the display pass, paints
// the presentation state at the run loop's current time at a scale factor, and turns the
// host's pointer events into touches. Modal views (alerts) lie in a layer of their own above
// every root view; while one is up, touches go only to the front-most. The status bar, when
// shown, is painted over the top 20 points. The most recently made window that still lives
// is the current one. Main thread only.
enum class StatusBarAnimation { none, slide };

class Window : public View {
 public:
  static constexpr float kWidth = 320;
  static constexpr float kHeight = 480;
  static constexpr float kStatusBarHeight = 20;
  static constexpr runloop::Seconds kStatusBarSlideDuration = 0.3;

  Window();
  ~Window() override;

  static Window* current();

  bool isStatusBarHidden() const { return statusBarHidden_; }
  // A slide moves the bar out over the top edge (or back in) like an animation block.
  void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::none);

  // Modal views, back to front; a view shown again moves to the front.
  void showModal(std::shared_ptr<View> view);
  const std::vector<std::shared_ptr<View>>& modalViews() const { return modalViews_; }
  View* frontModalView() const { return modalViews_.empty() ? nullptr : modalViews_.back().get(); }

  // Moves what the frame tickers move to the run loop's time, then calls layoutSubviews and
  // drawRect where asked for, until no view of the window asks.
  void displayPass();

  // The display pass, then the presentation tree at the current time: a new image of
  // 320 * scale by 480 * scale pixels, or into the caller's ARGB32 image surface of that
  // size (which keeps a steady frame free of allocations).
  graphics::Image render(float scale);
  void renderInto(cairo_surface_t* surface, float scale);
  // Whether a render now would differ from the last one: something changed, animates in
  // sight or moves by a frame ticker, or the status bar's clock shows a minute that has passed.
  bool needsRender() const;
  // Whether something animates where the last render showed it could be seen (see
  // MotionInSight), or moves by a frame ticker: its frames come at a steady rate. An
  // animation out of sight paints nothing, though it runs and ends on time; whatever brings
  // it into sight (a scroll, a view moved or shown) asks for a render, which paints it as it
  // is at that moment and looks again.
  bool isMoving() const;
  // While the status bar shows, when its clock next changes: a host that sleeps until then
  // keeps the clock right on an idle screen.
  std::optional<base::WallTime> nextStatusBarChange() const;
  void setNeedsRenderFlag() { dirty_ = true; }

  // Pointer events from the host, in window points. A touch goes to the view it began on
  // for its whole life; a later down while one is active cancels the earlier one.
  void touchDown(base::Point location);
  void touchMoved(base::Point location);
  void touchUp(base::Point location);
  // Ends the active touch with touchesCancelled, for example when a modal view comes up.
  void cancelTouch();
  // A mouse wheel or touchpad at location, in window points: the view under it that takes
  // touches hears it (see View::wheelScrolled).
  void wheelScroll(base::Point location, base::Point steps);
  bool hasActiveTouch() const { return touchActive_; }

  View* hitTest(base::Point point) override;

 private:
  // Layout everywhere, drawRect where shown; true when any hook ran.
  static bool displayRound(View& view, bool shownAbove);
  // Front-most first, as the person sees them: the status bar, the modal views, the root views.
  bool showsMotionAt(runloop::Seconds time);
  void detachSubview(View& view) override;
  void deliverMove(base::Point location);
  View* touchReceiver() const;
  void takeOverIfAsked();

  bool statusBarHidden_ = false;
  // Not in the tree: no touches, no tree dump; painted over everything.
  std::shared_ptr<StatusBar> statusBar_;
  std::vector<std::shared_ptr<View>> modalViews_;
  bool dirty_ = true;
  MotionInSight motionInSight_;
  bool motionInSightAtLastRender_ = false;

  Touch touch_;
  bool touchActive_ = false;
};

}  // namespace ui
