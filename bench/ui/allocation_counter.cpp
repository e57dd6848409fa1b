#include "bench/ui/allocation_counter.h"

#include <atomic>
#include <cstddef>

// glibc's own entry points; defining malloc here makes every library of the process call
// through these, so that the count sees cairo's and Pango's allocations too.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);

namespace {
std::atomic<std::uint64_t> count{0};
}

extern "C" void* malloc(std::size_t size) {
  count.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t number, std::size_t size) {
  count.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(number, size);
}

extern "C" void* realloc(void* pointer, std::size_t size) {
  count.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(pointer, size);
}

namespace bench {

std::uint64_t allocationCount() { return count.load(std::memory_order_relaxed); }

}  // namespace bench
