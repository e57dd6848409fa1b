#pragma once

#include <cstdint>

#include "platform/base/random.h"

namespace testsupport {

// Every chance draw gives this value while the holder lives. A weighted pick of
// advertisements picks nothing on a draw of 0, one time in a hundred with the real
// generator; a test that expects an advertisement fixes the draw.
class FixedChanceDraw {
 public:
  explicit FixedChanceDraw(std::uint32_t value) {
    base::chance_random::setSource([value] { return value; });
  }
  ~FixedChanceDraw() { base::chance_random::setSource({}); }
  FixedChanceDraw(const FixedChanceDraw&) = delete;
  FixedChanceDraw& operator=(const FixedChanceDraw&) = delete;
};

}  // namespace testsupport
