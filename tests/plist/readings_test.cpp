/*
 * Pins down how single values are read out of a property list: readInteger and readYesNo convert
 * numbers, booleans and texts, while find, findString and findArray look up without converting.
 * Most cases put one value under "key" with holding and read it back, so lookup and conversion are
 * tested together. A missing key or a type without a reading gives nullopt or a null pointer,
 * which is kept apart from 0, false and the empty text. The last test takes the same readings from
 * parsed XML.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "platform/plist/property_list.h"
#include "tests/plist/print.h"

namespace {

using plist::Array;
using plist::Dictionary;
using plist::Value;

// Readings are 32 bits wide, although a list holds 64-bit numbers; what lies beyond is held at
// these two ends.
constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kBottom = std::numeric_limits<std::int32_t>::min();

// The readings take a dictionary and a key, so a bare value has to be wrapped before it can be
// read.
Value holding(Value value) { return Value(Dictionary{{"key", std::move(value)}}); }

// Values of the types that have no reading.
const Value kUnreadable[] = {Dictionary{{"key", 1}}, Array{1}, base::Bytes{1},
                             plist::Date{std::chrono::seconds{1}}, plist::Uid{1}};

TEST(PlistReadings, IntegerReadingOfNumbersBooleansAndTexts) {
  // Numbers are clamped, not cut: 4294967297 is 2^32 + 1 and would read as 1 from its low 32 bits.
  // Reals lose their fraction towards zero. A text is read past leading white space and one sign
  // up to the first character that is no digit, so "0x10" gives 0 and "1.9" gives 1. A text
  // without a number gives 0, not nullopt.
  const std::pair<Value, std::int32_t> cases[] = {
      {1, 1},
      {0, 0},
      {-5, -5},
      {kTop, kTop},
      {std::int64_t{kTop} + 1, kTop},
      {std::int64_t{4294967297}, kTop},
      {std::int64_t{kBottom} - 1, kBottom},
      {1.99, 1},
      {-1.99, -1},
      {1e300, kTop},
      {-1e300, kBottom},
      {true, 1},
      {false, 0},
      {"1", 1},
      {"  \t\n42abc", 42},
      {"+7", 7},
      {"-3", -3},
      {"007", 7},
      {"1.9", 1},
      {"0x10", 0},
      {"abc", 0},
      {"", 0},
      {"- 3", 0},
      {"yes", 0},
      {"99999999999", kTop},
      {"-99999999999", kBottom},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(plist::readInteger(holding(value), "key"), expected) << plist::toXml(value);
  }
}

TEST(PlistReadings, YesNoReadingOfNumbersBooleansAndTexts) {
  // A number is yes unless it is zero, at its full width: 2^40 has 32 low zero bits and still
  // counts. In a text, white space, one sign and zeros are skipped, then the next character
  // decides: y, t (in either case) or 1 to 9 mean yes. So "0y" is yes, while "0.5" stops at the
  // point and is no, unlike the number 0.25.
  const std::pair<Value, bool> cases[] = {
      {true, true},
      {false, false},
      {1, true},
      {0, false},
      {-1, true},
      {2, true},
      {std::int64_t{1} << 40, true},
      {0.0, false},
      {0.25, true},
      {"YES", true},
      {"yes", true},
      {"true", true},
      {"T", true},
      {"1", true},
      {"9", true},
      {"007", true},
      {"-1", true},
      {"+y", true},
      {"  \tY", true},
      {"0y", true},
      {"NO", false},
      {"no", false},
      {"false", false},
      {"0", false},
      {"000", false},
      {"-0", false},
      {"", false},
      {"   ", false},
      {"x", false},
      {"--1", false},
      {"0.5", false},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(plist::readYesNo(holding(value), "key"), expected) << plist::toXml(value);
  }
}

TEST(PlistReadings, MissingKeysAndOtherTypesReadAsMissing) {
  for (const Value& value : kUnreadable) {
    EXPECT_EQ(plist::readInteger(holding(value), "key"), std::nullopt) << plist::toXml(value);
    EXPECT_EQ(plist::readYesNo(holding(value), "key"), std::nullopt) << plist::toXml(value);
    EXPECT_EQ(plist::findString(holding(value), "key"), nullptr) << plist::toXml(value);
  }
  // The number has an integer reading, but findString and findArray do not convert and find
  // nothing.
  const Value entry = holding(1);
  EXPECT_EQ(plist::readInteger(entry, "Key"), std::nullopt) << "keys keep their case";
  EXPECT_EQ(plist::readYesNo(entry, "other"), std::nullopt);
  EXPECT_EQ(plist::find(entry, "other"), nullptr);
  EXPECT_EQ(plist::findString(entry, "key"), nullptr);
  EXPECT_EQ(plist::findArray(entry, "key"), nullptr);
}

TEST(PlistReadings, AValueThatIsNoDictionaryHasNoKeys) {
  // The array holds a dictionary that has the key; a lookup must not go down into it.
  const Value notDictionaries[] = {Array{holding(1)}, "key", 1, true};
  for (const Value& value : notDictionaries) {
    EXPECT_EQ(plist::find(value, "key"), nullptr) << plist::toXml(value);
    EXPECT_EQ(plist::readInteger(value, "key"), std::nullopt) << plist::toXml(value);
  }
}

TEST(PlistReadings, LookupsFollowNestedDictionariesAndArrays) {
  const Value root = Dictionary{
      {"lists",
       Dictionary{{"fullscreen", Array{Dictionary{{"network", "KestrinFS"}, {"percent", "25"}}, 7}}}},
      {"empty", ""},
  };
  const Array* fullscreen = plist::findArray(*plist::find(root, "lists"), "fullscreen");
  ASSERT_NE(fullscreen, nullptr);
  // Ends the test before the indexing below could reach past the end.
  ASSERT_EQ(fullscreen->size(), 2u);
  EXPECT_EQ(*plist::findString((*fullscreen)[0], "network"), "KestrinFS");
  EXPECT_EQ(plist::readInteger((*fullscreen)[0], "percent"), 25);
  EXPECT_EQ(plist::readInteger((*fullscreen)[1], "percent"), std::nullopt)
      << "an entry that is no dictionary";
  ASSERT_NE(plist::findString(root, "empty"), nullptr);
  EXPECT_EQ(*plist::findString(root, "empty"), "");
}

// The readings as a configuration reply brings them, through the XML reader.
TEST(PlistReadings, ReadingsOfAParsedConfiguration) {
  const std::optional<Value> root = plist::parse(base::bytesFromString(R"(<plist><dict>
      <key>startup</key><integer>1</integer>
      <key>menu</key><string>1</string>
      <key>level</key><true/>
      <key>always</key><integer>2</integer>
      <key>wrapped</key><integer>4294967297</integer>
      <key>huge</key><integer>18446744073709551615</integer>
      <key>negative</key><integer>-1</integer>
      <key>worded</key><string>one</string>
      <key>status</key><string>NO</string>
      <key>list</key><array/>
    </dict></plist>)"));
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(plist::readInteger(*root, "startup"), 1);
  EXPECT_EQ(plist::readInteger(*root, "menu"), 1);
  EXPECT_EQ(plist::readInteger(*root, "level"), 1);
  EXPECT_EQ(plist::readInteger(*root, "always"), 2);
  EXPECT_EQ(plist::readInteger(*root, "wrapped"), kTop) << "a large number is not cut to its low bits";
  // 2^64 - 1 does not fit a signed 64-bit number. Which reading it gets is left open, as long as
  // it is not taken for 1.
  EXPECT_NE(plist::readInteger(*root, "huge"), 1);
  EXPECT_EQ(plist::readInteger(*root, "negative"), -1);
  EXPECT_EQ(plist::readInteger(*root, "worded"), 0);
  EXPECT_EQ(plist::readYesNo(*root, "status"), false);
  EXPECT_EQ(plist::readYesNo(*root, "list"), std::nullopt);
  // The missing key gives nullopt, so the caller's default applies; a reading of false would
  // override it and fail here.
  EXPECT_EQ(plist::readYesNo(*root, "absent").value_or(true), true);
}

}  // namespace
