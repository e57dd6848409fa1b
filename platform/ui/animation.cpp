/*
 * Keeps a stack of open animation blocks: begin pushes one, the setters change the innermost, and
 * commit pops it. Changes recorded meanwhile share the block's timing object, which commit fills
 * in place, so all of them start from the same moment. The committed block then lives in a run
 * loop callback until its did-stop is delivered. The stack and the in-flight count are
 * unsynchronised, so all calls belong on one thread.
 */
#include "platform/ui/animation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/log.h"
#include "platform/runloop/run_loop.h"

namespace ui {
namespace {

struct OpenBlock {
  std::string context;
  runloop::Seconds duration = Animation::kDefaultDuration;
  AnimationCurve curve = AnimationCurve::easeInOut;
  std::weak_ptr<AnimationDelegate> delegate;
  std::weak_ptr<void> didStopTarget;
  std::function<void(const std::string&, bool)> didStopAction;
  // Handed out by recordingTiming before the start is known, so commit must write into this object
  // and not replace it.
  std::shared_ptr<AnimationTiming> timing = std::make_shared<AnimationTiming>();
};

std::vector<OpenBlock>& openBlocks() {
  static std::vector<OpenBlock> blocks;
  return blocks;
}

int inFlight = 0;

// A committed block until its did-stop is delivered; also when the loop ends first.
class DidStop {
 public:
  explicit DidStop(OpenBlock block)
      : block_(std::move(block)), activity_(runloop::RunLoop::main().beginActivity(runloop::ActivityKind::clock)) {
    ++inFlight;
  }
  DidStop(const DidStop&) = delete;
  DidStop& operator=(const DidStop&) = delete;
  // If the loop drops the callback undelivered, this still lowers the count and ends the activity,
  // but calls nobody.
  ~DidStop() { finish(); }

  void deliver() {
    // Finishing first means the callbacks already see this block as no longer in flight, and a
    // second delivery does nothing.
    if (!finish()) {
      return;
    }
    if (std::shared_ptr<AnimationDelegate> delegate = block_.delegate.lock()) {
      delegate->animationDidStop(block_.context, true);
    }
    // The locked target stays alive for the whole action, so an action may use a raw pointer to
    // it.
    if (std::shared_ptr<void> target = block_.didStopTarget.lock(); target && block_.didStopAction) {
      block_.didStopAction(block_.context, true);
    }
  }

 private:
  bool finish() {
    if (finished_) {
      return false;
    }
    finished_ = true;
    --inFlight;
    activity_.end();
    return true;
  }

  OpenBlock block_;
  runloop::Activity activity_;
  bool finished_ = false;
};

// A cubic Bézier from (0,0) to (1,1) with the given inner control points, as the old
// platform's timing functions.
float bezier(float x1, float y1, float x2, float y2, float x) {
  auto coordinate = [](float p1, float p2, float t) {
    const float u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
  };
  // Finds the t whose x coordinate matches by halving the range, which works because x rises with
  // t for the curves used here. For easeIn at x = 0.5, the first guess t = 0.5 gives 0.6575, too
  // far, so high becomes 0.5 and t 0.25. The step limit ends the search if rounding keeps it from
  // getting close enough.
  float low = 0;
  float high = 1;
  float t = x;
  for (int step = 0; step < 32; ++step) {
    const float guess = coordinate(x1, x2, t);
    if (std::fabs(guess - x) < 1e-6f) {
      break;
    }
    (guess < x ? low : high) = t;
    t = (low + high) / 2;
  }
  return coordinate(y1, y2, t);
}

}  // namespace

float curveProgress(AnimationCurve curve, float linearProgress) {
  // Progress before the start or past the end holds at the curve's end points.
  const float x = std::clamp(linearProgress, 0.0f, 1.0f);
  switch (curve) {
    case AnimationCurve::easeInOut: return bezier(0.42f, 0, 0.58f, 1, x);
    case AnimationCurve::easeIn: return bezier(0.42f, 0, 1, 1, x);
    case AnimationCurve::easeOut: return bezier(0, 0, 0.58f, 1, x);
    case AnimationCurve::linear: return x;
  }
  return x;
}

void Animation::begin(std::string context) {
  OpenBlock block;
  block.context = std::move(context);
  openBlocks().push_back(std::move(block));
}

void Animation::setDuration(runloop::Seconds duration) {
  if (!openBlocks().empty()) {
    // A negative duration becomes 0, which commit delivers through a post instead of a timer. Like
    // the other setters, this does nothing without an open block.
    openBlocks().back().duration = std::max(0.0, duration);
  }
}

void Animation::setCurve(AnimationCurve curve) {
  if (!openBlocks().empty()) {
    openBlocks().back().curve = curve;
  }
}

void Animation::setDelegate(std::weak_ptr<AnimationDelegate> delegate) {
  if (!openBlocks().empty()) {
    openBlocks().back().delegate = std::move(delegate);
  }
}

void Animation::setDidStop(std::weak_ptr<void> target, std::function<void(const std::string&, bool)> action) {
  if (!openBlocks().empty()) {
    openBlocks().back().didStopTarget = std::move(target);
    openBlocks().back().didStopAction = std::move(action);
  }
}

std::shared_ptr<const AnimationTiming> Animation::recordingTiming() {
  // Null means no block is open. With nested blocks the innermost one's timing counts; nothing is
  // inherited from the outer one.
  return openBlocks().empty() ? nullptr : openBlocks().back().timing;
}

void Animation::commit() {
  if (openBlocks().empty()) {
    base::log("Animation committed without a begin.");
    return;
  }
  OpenBlock block = std::move(openBlocks().back());
  // Popped before any callback is arranged, so later changes belong to the enclosing block, if
  // there is one.
  openBlocks().pop_back();
  if (!runloop::RunLoop::exists()) {
    // Nothing could ever deliver the did-stop; the changes show at once.
    *block.timing = {0, 0, block.curve, true};
    base::log("Animation committed without a run loop: no did-stop will come.");
    return;
  }

  runloop::RunLoop& loop = runloop::RunLoop::main();
  *block.timing = {loop.now(), block.duration, block.curve, true};
  // Read now, because the block is moved away on the next line. The shared_ptr lets the callbacks
  // be copied although DidStop cannot be.
  const runloop::Seconds duration = block.duration;
  auto didStop = std::make_shared<DidStop>(std::move(block));
  if (duration <= 0) {
    // Posted even for a zero duration, so the did-stop does not run inside commit, before the
    // caller has finished its own step.
    loop.post([didStop] { didStop->deliver(); });
  } else {
    loop.scheduleTimer(duration, runloop::Repeat::once, [didStop](runloop::Timer&) { didStop->deliver(); });
  }
}

int Animation::blocksInFlight() { return inFlight; }

}  // namespace ui
