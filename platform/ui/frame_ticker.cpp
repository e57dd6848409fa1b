#include "platform/ui/frame_ticker.h"

#include <algorithm>
#include <vector>

namespace ui {
namespace {

std::vector<FrameTicker*>& runningTickers() {
  static std::vector<FrameTicker*> tickers;
  return tickers;
}

}  // namespace

void FrameTicker::start() {
  if (running_) {
    return;
  }
  running_ = true;
  runningTickers().push_back(this);
}

void FrameTicker::stop() {
  if (!running_) {
    return;
  }
  running_ = false;
  std::erase(runningTickers(), this);
}

void FrameTicker::tickAll(runloop::Seconds time) {
  // A copy, since callbacks start and stop tickers; a small one, made only while something moves.
  const std::vector<FrameTicker*> tickers = runningTickers();
  for (FrameTicker* ticker : tickers) {
    if (std::ranges::find(runningTickers(), ticker) != runningTickers().end()) {
      ticker->callback_(time);
    }
  }
}

bool FrameTicker::anyRunning() { return !runningTickers().empty(); }

}  // namespace ui
