#include "platform/ui/scroll_motion.h"

#include <algorithm>
#include <cmath>

namespace ui::scroll_motion {
namespace {

// The glide's speed falls as exp(-kDecay * seconds).
const double kDecay = -std::log(kDecelerationRate) * 1000;
// The spring is critically damped at this rate (per second): it comes back without swinging
// past the end, and is within a fraction of a point of it when its time is up.
constexpr double kSpringRate = 28;

}  // namespace

float rubberBand(float beyond, float dimension) {
  if (beyond <= 0 || dimension <= 0) {
    return 0;
  }
  return beyond * kRubberBandFraction * dimension / (beyond * kRubberBandFraction + dimension);
}

float rubberBandInverse(float shown, float dimension) {
  if (shown <= 0 || dimension <= 0) {
    return 0;
  }
  // A content shown as far out as the whole dimension could not come from any finger.
  const float reachable = std::min(shown, dimension * 0.999f);
  return reachable * dimension / (kRubberBandFraction * (dimension - reachable));
}

runloop::Seconds AxisMotion::Glide::duration() const {
  const float speed = std::fabs(velocity);
  return speed <= kStopSpeed ? 0 : std::log(speed / kStopSpeed) / kDecay;
}

float AxisMotion::Glide::offsetAfter(runloop::Seconds elapsed) const {
  return offset + static_cast<float>(velocity / kDecay * -std::expm1(-kDecay * elapsed));
}

float AxisMotion::Glide::velocityAfter(runloop::Seconds elapsed) const {
  return static_cast<float>(velocity * std::exp(-kDecay * elapsed));
}

std::optional<runloop::Seconds> AxisMotion::Glide::timeToReach(float end) const {
  const double distance = end - offset;
  if (distance * velocity <= 0) {
    // At the end, or beyond it already (the content shrank): it is reached now.
    return 0;
  }
  // The glide covers velocity / kDecay at the most; the end may lie beyond that.
  const double remaining = 1 - kDecay * distance / velocity;
  if (remaining <= 0) {
    return std::nullopt;
  }
  const runloop::Seconds reach = -std::log(remaining) / kDecay;
  if (reach > duration()) {
    return std::nullopt;
  }
  return reach;
}

float AxisMotion::Spring::beyondAfter(runloop::Seconds elapsed) const {
  return static_cast<float>((displacement + (velocity + kSpringRate * displacement) * elapsed) *
                            std::exp(-kSpringRate * elapsed));
}

void AxisMotion::release(runloop::Seconds time, float offset, float velocity, float maximum) {
  offset_ = offset;
  // Beyond an end the finger's speed is not thrown after it: the content only comes back.
  if (offset < 0) {
    springFrom(time, End::low, offset, 0, maximum);
    return;
  }
  if (offset > maximum) {
    springFrom(time, End::high, offset, 0, maximum);
    return;
  }
  velocity = std::clamp(velocity, -kMaximumSpeed, kMaximumSpeed);
  if (std::fabs(velocity) <= kStopSpeed) {
    phase_ = Phase::still;
    return;
  }
  glide_ = {time, offset, velocity};
  phase_ = Phase::gliding;
}

void AxisMotion::springFrom(runloop::Seconds time, End end, float offset, float velocity, float maximum) {
  const float outward = end == End::high ? 1.0f : -1.0f;
  spring_ = {time, end, outward * (offset - endOffset(end, maximum)), outward * velocity};
  phase_ = Phase::springing;
}

float AxisMotion::offsetAt(runloop::Seconds time, float maximum) {
  switch (phase_) {
    case Phase::gliding: return glideAt(time, maximum);
    case Phase::springing: return springAt(time, maximum);
    case Phase::still: break;
  }
  return offset_;
}

float AxisMotion::glideAt(runloop::Seconds time, float maximum) {
  const runloop::Seconds elapsed = std::max(0.0, time - glide_.start);
  const End heading = glide_.velocity > 0 ? End::high : End::low;
  if (const std::optional<runloop::Seconds> reach = glide_.timeToReach(endOffset(heading, maximum));
      reach && elapsed + kTimeTolerance >= *reach) {
    springFrom(glide_.start + *reach, heading, glide_.offsetAfter(*reach), glide_.velocityAfter(*reach), maximum);
    return springAt(time, maximum);
  }
  const runloop::Seconds duration = glide_.duration();
  if (elapsed + kTimeTolerance < duration) {
    return offset_ = glide_.offsetAfter(elapsed);
  }
  phase_ = Phase::still;
  offset_ = glide_.offsetAfter(duration);
  // The content shrank under a glide that went the other way.
  if (offset_ < 0 || offset_ > maximum) {
    springFrom(glide_.start + duration, offset_ < 0 ? End::low : End::high, offset_, 0, maximum);
    return springAt(time, maximum);
  }
  return offset_;
}

float AxisMotion::springAt(runloop::Seconds time, float maximum) {
  const runloop::Seconds elapsed = std::max(0.0, time - spring_.start);
  const float end = endOffset(spring_.end, maximum);
  if (elapsed + kTimeTolerance >= kSpringDuration) {
    phase_ = Phase::still;
    return offset_ = end;
  }
  const float outward = spring_.end == End::high ? 1.0f : -1.0f;
  return offset_ = end + outward * spring_.beyondAfter(elapsed);
}

std::optional<runloop::Seconds> AxisMotion::nextChange(float maximum) const {
  switch (phase_) {
    case Phase::gliding: {
      const End heading = glide_.velocity > 0 ? End::high : End::low;
      const runloop::Seconds stop = glide_.duration();
      const std::optional<runloop::Seconds> reach = glide_.timeToReach(endOffset(heading, maximum));
      return glide_.start + std::min(stop, reach.value_or(stop));
    }
    case Phase::springing: return spring_.start + kSpringDuration;
    case Phase::still: break;
  }
  return std::nullopt;
}

void VelocityTracker::reset(runloop::Seconds time, base::Point location) {
  samples_.clear();
  samples_.push_back({time, location});
}

void VelocityTracker::add(runloop::Seconds time, base::Point location) {
  samples_.push_back({time, location});
  const auto recent =
      std::ranges::find_if(samples_, [&](const Sample& sample) { return sample.time >= time - kWindow; });
  samples_.erase(samples_.begin(), recent);
}

base::Point VelocityTracker::velocity() const {
  if (samples_.size() < 2) {
    return {};
  }
  const Sample& oldest = samples_.front();
  const Sample& newest = samples_.back();
  const double elapsed = newest.time - oldest.time;
  if (elapsed <= 0) {
    return {};
  }
  return {static_cast<float>((newest.location.x - oldest.location.x) / elapsed),
          static_cast<float>((newest.location.y - oldest.location.y) / elapsed)};
}

}  // namespace ui::scroll_motion
