#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/runloop/clock.h"

namespace ui {

enum class AnimationCurve { easeInOut = 0, easeIn = 1, easeOut = 2, linear = 3 };

// Shared by every change of one block; filled in when the block is committed.
struct AnimationTiming {
  runloop::Seconds start = 0;
  runloop::Seconds duration = 0;
  AnimationCurve curve = AnimationCurve::easeInOut;
  bool committed = false;
};

// All optional; held weakly by the animation, so a destroyed delegate is never called.
class AnimationDelegate {
 public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStop(const std::string& context, bool finished) {
    (void)context;
    (void)finished;
  }
};

// A block of view changes animated together, in the old platform's style:
//
//   Animation::begin("slide");
//   Animation::setDuration(0.65);
//   Animation::setDelegate(weakSelf);
//   view.setFrame(parked);
//   Animation::commit();
//
// Between begin and commit, setFrame and setAlpha of any view record an animation: the model
// value changes at once, only the drawing moves from the value shown at that moment to the
// new one over the block's duration, starting at commit. The did-stop (delegate and action)
// comes exactly once per committed block, on the main loop, after the duration: also when
// nothing changed, when the duration is 0 (on a later turn, never inside commit) and when the
// views were removed. Until then the block keeps a clock activity of the run loop pending.
// Blocks may nest; the settings apply to the innermost open block. Main thread only.
class Animation {
 public:
  static constexpr runloop::Seconds kDefaultDuration = 0.2;

  static void begin(std::string context = {});
  static void setDuration(runloop::Seconds duration);
  static void setCurve(AnimationCurve curve);
  static void setDelegate(std::weak_ptr<AnimationDelegate> delegate);
  // A did-stop of its own for this block, called while its target lives (like a delegate's
  // chosen selector); it comes after the delegate's.
  static void setDidStop(std::weak_ptr<void> target,
                         std::function<void(const std::string& context, bool finished)> action);
  static void commit();

  static bool isRecording() { return recordingTiming() != nullptr; }
  // The timing that changes made now join: the innermost open block's, or null outside any.
  static std::shared_ptr<const AnimationTiming> recordingTiming();
  // Committed blocks whose did-stop has not been delivered yet.
  static int blocksInFlight();
};

// How far along a curve is at a linear progress from 0 to 1.
float curveProgress(AnimationCurve curve, float linearProgress);

// A property's way from the value shown when it was changed to its model value.
template <typename T>
struct AnimatedValue {
  T from{};
  std::shared_ptr<const AnimationTiming> timing;
};

}  // namespace ui
