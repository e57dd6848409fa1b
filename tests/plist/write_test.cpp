/*
 * Checks what the two writers, toXml and toBinary, produce, and how Value stores numbers and dates
 * that the forms cannot hold exactly. The XML text is searched for its parts, the binary form is
 * checked by its leading magic, and dates are written and parsed again.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/base/text.h"
#include "platform/plist/property_list.h"
#include "tests/plist/print.h"

namespace {

using plist::Array;
using plist::Dictionary;
using plist::Value;

TEST(PlistWrite, WritesXmlPropertyListText) {
  const std::string xml = plist::toXml(Dictionary{
      {"url", "http://a.example/config?x=1&y=2"},
      {"status", true},
      {"percent", -3},
      {"fullscreen", Array{Dictionary{{"network", "MobClix"}}}},
  });
  // Looking for parts leaves the order of the keys and the white space between elements open.
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml;
  EXPECT_TRUE(base::contains(xml, "<!DOCTYPE plist PUBLIC")) << xml;
  EXPECT_TRUE(base::contains(xml, "<key>url</key>")) << xml;
  EXPECT_TRUE(base::contains(xml, "<string>http://a.example/config?x=1&amp;y=2</string>")) << xml;
  EXPECT_TRUE(base::contains(xml, "<true/>")) << xml;
  EXPECT_TRUE(base::contains(xml, "<integer>-3</integer>")) << xml;
}

TEST(PlistWrite, WritesTheBinaryForm) {
  const base::Bytes binary = plist::toBinary(Dictionary{{"end_data", 1}});
  EXPECT_EQ(base::viewOf(binary).substr(0, 8), "bplist00");
}

TEST(PlistWrite, UnsignedNumbersBeyondTheSignedRangeStopAtItsTop) {
  // Taken over bit by bit, this number would turn into -1; it becomes 2^63 - 1 instead.
  EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()),
            Value(std::numeric_limits<std::int64_t>::max()));
  // Above the signed 32-bit range, but well within 64 bits, so it is kept exactly.
  EXPECT_EQ(Value(std::uint32_t{4000000000}), Value(std::int64_t{4000000000}));
}

TEST(PlistWrite, DatesGoThroughBothFormsToTheSecond) {
  using std::chrono::seconds;
  // Fractions are dropped downwards, so 86399.999 s reads as 86399. The binary form counts from
  // the start of 2001, where that date is negative, and cutting towards zero there would give
  // 86400.
  const std::pair<plist::Date, plist::Date> cases[] = {
      {plist::Date{seconds{978307200}}, plist::Date{seconds{978307200}}},
      {plist::Date{seconds{86400}}, plist::Date{seconds{86400}}},
      {plist::Date{seconds{2000000000} + std::chrono::milliseconds{999}}, plist::Date{seconds{2000000000}}},
      {plist::Date{seconds{86400} - std::chrono::milliseconds{1}}, plist::Date{seconds{86399}}},
  };
  for (const auto& [written, read] : cases) {
    EXPECT_EQ(plist::parse(plist::toBinary(written)), Value(read));
    EXPECT_EQ(plist::parse(base::bytesFromString(plist::toXml(written))), Value(read));
  }
}

}  // namespace
