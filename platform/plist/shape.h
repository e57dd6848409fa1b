#pragma once

#include <cstddef>
#include <string_view>

#include "platform/base/bytes.h"

namespace plist {

// libplist frees a tree, and reads the binary form, by recursing once per nesting level, and
// its binary reader copies a shared object at every place it is referred to: a list of a few
// hundred bytes could exhaust the stack or the memory. These tests run before libplist sees
// the bytes and build nothing.

// Whether the binary list's object table is well formed enough to walk, free of cycles, at
// most maxDepth levels deep below its top object and at most maxValues values large once
// every reference is counted, and whether every dictionary key is a text without a NUL
// character (libplist aborts the process on any other key it hands over).
bool binaryShapeIsWithin(const base::Bytes& bytes, std::size_t maxDepth, std::size_t maxValues);

// Whether the XML text nests dictionaries and arrays at most maxDepth levels below the root.
// Tags inside comments and CDATA count too, which can only make the answer stricter.
bool xmlNestingIsWithin(std::string_view text, std::size_t maxDepth);

}  // namespace plist
