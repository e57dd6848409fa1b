#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/runloop/clock.h"
#include "platform/ui/animation.h"

namespace graphics {
class Canvas;
}

namespace ui {

class Touch;
class Window;

// A rectangle of the screen in a tree of views. The parent owns its subviews; everyone else
// holds a plain reference of clear lifetime or a weak_ptr, so views are made with
// std::make_shared. The frame and alpha are model values: they change at once, also inside
// an animation block, where only the drawing (the presentation) moves over time.
// Main thread only.
class View : public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(base::Rect frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The class name without its namespace ("View", "Label", or an application's view class),
  // for the tree dump.
  virtual std::string kind() const;
  // The text or title the view shows, for the tree dump; nullopt for views that show none.
  virtual std::optional<std::string> shownText() const { return std::nullopt; }

  base::Rect frame() const { return frame_; }
  void setFrame(base::Rect frame);
  // The origin is the scroll offset of the content, the size is the frame's.
  base::Rect bounds() const { return {boundsOrigin_, frame_.size}; }
  void setBoundsOrigin(base::Point origin);

  base::Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(base::Color color);
  float alpha() const { return alpha_; }
  void setAlpha(float alpha);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  // Off covers the whole subtree.
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips);

  View* superview() const { return superview_; }
  // Back to front: a later view lies above an earlier one.
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // A view that has a parent moves here, on top.
  void addSubview(std::shared_ptr<View> view);
  // At index (clamped to the count) in back-to-front order.
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  // Destroys the view when nothing else owns it: do not touch it after this through a
  // plain reference.
  void removeFromSuperview();
  void bringSubviewToFront(View& view);
  void sendSubviewToBack(View& view);
  // This view or a descendant, depth first, in subview order; null when none has the tag.
  View* viewWithTag(int tag);
  bool isDescendantOf(const View& ancestor) const;
  // The window at the root of the tree, or null while the view is not in one.
  Window* window() const;

  // Between this view's coordinates and another's (null: the window's, that is the root's).
  base::Point convertPointTo(base::Point point, const View* other) const;
  base::Point convertPointFrom(base::Point point, const View* other) const;
  base::Rect convertRectTo(base::Rect rect, const View* other) const;
  base::Rect convertRectFrom(base::Rect rect, const View* other) const;

  // drawRect is called again in the next display pass.
  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  // layoutSubviews is called in the next display pass, before drawRect.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // The window paints again; for widgets whose look changed without a new layout.
  void setNeedsRender();

  // The application's draw hook: draws nothing by default. The display pass calls it for
  // every view of the window that needs display (new views, setNeedsDisplay) and is shown
  // and not empty, before anything is painted; pages use their first call for a one-time
  // layout.
  virtual void drawRect(base::Rect rect);
  // Widgets place their subviews here (a size change asks for it).
  virtual void layoutSubviews() {}
  // The toolkit's widgets paint themselves here, in bounds coordinates, over the background
  // colour that View paints.
  virtual void drawContent(graphics::Canvas& canvas);
  // Painted over the subviews, in bounds coordinates (a scroll view's indicator).
  virtual void drawOverlay(graphics::Canvas& canvas);
  // Whether drawContent paints overlapping layers (text over its shadow), so that a
  // translucent view needs a group of its own even without subviews.
  virtual bool drawsLayeredContent() const { return false; }

  // Hit testing in this view's coordinates: front-most subview first, only inside the
  // bounds, skipping hidden views, views with alpha below 0.01 and views (with their
  // subtrees) that take no touches. Returns this view when no subview is hit.
  virtual View* hitTest(base::Point point);
  virtual bool pointInside(base::Point point) const { return bounds().contains(point); }

  // By default a view passes its touches on to its superview.
  virtual void touchesBegan(const Touch& touch);
  virtual void touchesMoved(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
  virtual void touchesCancelled(const Touch& touch);
  // Asked for every move of a touch that began on a descendant, nearest ancestor first: a
  // view that answers true takes the touch over (a scroll view that sees a drag). The view
  // the touch began on, and the views it passes touches to below the taker, hear
  // touchesCancelled; the taker then hears the touch's later moves and its end through
  // touchesMoved and touchesEnded (not touchesBegan: the touch carries where it started).
  // Asked also as the touch begins (phase began): a view that answers true then gets the
  // whole touch, touchesBegan included, in place of the view under the finger, which hears
  // nothing of it (a scroll view whose content glides: the touch only stops it).
  virtual bool shouldTakeOverTouch(const Touch& touch);
  // A mouse wheel or touchpad scrolled over this view, by steps of the wheel (fractions from
  // a touchpad); positive y shows what lies further down, positive x what lies to the
  // right. By default a view passes it on to its superview.
  virtual void wheelScrolled(base::Point steps);

  // What is drawn now: the model values, or their interpolation while animated.
  base::Rect presentationFrame() const { return presentationFrame(currentTime()); }
  float presentationAlpha() const { return presentationAlpha(currentTime()); }
  base::Rect presentationFrame(runloop::Seconds time) const;
  float presentationAlpha(runloop::Seconds time) const;
  // Whether the drawing at time still differs from the model values, so that later frames
  // show it otherwise: an animated change that ends where it began changes nothing.
  bool isAnimating(runloop::Seconds time) const;
  // From time until the animations end: the smallest rect that holds every frame the view is
  // drawn at, and the highest alpha. No curve overshoots, so the drawing stays between what
  // shows at time and the model values.
  base::Rect presentationFrameSpan(runloop::Seconds time) const;
  float presentationAlphaPeak(runloop::Seconds time) const;

 protected:
  // Called after the view joined or left a window (window() tells which).
  virtual void didMoveToWindow() {}
  static runloop::Seconds currentTime();

 private:
  friend class Window;

  virtual void detachSubview(View& view);
  void attachSubview(std::shared_ptr<View> view, std::size_t index);
  void notifyMovedToWindow();

  base::Rect frame_;
  base::Point boundsOrigin_;
  base::Color backgroundColor_ = base::Color::clear();
  float alpha_ = 1;
  bool hidden_ = false;
  bool userInteractionEnabled_ = true;
  bool exclusiveTouch_ = false;
  bool clipsToBounds_ = false;
  int tag_ = 0;
  bool needsDisplay_ = true;
  bool needsLayout_ = true;

  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;

  // Only while a change of the frame or the alpha is recorded or still running: most views
  // never animate, and a catalogue has hundreds of thousands of them.
  struct Animations;
  template <typename T>
  void recordChange(std::optional<AnimatedValue<T>> Animations::*property, const T& shown);
  std::unique_ptr<Animations> animations_;
};

}  // namespace ui
