/*
 * Looks up dictionary entries and reads them leniently as an integer or a yes/no. Every lookup
 * goes through find, which answers null both for a missing key and for a value that is no
 * dictionary. The two readings then visit the value's content and choose a rule by its exact type.
 * Pointers handed out point into the dictionary given, so they last only as long as it does and
 * its entry stays in place.
 */
#include <limits>
#include <type_traits>

#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/plist/property_list.h"

namespace plist {

namespace {

// Compares in 64 bits before narrowing, so 3000000000 gives 2147483647 and does not wrap to a
// negative number.
std::int32_t clampToInt32(std::int64_t number) {
  if (number > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (number < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(number);
}

bool textReadsAsYes(std::string_view text) {
  text = base::trim(text);
  // One sign only: "--1" keeps its second "-" and so reads as no.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  while (!text.empty() && text.front() == '0') text.remove_prefix(1);
  // Nothing is left of "", "-" or "000", and front() needs at least one character. "-007" leaves
  // "7", a yes, while "0.5" leaves ".5", a no.
  if (text.empty()) return false;
  const char first = text.front();
  return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
}

std::optional<std::int32_t> integerReading(const Value& value) {
  return std::visit(
      [](const auto& content) -> std::optional<std::int32_t> {
        using T = std::decay_t<decltype(content)>;
        // The test is made at compile time for each type, so a branch that would not compile for,
        // say, an array is left out. Types without a branch fall through to nullopt.
        if constexpr (std::is_same_v<T, std::int64_t>) return clampToInt32(content);
        if constexpr (std::is_same_v<T, double>) return base::truncateToInt32(content);
        if constexpr (std::is_same_v<T, bool>) return content ? 1 : 0;
        if constexpr (std::is_same_v<T, std::string>) return base::readInt32(content);
        return std::nullopt;
      },
      value.content());
}

std::optional<bool> yesNoReading(const Value& value) {
  return std::visit(
      [](const auto& content) -> std::optional<bool> {
        using T = std::decay_t<decltype(content)>;
        // Compared without truncating, so 0.5 is yes although its integer reading is 0; a NaN is
        // yes too.
        if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) return content != 0;
        if constexpr (std::is_same_v<T, bool>) return content;
        if constexpr (std::is_same_v<T, std::string>) return textReadsAsYes(content);
        return std::nullopt;
      },
      value.content());
}

}  // namespace

const Value* find(const Value& dictionary, std::string_view key) {
  const Dictionary* entries = dictionary.as<Dictionary>();
  if (entries == nullptr) return nullptr;
  const auto found = entries->find(key);
  return found == entries->end() ? nullptr : &found->second;
}

const std::string* findString(const Value& dictionary, std::string_view key) {
  const Value* value = find(dictionary, key);
  // Null stands for a missing key and for a value of another type alike; a caller that must tell
  // them apart needs find.
  return value == nullptr ? nullptr : value->as<std::string>();
}

const Array* findArray(const Value& dictionary, std::string_view key) {
  const Value* value = find(dictionary, key);
  return value == nullptr ? nullptr : value->as<Array>();
}

std::optional<std::int32_t> readInteger(const Value& dictionary, std::string_view key) {
  const Value* value = find(dictionary, key);
  return value == nullptr ? std::nullopt : integerReading(*value);
}

std::optional<bool> readYesNo(const Value& dictionary, std::string_view key) {
  const Value* value = find(dictionary, key);
  return value == nullptr ? std::nullopt : yesNoReading(*value);
}

}  // namespace plist
