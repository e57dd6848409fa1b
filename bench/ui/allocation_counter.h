#pragma once

#include <cstdint>

namespace bench {

// Every malloc, calloc and realloc of the process, C libraries included (the benchmark
// program interposes them).
std::uint64_t allocationCount();

}  // namespace bench
