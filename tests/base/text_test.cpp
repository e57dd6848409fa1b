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

// Long ASCII runs are checked a word at a time: a sequence anywhere in or across a word, and
// a bad byte in the last short run, must be judged as on its own.
TEST(Utf8, JudgesASequenceWhereverItFallsAmongAsciiWords) {
  const Utf8Case sequences[] = {
      {"\xC3\xA9", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},
      {"\xED\xA0\x80", false},
      {"\x80", false},
      {"\xFF", false},
  };
  for (const auto& sequence : sequences) {
    for (std::size_t before = 0; before <= 17; ++before) {
      for (std::size_t after : {0, 1, 7, 8, 9, 16}) {
        const std::string text = std::string(before, 'a') + sequence.bytes + std::string(after, 'z');
        EXPECT_EQ(isValidUtf8(text), sequence.valid) << before << " + " << sequence.bytes << " + " << after;
      }
    }
  }
  EXPECT_TRUE(isValidUtf8(std::string(4096, 'x')));
  EXPECT_TRUE(isValidUtf8(std::string_view("\0\0\0\0\0\0\0\0\0", 9)));
  EXPECT_FALSE(isValidUtf8(std::string(4096, 'x') + "\xC3\x28" + std::string(64, 'x')));
}

TEST(Text, TrimsAndFoldsAsciiOnly) {
  EXPECT_EQ(trim("  \t a b \n"), "a b");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(toLowerAscii("MeNU \xC3\x89"), "menu \xC3\x89");
  EXPECT_TRUE(equalsIgnoringCase("Identity", "IDENTITY"));
  EXPECT_FALSE(equalsIgnoringCase("quiz", "quizzes"));
  EXPECT_TRUE(startsWithIgnoringCase("HTTPS://host/", "https:"));
  EXPECT_TRUE(startsWithIgnoringCase("BoldItalic", "bold"));
  EXPECT_FALSE(startsWithIgnoringCase("http", "https"));
  EXPECT_FALSE(startsWithIgnoringCase("Xbold", "bold"));
  EXPECT_EQ(hashIgnoringCase("Quiz_7 \xC3\x89"), hashIgnoringCase("qUIZ_7 \xC3\x89"));
  EXPECT_NE(hashIgnoringCase("quiz_7"), hashIgnoringCase("quiz_8"));
  EXPECT_NE(hashIgnoringCase("\xC3\x89"), hashIgnoringCase("\xC3\xA9")) << "only ASCII letters fold";
  EXPECT_TRUE(contains("xx<menu version", "<menu"));
  EXPECT_FALSE(contains("<MENU", "<menu"));
}

}  // namespace
}  // namespace base
