#pragma once

#include <memory>

#include "platform/runloop/timer.h"
#include "platform/ui/view.h"

namespace ui {

// Numbered as the old platform numbers them.
enum class ActivityIndicatorStyle { whiteLarge = 0, white = 1, gray = 2 };

// The spinner: twelve spokes around the centre of its bounds (37 points across for the
// large style, 20 otherwise), the brightest turning once a second while it runs. The turn
// is read from the run loop's clock, so a frame shows where the spinner stands at that
// moment; a timer only asks for the frames. Stopped, it draws nothing, and it hides while
// hidesWhenStopped is on (the default). Takes no touches of its own.
class ActivityIndicator : public View {
 public:
  static constexpr int kSpokeCount = 12;

  explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::white);
  explicit ActivityIndicator(base::Rect frame, ActivityIndicatorStyle style = ActivityIndicatorStyle::white);
  ~ActivityIndicator() override;

  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle style);
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  // The spoke drawn brightest at a moment of the clock.
  static int leadingSpoke(runloop::Seconds time);

  void drawContent(graphics::Canvas& canvas) override;

 private:
  std::shared_ptr<runloop::Timer> frameTimer_;
  ActivityIndicatorStyle style_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};

}  // namespace ui
