#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

// A broken promise of the code under test: libFuzzer keeps the input that led here.
[[noreturn]] inline void fail(const char* promise) {
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

}  // namespace fuzzsupport
