#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/wall_clock.h"

namespace plist {

class Value;

// Keys are compared exactly, with case; lookups take a string_view without a copy.
using Dictionary = std::map<std::string, Value, std::less<>>;
using Array = std::vector<Value>;
using Date = base::WallTime;

// A keyed archiver's object reference; only the binary form has it.
struct Uid {
  std::uint64_t value = 0;
  friend bool operator==(const Uid&, const Uid&) = default;
};

// One node of a property list, held by value: copying copies the whole subtree. Strings are
// UTF-8. Whole numbers are signed 64-bit, as the binary form stores them.
class Value {
 public:
  using Content =
      std::variant<Dictionary, Array, std::string, std::int64_t, double, bool, base::Bytes, Date, Uid>;

  // An empty dictionary.
  Value() = default;
  Value(Dictionary dictionary) : content_(std::move(dictionary)) {}
  Value(Array array) : content_(std::move(array)) {}
  Value(std::string text) : content_(std::move(text)) {}
  Value(std::string_view text) : content_(std::string(text)) {}
  Value(const char* text) : content_(std::string(text)) {}
  // Any integer type; unsigned values beyond the signed 64-bit range stop at its top.
  template <std::integral Integer>
    requires(!std::same_as<Integer, bool>)
  Value(Integer number) : content_(toInt64(number)) {}
  Value(double number) : content_(number) {}
  Value(bool flag) : content_(flag) {}
  Value(base::Bytes data) : content_(std::move(data)) {}
  Value(Date date) : content_(date) {}
  Value(Uid uid) : content_(uid) {}

  // The value as T, or nullptr when it holds another type.
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&content_);
  }
  const Content& content() const { return content_; }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  template <std::integral Integer>
  static std::int64_t toInt64(Integer number) {
    if constexpr (std::is_unsigned_v<Integer> && sizeof(Integer) >= sizeof(std::int64_t)) {
      constexpr auto top = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      return static_cast<std::int64_t>(number > top ? top : number);
    } else {
      return static_cast<std::int64_t>(number);
    }
  }

  Content content_;
};

}  // namespace plist
