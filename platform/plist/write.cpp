/*
 * Turns a Value tree into libplist's XML or binary form. newNode picks the libplist constructor
 * for the type held and recurses through newDictionary and newArray, so a second tree of libplist
 * nodes stands complete before it is serialised. Each export holds that tree in an OwnedNode and
 * the output buffer in a pointer with its own deleter, and copies the result out before both go.
 * An empty result means that libplist gave no buffer.
 */
#include <algorithm>
#include <chrono>
#include <limits>
#include <type_traits>

#include "platform/plist/libplist_support.h"
#include "platform/plist/property_list.h"

namespace plist {

namespace {

plist_t newDate(const Date& date) {
  // Rounds down rather than towards zero: half a second before kFrom1970To2001 gives -1, not 0.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(date - Date{kFrom1970To2001}).count();
  // plist_new_date takes 32-bit seconds, so a date beyond about 68 years either way stops at the
  // nearest end instead of wrapping.
  const auto clamped = std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max());
  return plist_new_date(static_cast<std::int32_t>(clamped), 0);
}

plist_t newNode(const Value& value);

plist_t newDictionary(const Dictionary& entries) {
  plist_t node = plist_new_dict();
  // The dictionary takes ownership of the item's node, so freeing the root frees the whole tree.
  for (const auto& [key, item] : entries) plist_dict_set_item(node, key.c_str(), newNode(item));
  return node;
}

plist_t newArray(const Array& items) {
  plist_t node = plist_new_array();
  for (const Value& item : items) plist_array_append_item(node, newNode(item));
  return node;
}

// The caller owns the node it gets.
plist_t newNode(const Value& value) {
  return std::visit(
      [](const auto& content) -> plist_t {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, Dictionary>) return newDictionary(content);
        if constexpr (std::is_same_v<T, Array>) return newArray(content);
        if constexpr (std::is_same_v<T, std::string>) return plist_new_string(content.c_str());
        if constexpr (std::is_same_v<T, std::int64_t>)
          return plist_new_uint(static_cast<std::uint64_t>(content));
        if constexpr (std::is_same_v<T, double>) return plist_new_real(content);
        if constexpr (std::is_same_v<T, bool>) return plist_new_bool(content ? 1 : 0);
        if constexpr (std::is_same_v<T, base::Bytes>)
          return plist_new_data(reinterpret_cast<const char*>(content.data()), content.size());
        if constexpr (std::is_same_v<T, Date>) return newDate(content);
        if constexpr (std::is_same_v<T, Uid>) return plist_new_uid(content.value);
      },
      value.content());
}

// libplist's buffers go back to its own free functions, since its allocator need not match delete.
struct XmlFree {
  void operator()(char* text) const { plist_to_xml_free(text); }
};
struct BinaryFree {
  void operator()(char* bytes) const { plist_to_bin_free(bytes); }
};

}  // namespace

std::string toXml(const Value& value) {
  const OwnedNode root(newNode(value));
  char* rawText = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.get(), &rawText, &length);
  // Owned before the copy, so the buffer is freed even if building the string throws.
  const std::unique_ptr<char, XmlFree> text(rawText);
  return text ? std::string(text.get(), length) : std::string();
}

base::Bytes toBinary(const Value& value) {
  const OwnedNode root(newNode(value));
  char* rawBytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root.get(), &rawBytes, &length);
  const std::unique_ptr<char, BinaryFree> bytes(rawBytes);
  if (!bytes) return {};
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.get());
  return base::Bytes(begin, begin + length);
}

}  // namespace plist
