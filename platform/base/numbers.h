#pragma once

#include <cstdint>
#include <string_view>

namespace base {

// The number readings every document uses. All skip leading white space, read the decimal
// number the text begins with (full stop as decimal mark, whatever the locale; no hex, inf
// or nan) and give 0 when the text begins with no number.

// Sign, digits, fraction and exponent; saturates at the largest finite double.
double readDouble(std::string_view text);

// Sign and digits only, up to the first other character; saturates at the 32-bit limits.
std::int32_t readInt32(std::string_view text);

// readDouble truncated toward zero, saturating at the 32-bit limits.
std::int32_t readTruncated(std::string_view text);

// Where a view takes a real value: saturates at the largest finite float.
float narrowToFloat(double value);

// Where a real value becomes a whole number: truncated toward zero, saturating.
std::int32_t truncateToInt32(double value);

// 32-bit arithmetic on document numbers that cannot overflow.
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b);

}  // namespace base
