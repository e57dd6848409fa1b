#include "platform/base/text.h"

#include <gtest/gtest.h>

namespace base {
namespace {

struct Utf8Case {
  std::string bytes;
  bool valid;
};

TEST(Utf8, AcceptsOnlyWellFormedText) {
  const Utf8Case cases[] = {
      {"", true},
      {"plain", true},
      {"caf\xC3\xA9", true},                 // é
      {"\xE2\x82\xAC", true},                // €
      {"\xF0\x9F\x98\x80", true},            // an emoji
      {"\xC3", false},                       // truncated
      {"\xC0\xAF", false},                   // overlong slash
      {"\xE0\x80\xAF", false},               // overlong, three bytes
      {"\xED\xA0\x80", false},               // a surrogate
      {"\xF4\x90\x80\x80", false},           // past U+10FFFF
      {"\x80", false},                       // a lone continuation
      {"ok\xFF", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(decodeUtf8(bytesFromString(c.bytes)).has_value(), c.valid) << c.bytes;
  }
}

TEST(Text, TrimsAndFoldsAsciiOnly) {
  EXPECT_EQ(trim("  \t a b \n"), "a b");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(toLowerAscii("MeNU \xC3\x89"), "menu \xC3\x89");
  EXPECT_TRUE(equalsIgnoringCase("Identity", "IDENTITY"));
  EXPECT_FALSE(equalsIgnoringCase("quiz", "quizzes"));
  EXPECT_TRUE(contains("xx<menu version", "<menu"));
  EXPECT_FALSE(contains("<MENU", "<menu"));
}

}  // namespace
}  // namespace base
