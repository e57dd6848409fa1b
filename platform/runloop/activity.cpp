#include "platform/runloop/activity.h"

namespace runloop {

namespace {
std::atomic<int>& counterOf(ActivityCounters& counters, ActivityKind kind) {
  switch (kind) {
    case ActivityKind::outside:
      return counters.outside;
    case ActivityKind::reply:
      return counters.reply;
    case ActivityKind::clock:
      break;
  }
  return counters.clock;
}
}  // namespace

Activity::Activity(std::shared_ptr<ActivityCounters> counters, ActivityKind kind)
    : counters_(std::move(counters)), kind_(kind) {
  ++counterOf(*counters_, kind_);
}

Activity::Activity(Activity&& other) noexcept : counters_(std::move(other.counters_)), kind_(other.kind_) {}

Activity& Activity::operator=(Activity&& other) noexcept {
  if (this != &other) {
    end();
    counters_ = std::move(other.counters_);
    kind_ = other.kind_;
  }
  return *this;
}

Activity::~Activity() { end(); }

void Activity::changeKind(ActivityKind kind) {
  if (counters_ && kind != kind_) {
    ++counterOf(*counters_, kind);
    --counterOf(*counters_, kind_);
  }
  kind_ = kind;
}

void Activity::end() {
  if (counters_) {
    --counterOf(*counters_, kind_);
    counters_.reset();
  }
}

}  // namespace runloop
