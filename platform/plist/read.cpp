/*
 * Turns the bytes of a property list into a Value tree in two stages. parse has readNodes check
 * the limits for the form at hand and let libplist build its node tree; convert then walks that
 * tree, calling itself through the dictionary and array converters. The Value holds copies, so the
 * libplist tree is freed as soon as parse returns. One unreadable node anywhere makes the whole
 * list unreadable, because each level passes nullopt on.
 */
#include <chrono>
#include <cstring>
#include <limits>

#include "platform/base/text.h"
#include "platform/plist/libplist_support.h"
#include "platform/plist/property_list.h"
#include "platform/plist/shape.h"

namespace plist {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";

// Declared ahead because the container converters and convert call each other. The depth is 0 at
// the root and grows by one for each container entered.
std::optional<Value> convert(plist_t node, std::size_t depth);

std::optional<std::string> utf8Text(const char* text, std::size_t length) {
  if (text == nullptr) return std::nullopt;
  std::string copy(text, length);
  if (!base::isValidUtf8(copy)) return std::nullopt;
  return copy;
}

std::optional<Value> convertDictionary(plist_t node, std::size_t depth) {
  plist_dict_iter rawIterator = nullptr;
  plist_dict_new_iter(node, &rawIterator);
  // Owned from here on, so that the early returns in the loop free it too.
  const COwned<void> iterator(rawIterator);
  Dictionary entries;
  for (;;) {
    char* rawKey = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iterator.get(), &rawKey, &item);
    // The key is the caller's to free, whereas the item still belongs to the dictionary node and
    // must not be freed here.
    const COwned<char> key(rawKey);
    // A null item marks the end of the dictionary.
    if (item == nullptr) break;
    if (key == nullptr || !base::isValidUtf8(key.get())) return std::nullopt;
    std::optional<Value> value = convert(item, depth + 1);
    if (!value) return std::nullopt;
    // When a key is repeated, the later entry replaces the earlier one.
    entries.insert_or_assign(std::string(key.get()), std::move(*value));
  }
  return Value(std::move(entries));
}

std::optional<Value> convertArray(plist_t node, std::size_t depth) {
  const std::uint32_t size = plist_array_get_size(node);
  Array items;
  items.reserve(size);
  for (std::uint32_t i = 0; i < size; ++i) {
    // The item is borrowed from the array node. A null one needs no test here, since convert
    // refuses it.
    std::optional<Value> item = convert(plist_array_get_item(node, i), depth + 1);
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
  }
  return Value(std::move(items));
}

std::optional<Value> convertScalar(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t flag = 0;
      plist_get_bool_val(node, &flag);
      return Value(flag != 0);
    }
    case PLIST_UINT: {
      // libplist keeps a whole number as its 64-bit pattern, so negative numbers come back
      // in two's complement.
      std::uint64_t bits = 0;
      plist_get_uint_val(node, &bits);
      // A pattern with all 64 bits set thus becomes -1, and one above the signed maximum reads as
      // negative.
      return Value(static_cast<std::int64_t>(bits));
    }
    case PLIST_REAL: {
      double number = 0;
      plist_get_real_val(node, &number);
      return Value(number);
    }
    case PLIST_STRING: {
      // Not plist_get_string_val: it aborts on a string that holds a NUL character. Such a
      // string ends at its NUL, as libplist's writers would also end it.
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      // strnlen must not be given a null pointer, so the length is then 0 and utf8Text does the
      // refusing. The bound keeps the search for a NUL within the string.
      std::optional<std::string> checked = utf8Text(text, text == nullptr ? 0 : strnlen(text, length));
      if (!checked) return std::nullopt;
      return Value(std::move(*checked));
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      // A null pointer with length 0 is valid empty data and gives an empty Bytes below; only a
      // null with a length is an error.
      if (bytes == nullptr && length != 0) return std::nullopt;
      const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
      return Value(base::Bytes(begin, begin + length));
    }
    case PLIST_DATE: {
      // libplist garbles the fraction of a second of dates before 2001, so none is kept.
      std::int32_t seconds = 0;
      std::int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      // Moves the count from 2001 to 1970: 0 seconds becomes 978307200, and -1 becomes 978307199.
      return Value(Date{kFrom1970To2001 + std::chrono::seconds{seconds}});
    }
    case PLIST_UID: {
      std::uint64_t reference = 0;
      plist_get_uid_val(node, &reference);
      return Value(Uid{reference});
    }
    default:
      // A node of any other type has no counterpart in Value.
      return std::nullopt;
  }
}

std::optional<Value> convert(plist_t node, std::size_t depth) {
  // Bounds the recursion: a node at depth 256 is still converted, one at 257 is not. A null root,
  // left when nothing could be read, also ends here.
  if (node == nullptr || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_DICT:
      return convertDictionary(node, depth);
    case PLIST_ARRAY:
      return convertArray(node, depth);
    default:
      return convertScalar(node);
  }
}

bool isBinary(const base::Bytes& bytes) { return base::viewOf(bytes).starts_with(kBinaryMagic); }

OwnedNode readNodes(const base::Bytes& bytes) {
  plist_t root = nullptr;
  // The cast loses nothing because parse has already refused longer input.
  const auto length = static_cast<std::uint32_t>(bytes.size());
  if (isBinary(bytes)) {
    // Tested before libplist builds any node, since the tree it would build is what the limits are
    // there to bound.
    if (!binaryShapeIsWithin(bytes, kMaxDepth, kMaxValues)) return nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), length, &root);
  } else {
    // XML text holds no NUL character, and libplist would garble a string with one.
    const std::string_view text = base::viewOf(bytes);
    if (text.find('\0') != std::string_view::npos || !xmlNestingIsWithin(text, kMaxDepth)) return nullptr;
    // A terminated copy, so that the XML reader cannot run past the end.
    const std::string terminated(text);
    plist_from_xml(terminated.c_str(), length, &root);
  }
  return OwnedNode(root);
}

}  // namespace

std::optional<Value> parse(const base::Bytes& bytes) {
  // libplist takes the length as a 32-bit number, so a longer input would be cut short by the cast
  // in readNodes.
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  const OwnedNode root = readNodes(bytes);
  return convert(root.get(), 0);
}

}  // namespace plist
