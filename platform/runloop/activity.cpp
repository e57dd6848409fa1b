#include "platform/runloop/activity.h"

namespace runloop {

namespace {

// Each kind's count takes this many bits of the word: room for two million pieces of work.
constexpr int kCountBits = 21;
constexpr std::uint64_t kCountMask = (std::uint64_t{1} << kCountBits) - 1;

int shiftOf(ActivityKind kind) {
  switch (kind) {
    case ActivityKind::outside:
      return 0;
    case ActivityKind::reply:
      return kCountBits;
    case ActivityKind::clock:
      break;
  }
  return 2 * kCountBits;
}

std::uint64_t oneOf(ActivityKind kind) { return std::uint64_t{1} << shiftOf(kind); }

int countIn(std::uint64_t packed, ActivityKind kind) {
  return static_cast<int>((packed >> shiftOf(kind)) & kCountMask);
}

}  // namespace

ActivityCounts ActivityCounters::counts() const {
  const std::uint64_t packed = packed_.load();
  return {countIn(packed, ActivityKind::outside), countIn(packed, ActivityKind::reply),
          countIn(packed, ActivityKind::clock)};
}

void ActivityCounters::add(ActivityKind kind) { packed_ += oneOf(kind); }

void ActivityCounters::remove(ActivityKind kind) { packed_ -= oneOf(kind); }

// Unsigned arithmetic wraps, so one addition takes one from the first count and gives it to
// the second.
void ActivityCounters::move(ActivityKind from, ActivityKind to) { packed_ += oneOf(to) - oneOf(from); }

Activity::Activity(std::shared_ptr<ActivityCounters> counters, ActivityKind kind)
    : counters_(std::move(counters)), kind_(kind) {
  counters_->add(kind_);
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
  if (counters_ && kind != kind_) counters_->move(kind_, kind);
  kind_ = kind;
}

void Activity::end() {
  if (counters_) {
    counters_->remove(kind_);
    counters_.reset();
  }
}

}  // namespace runloop
