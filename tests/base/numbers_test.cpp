/*
 * Pins down how texts become numbers: the number at the start counts, what follows it is ignored,
 * and a text that does not begin with one gives 0. Values out of range stop at the nearest limit.
 * readInt32 takes a sign and digits only, while readTruncated reads the full decimal form and then
 * cuts it toward zero.
 */
#include "platform/base/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

namespace base {
namespace {

struct DoubleCase {
  const char* text;
  double expected;
};

// An unfinished exponent is dropped without spoiling the number, so "1e" and "1e+" give 1. Unlike
// strtod, hexadecimal, inf and nan are not accepted: "0x1A" gives the 0 before the x. Too large a
// value gives DBL_MAX, not infinity.
TEST(ReadDouble, ReadsTheLeadingDecimalNumber) {
  const DoubleCase cases[] = {
      {"12.5", 12.5},      {"  12.5pt", 12.5}, {"\t\n-3", -3},     {"+4.25", 4.25}, {".5", 0.5},
      {"5.", 5},           {"1e3", 1000},      {"1e", 1},          {"1e+", 1},      {"2E-2", 0.02},
      {"", 0},             {"   ", 0},         {"abc", 0},         {"-", 0},        {".", 0},
      {"0x1A", 0},         {"inf", 0},         {"nan", 0},         {"- 3", 0},      {"1,5", 1},
      {"1e999", DBL_MAX},  {"-1e999", -DBL_MAX}, {"1e-999", 0},    {"007", 7},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(readDouble(c.text), c.expected) << '"' << c.text << '"';
  }
}

struct IntCase {
  const char* text;
  std::int32_t expected;
};

// The e ends the digits, so "1e3" is 1 here but 1000 for readTruncated.
TEST(ReadInt32, ReadsSignAndDigitsAndSaturates) {
  const IntCase cases[] = {
      {"16", 16},           {"  16px", 16},          {"-7", -7},           {"+7", 7},
      {"3.9", 3},           {"-3.9", -3},            {"1e3", 1},           {"abc", 0},
      {"", 0},              {"- 1", 0},              {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<std::int32_t>::max()},
      {"99999999999999999999", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-99999999999999999999", std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readInt32(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ReadTruncated, TruncatesTowardZeroAndSaturates) {
  const IntCase cases[] = {
      {"2.9", 2}, {"-2.9", -2}, {"1e3", 1000}, {"0.2", 0}, {"x", 0},
      {"1e20", std::numeric_limits<std::int32_t>::max()},
      {"-1e20", std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readTruncated(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(Narrowing, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(narrowToFloat(1e300), FLT_MAX);
  EXPECT_EQ(narrowToFloat(-1e300), -FLT_MAX);
  EXPECT_FLOAT_EQ(narrowToFloat(0.25), 0.25f);
  // NaN has no nearest limit, and casting it to an integer is undefined behaviour, so the result
  // is set to 0.
  EXPECT_EQ(truncateToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(saturatingAdd(std::numeric_limits<std::int32_t>::max(), 1), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturatingAdd(std::numeric_limits<std::int32_t>::min(), -1), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(saturatingAdd(-5, 3), -2);
}

}  // namespace
}  // namespace base
