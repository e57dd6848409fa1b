#pragma once

#include <optional>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/runloop/clock.h"

namespace ui {

// How a scroll view's content moves on its own, one axis at a time, as a function of the run
// loop's time, so that it lands on the same offsets whatever the frame rate (and exactly on a
// virtual clock). Offsets run from 0 to a maximum; beyond them lies the bounce.
namespace scroll_motion {

// The phone's normal rate: a glide keeps 0.998 of its speed per millisecond.
constexpr double kDecelerationRate = 0.998;
// Below this speed, in points per second, a glide has stopped.
constexpr float kStopSpeed = 10;
// A release faster than this, in points per second, glides at this speed: a flick measured over
// one short interval would otherwise throw the content through its ends.
constexpr float kMaximumSpeed = 5000;
// A spring back to an end, from beyond it or from a glide that reached it, takes this long.
constexpr runloop::Seconds kSpringDuration = 0.3;
// How far a drag beyond an end moves the content at first, as a fraction of the finger's way.
constexpr float kRubberBandFraction = 0.55f;
// Moments this close are one: a change due at a time is reached at that time, although the
// sums that give both differ in their last digits.
constexpr runloop::Seconds kTimeTolerance = 1e-6;

// Where the content lies when the finger has dragged it beyond an end by `beyond` points
// (positive), in a view `dimension` points long: a fraction of the finger's way, less the
// further it goes, never as far as the dimension.
float rubberBand(float beyond, float dimension);
// The finger's way beyond the end that rubberBand turns into `shown` points.
float rubberBandInverse(float shown, float dimension);

// One axis of the content after the finger has let go: still, gliding or springing back.
class AxisMotion {
 public:
  // The finger lets go at time with the content at offset, moving at velocity (points per
  // second, towards larger offsets when positive). Inside the ends the content glides on,
  // beyond an end it springs back there; a slow release inside leaves it still.
  void release(runloop::Seconds time, float offset, float velocity, float maximum);
  void stop() { phase_ = Phase::still; }
  bool isMoving() const { return phase_ != Phase::still; }

  // The offset at time, the ends lying at 0 and maximum (the content may change size on the
  // way): a glide that reaches an end springs back from it, and the motion ends by itself.
  float offsetAt(runloop::Seconds time, float maximum);
  // When the motion next changes its course (a glide that stops or reaches an end, a spring
  // that arrives); nothing while still.
  std::optional<runloop::Seconds> nextChange(float maximum) const;

 private:
  enum class Phase { still, gliding, springing };
  enum class End { low, high };

  struct Glide {
    runloop::Seconds start = 0;
    float offset = 0;
    float velocity = 0;
    // Since the start, when it slows below the stop speed.
    runloop::Seconds duration() const;
    float offsetAfter(runloop::Seconds elapsed) const;
    float velocityAfter(runloop::Seconds elapsed) const;
    // Since the start, when it reaches the end it heads for, if before it stops.
    std::optional<runloop::Seconds> timeToReach(float end) const;
  };
  struct Spring {
    runloop::Seconds start = 0;
    End end = End::low;
    // Beyond the end at the start (positive: past the high end or before the low one).
    float displacement = 0;
    float velocity = 0;
    float beyondAfter(runloop::Seconds elapsed) const;
  };

  static float endOffset(End end, float maximum) { return end == End::low ? 0 : maximum; }
  // From offset towards that end, moving at velocity (towards larger offsets when positive).
  void springFrom(runloop::Seconds time, End end, float offset, float velocity, float maximum);
  float glideAt(runloop::Seconds time, float maximum);
  float springAt(runloop::Seconds time, float maximum);

  Phase phase_ = Phase::still;
  // Where the last evaluation left the content.
  float offset_ = 0;
  Glide glide_;
  Spring spring_;
};

// The finger's speed at release, from where it was over the last moment of the drag.
class VelocityTracker {
 public:
  // Only the moves this recent count.
  static constexpr runloop::Seconds kWindow = 0.1;

  void reset(runloop::Seconds time, base::Point location);
  void add(runloop::Seconds time, base::Point location);
  // Points per second; nothing moves when no time has passed in the window.
  base::Point velocity() const;

 private:
  struct Sample {
    runloop::Seconds time;
    base::Point location;
  };
  std::vector<Sample> samples_;
};

}  // namespace scroll_motion
}  // namespace ui
