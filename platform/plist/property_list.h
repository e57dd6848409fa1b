#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/plist/value.h"

namespace plist {

// Deeper nesting, or (in the binary form, whose objects can be shared) more values once
// shared objects are counted at each place they appear, makes a list unreadable.
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kMaxValues = std::size_t{1} << 18;

// Reads a property list in the XML or the binary form, told apart by the binary form's
// leading "bplist00". nullopt for anything else: empty bytes, an HTML page, a truncated or
// malformed list, text that is not UTF-8, a key that holds a NUL character, or a list beyond
// the limits above.
std::optional<Value> parse(const base::Bytes& bytes);

// The list as XML property-list text, or in the binary form. A string is written up to its
// first NUL character, since libplist takes C strings. Dates are written and read to the
// whole second, and only within the 32-bit range of seconds from 2001.
std::string toXml(const Value& value);
base::Bytes toBinary(const Value& value);

// Lookups in a dictionary. A value that is no dictionary has no keys, so lookups chain
// without checks; a value of another type than the one asked for reads as missing.
const Value* find(const Value& dictionary, std::string_view key);
const std::string* findString(const Value& dictionary, std::string_view key);
const Array* findArray(const Value& dictionary, std::string_view key);

// The integer reading, as a signed 32-bit number: a whole or real number gives its value,
// truncated toward zero and held within the 32-bit limits; true gives 1 and false 0; a text
// gives the decimal integer at its start, after leading white space and an optional sign (0
// when it does not begin with one), also held within the limits. nullopt when the key is
// missing or holds a dictionary, array, data, date or uid.
std::optional<std::int32_t> readInteger(const Value& dictionary, std::string_view key);

// The yes/no reading: a number is yes when it is not zero, a boolean is itself; a text is
// yes when, after leading white space, an optional sign and any leading zeros, it begins
// with Y, y, T, t or a digit from 1 to 9. nullopt as for readInteger.
std::optional<bool> readYesNo(const Value& dictionary, std::string_view key);

}  // namespace plist
