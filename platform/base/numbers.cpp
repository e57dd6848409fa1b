/*
 * Reads numbers from the start of a text and converts between numeric types without overflowing.
 * For real numbers, decimalLength first marks out the part that is a number and only that part
 * goes to from_chars, which would otherwise accept words such as "inf". Whole numbers are
 * accumulated digit by digit, and the narrowing functions test the range before they cast, because
 * an out-of-range cast to an integer is undefined.
 */
#include "platform/base/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/text.h"

namespace base {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipSpace(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  return text;
}

std::size_t skipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

// The length of the leading decimal number of text, 0 when it begins with none.
std::size_t decimalLength(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t integerStart = at;
  at = skipDigits(text, at);
  bool hasDigits = at > integerStart;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fractionEnd = skipDigits(text, at + 1);
    hasDigits = hasDigits || fractionEnd > at + 1;
    at = fractionEnd;
  }
  if (!hasDigits) return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t exponentEnd = skipDigits(text, exponent);
    // An exponent counts only if it has digits: "1e+" has length 1 and reads as 1.
    if (exponentEnd > exponent) at = exponentEnd;
  }
  return at;
}

}  // namespace

double readDouble(std::string_view text) {
  text = skipSpace(text);
  const std::size_t length = decimalLength(text);
  if (length == 0) return 0;
  std::string_view number = text.substr(0, length);
  const bool negative = number.front() == '-';
  // from_chars takes no leading plus sign.
  if (number.front() == '+' || negative) number.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  // from_chars leaves value untouched on this error, so the result has to be set here.
  if (error == std::errc::result_out_of_range) {
    // Too large saturates; too small is zero. A too-small mantissa has a negative exponent.
    const bool tiny = number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::max();
  }
  return negative ? -value : value;
}

std::int32_t readInt32(std::string_view text) {
  text = skipSpace(text);
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++at;
  std::int64_t value = 0;
  // One above the largest value, 2147483648, so that the smallest negative number can be held
  // before its sign is applied.
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    value = value * 10 + (text[at] - '0');
    // Clamping at every digit keeps the next multiplication by ten well within 64 bits, however
    // long the text is.
    if (value > limit) value = limit;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return value >= limit ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(value);
}

// Unlike readInt32 it honours fraction and exponent: "1e3" gives 1000, not 1, and "-2.7" gives -2.
std::int32_t readTruncated(std::string_view text) { return truncateToInt32(readDouble(text)); }

// Infinities become the largest finite values too, while a NaN fails both comparisons and stays
// NaN.
float narrowToFloat(double value) {
  constexpr double top = std::numeric_limits<float>::max();
  if (value > top) return std::numeric_limits<float>::max();
  if (value < -top) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

std::int32_t truncateToInt32(double value) {
  // NaN would pass both range checks below and reach the cast.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
  // The sum is formed in 64 bits, where two 32-bit numbers always fit: 2147483647 plus 1 is then
  // cut back to 2147483647.
  const std::int64_t sum = std::int64_t{a} + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

}  // namespace base
