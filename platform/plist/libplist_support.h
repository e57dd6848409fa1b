#pragma once

#include <plist/plist.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace plist {

// libplist counts dates in seconds from the first of January 2001.
constexpr std::chrono::seconds kFrom1970To2001{978307200};

struct NodeFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using OwnedNode = std::unique_ptr<void, NodeFree>;

// Keys, iterators and exported buffers that libplist leaves to the caller's free().
struct CFree {
  void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using COwned = std::unique_ptr<T, CFree>;

}  // namespace plist
