/*
 * Checks what plist::parse accepts, refuses and builds, for the XML and the binary form. Lists
 * come from fixtures, from XML text wrapped by xmlList, from the library's own writers and from
 * BinaryBuilder, which can lay out lists with shared, cyclic or broken references. An accepted
 * list is compared as a whole Value or looked into with the find and read functions; a refused one
 * must give nullopt. The limits on depth and on the number of values are tested on both sides of
 * their edge.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/plist/property_list.h"
#include "tests/plist/binary_builder.h"
#include "tests/plist/print.h"
#include "tests/support/fixture_file.h"

namespace {

using plist::Array;
using plist::Dictionary;
using plist::Value;

base::Bytes readFixture(const std::string& name) { return base::bytesFromString(testsupport::fixtureFile(name)); }

// Wraps the body in the XML declaration and the plist element, so that a test gives just the value
// it is about. The body goes in unescaped and with its full length, so broken markup or a NUL byte
// reaches the parser as written.
base::Bytes xmlList(std::string_view body) {
  return base::bytesFromString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" +
                               std::string(body) + "</plist>");
}

// All opening texts come before all closing ones, so the innermost element is empty: "<array>" and
// "</array>" with 2 levels give "<array><array></array></array>".
std::string nested(const std::string& open, const std::string& close, std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += open;
  for (std::size_t i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(PlistParse, ReadsAServerConfigurationInTheXmlForm) {
  const std::optional<Value> root = plist::parse(readFixture("configuration.xml"));
  ASSERT_TRUE(root.has_value());
  ASSERT_NE(root->as<Dictionary>(), nullptr);

  const Array* fullscreen = plist::findArray(*root, "fullscreen");
  ASSERT_NE(fullscreen, nullptr);
  ASSERT_EQ(fullscreen->size(), 3u);
  EXPECT_EQ(*plist::findString((*fullscreen)[0], "key0"), "http://store.example/app?id=1&x=2");
  EXPECT_EQ((*fullscreen)[1], Value("not an entry"));
  EXPECT_EQ(plist::findString((*fullscreen)[1], "network"), nullptr);
  EXPECT_EQ(*plist::findString((*fullscreen)[2], "network"), "MobClix");
  EXPECT_EQ(plist::findString((*fullscreen)[2], "key0"), nullptr) << "a number is no text";

  EXPECT_EQ(plist::findArray(*root, "other"), nullptr) << "a dictionary is no array";
  const Array* analytic = plist::findArray(*root, "analytic");
  ASSERT_NE(analytic, nullptr);
  EXPECT_EQ(*plist::findString(analytic->front(), "key0"), "a1b2c3 \u2603");

  const std::string* mediationKey = plist::findString(*root, "adwhirl_key");
  // A null pointer means that there is no text under the key, an empty string that there is one
  // without characters. Callers can tell the two apart.
  ASSERT_NE(mediationKey, nullptr) << "the empty text is present";
  EXPECT_TRUE(mediationKey->empty());

  EXPECT_EQ(plist::readInteger(*root, "fullscreen_show_in_startup"), 1);
  EXPECT_EQ(plist::readInteger(*root, "fullscreen_show_in_mainmenu"), 1);
  EXPECT_EQ(plist::readInteger(*root, "fullscreen_show_in_between_level"), 1);
  EXPECT_EQ(plist::readInteger(*root, "fullscreen_show_always"), 2);
  EXPECT_EQ(plist::readInteger(*root, "other_show_in_startup"), 1);
  EXPECT_EQ(plist::readInteger(*root, "other_show_in_mainmenu"), std::nullopt);
  // Says no more than that the reading is not 1; a missing reading would pass as well.
  EXPECT_NE(plist::readInteger(*root, "other_show_always"), 1);
  EXPECT_EQ(plist::readYesNo(*root, "status"), true);
  EXPECT_EQ(plist::readInteger((*fullscreen)[0], "percent"), 60);
  EXPECT_EQ(plist::readInteger((*fullscreen)[2], "percent"), 40);
  EXPECT_EQ(plist::readInteger(analytic->front(), "appstore_mode"), 1);

  const Value* endData = plist::find(*root, "end_data");
  ASSERT_NE(endData, nullptr);
  const plist::Date expected = plist::Date{std::chrono::seconds{1299215167}};
  EXPECT_EQ(*endData, Value(expected));
}

TEST(PlistParse, ReadsEveryTypeOfTheXmlForm) {
  const std::optional<Value> root = plist::parse(xmlList(R"(<array>
      <string>caf&#233; &lt;b&gt;</string>
      <integer>-42</integer>
      <integer>9223372036854775807</integer>
      <real>2.5</real>
      <true/>
      <false/>
      <data>AAEC/w==</data>
      <date>2001-01-01T00:00:01Z</date>
      <dict/>
      <array/>
    </array>)"));
  ASSERT_TRUE(root.has_value());
  // Values compare by type and content. A plain int such as -42 equals the parsed 64-bit number,
  // and dates count seconds from the Unix epoch.
  const Value expected(Array{"caf\u00e9 <b>", -42, std::int64_t{9223372036854775807}, 2.5, true, false,
                             base::Bytes{0x00, 0x01, 0x02, 0xFF},
                             plist::Date{std::chrono::seconds{978307201}}, Dictionary{}, Array{}});
  EXPECT_EQ(*root, expected);
}

TEST(PlistParse, ReadsTheBinaryFormLaidOutByHand) {
  // Objects refer to one another by the index that add returns, so the children are added before
  // the array and the dictionary that hold them. The top object may stand anywhere; here it is the
  // last one.
  BinaryBuilder list;
  const auto url = list.addAscii("url");
  const auto address = list.addAscii("http://a.example/c");
  const auto name = list.addAscii("name");
  // The last two units are a surrogate pair for one character: 0x10000 + (0xD83D - 0xD800) * 0x400
  // + (0xDE00 - 0xDC00) = 0x1F600. Converting the units one by one would give invalid UTF-8.
  const auto snowman = list.addUtf16({0x0053, 0x2603, 0xD83D, 0xDE00});
  const auto flags = list.addAscii("flags");
  const auto yes = list.addTrue();
  const auto seven = list.addInteger(7);
  const auto array = list.addArray({static_cast<std::uint8_t>(yes), static_cast<std::uint8_t>(seven)});
  // Keys and values are two lists of equal length, matched by position: the third key, "flags",
  // gets the third value, the array.
  const auto root = list.addDictionary(
      {static_cast<std::uint8_t>(url), static_cast<std::uint8_t>(name), static_cast<std::uint8_t>(flags)},
      {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(snowman),
       static_cast<std::uint8_t>(array)});

  const std::optional<Value> parsed = plist::parse(list.finish(root));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed,
            Value(Dictionary{
                {"url", "http://a.example/c"}, {"name", "S\u2603\U0001F600"}, {"flags", Array{true, 7}}}));
}

TEST(PlistParse, ReadsBackWhatEitherWriterWrote) {
  Array many;
  // 300 different dictionaries bring the list past 255 objects, so the binary form needs
  // references and a count wider than one byte. BinaryBuilder writes neither, so this is the test
  // that covers them.
  for (int i = 0; i < 300; ++i)
    many.emplace_back(Dictionary{{"index", i}, {"name", "entry " + std::to_string(i)}});
  // The lowest 64-bit number is written as a subtraction because 9223372036854775808 does not fit
  // a signed literal. The other numbers need different widths, from one byte up to eight.
  const Value list(Dictionary{
      {"many", many},
      {"numbers",
       Array{std::int64_t{-9223372036854775807 - 1}, -1, 0, 255, 65536, std::int64_t{1} << 40, 0.1, -1e300}},
      {"data", base::Bytes(100, 0xAB)},
      {"when", plist::Date{std::chrono::seconds{1700000000}}},
      {"text", "line\nbreak & <tag> \u00fc\u2603"},
      {"nested", Dictionary{{"inner", Dictionary{{"deeper", Array{Array{Dictionary{}}}}}}}},
      {"uid", plist::Uid{3}},
  });
  // The XML round trip is made on a copy without the uid entry; the uid is checked in the binary
  // round trip alone.
  const Value withoutUid = [&] {
    Dictionary entries = *list.as<Dictionary>();
    entries.erase("uid");
    return Value(entries);
  }();

  EXPECT_EQ(plist::parse(plist::toBinary(list)), list);
  EXPECT_EQ(plist::parse(base::bytesFromString(plist::toXml(withoutUid))), withoutUid);
}

TEST(PlistParse, RefusesWhatIsNoPropertyList) {
  // Well-formed XML is not enough: a plist element must hold a value, and a dictionary must give a
  // key before a value. The bytes ED A0 80 would decode to U+D800, a surrogate, which UTF-8 does
  // not allow.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"plain text", "hello world"},
      {"an HTML page",
       "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
       "<body><h1>Not Found</h1></body></html>"},
      {"an HTML page without doctype", "<html><body>Server error</body></html>"},
      {"JSON", R"({"url": "http://a.example/"})"},
      {"unclosed XML", "<plist><dict><key>url</key><string>http://a.example/</string>"},
      {"an empty plist element", "<plist></plist>"},
      {"a value without key", "<plist><dict><string>x</string></dict></plist>"},
      {"an unknown element", "<plist><thing>1</thing></plist>"},
      {"invalid UTF-8 in a string",
       "<plist><dict><key>url</key><string>http://\xff\xfe/</string></dict></plist>"},
      {"invalid UTF-8 in a key", "<plist><dict><key>u\xc3</key><string>x</string></dict></plist>"},
      {"an encoded surrogate", "<plist><string>\xed\xa0\x80</string></plist>"},
      {"the binary magic alone", "bplist00"},
      {"a binary header and noise", std::string("bplist00") + std::string(40, '\x7f')},
  };
  for (const auto& [label, text] : cases) {
    EXPECT_EQ(plist::parse(base::bytesFromString(text)), std::nullopt) << label;
  }
}

TEST(PlistParse, RefusesEveryTruncationOfABinaryList) {
  const base::Bytes whole =
      plist::toBinary(Value(Dictionary{{"url", "http://a.example/"}, {"list", Array{1, "two", 3.0}}}));
  // Shows that the whole list parses, so that the refusals below come from the cut and not from
  // the list itself.
  ASSERT_TRUE(plist::parse(whole).has_value());
  // A binary list is read from the trailer in its last 32 bytes. Any cut puts other bytes there,
  // and the parser must notice this without reading past the end.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const base::Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(plist::parse(part), std::nullopt) << "first " << length << " bytes";
  }
}

TEST(PlistParse, RefusesBinaryTextThatIsNotUtf8) {
  BinaryBuilder list;
  // The marker promises ASCII, but 0xE9 is neither ASCII nor a complete UTF-8 character. The list
  // is refused, so a parsed text is not left with a broken byte.
  const auto root = list.addAscii("caf\xe9");
  EXPECT_EQ(plist::parse(list.finish(root)), std::nullopt);
}

TEST(PlistParse, ATextEndsAtANulCharacter) {
  // The NUL is appended as a single char, since a plain literal with a NUL inside would end there
  // when turned into a string.
  const std::string body = std::string("<string>a") + '\0' + "b</string>";
  EXPECT_EQ(plist::parse(xmlList(body)), std::nullopt) << "XML text holds no NUL";

  BinaryBuilder list;
  // The length is given because a view made from the bare literal would stop after "a" and the NUL
  // would not get into the list.
  const auto root = list.addAscii(std::string_view("a\0b", 3));
  const std::optional<Value> parsed = plist::parse(list.finish(root));
  ASSERT_TRUE(parsed.has_value());
  // Unlike a key, a binary text value with a NUL does not fail the list; what follows the NUL is
  // lost.
  EXPECT_EQ(*parsed->as<std::string>(), "a");
}

// libplist cannot hand such a key over (it asserts and aborts), so the whole list is refused.
TEST(PlistParse, RefusesABinaryListWithAKeyThatIsNoTextWithoutNul) {
  EXPECT_EQ(plist::parse(readFixture("nul-key.bplist")), std::nullopt) << "a UTF-16 key holding U+0000";

  // Builds an array holding one dictionary that maps the given key to true. The key is added
  // first, so the objects are 0 key, 1 value, 2 dictionary and 3 array, the top.
  const auto dictionaryWithKey = [](const std::function<std::size_t(BinaryBuilder&)>& addKey) {
    BinaryBuilder list;
    const auto key = static_cast<std::uint8_t>(addKey(list));
    const auto value = static_cast<std::uint8_t>(list.addTrue());
    // The dictionary sits inside an array, so that the key is not the top object's.
    const auto dictionary = static_cast<std::uint8_t>(list.addDictionary({key}, {value}));
    return list.finish(list.addArray({dictionary}));
  };
  const std::pair<const char*, std::function<std::size_t(BinaryBuilder&)>> refused[] = {
      {"an ASCII key with a NUL", [](BinaryBuilder& list) { return list.addAscii(std::string_view("u\0rl", 4)); }},
      {"an ASCII key that is a NUL", [](BinaryBuilder& list) { return list.addAscii(std::string_view("\0", 1)); }},
      {"a UTF-16 key with U+0000", [](BinaryBuilder& list) { return list.addUtf16({0x0075, 0x0000, 0x006C}); }},
      {"a UTF-16 key past the short count, ending in U+0000",
       [](BinaryBuilder& list) {
         // 20 units do not fit the marker's short count, which ends at 14, so the count follows as
         // an integer and the text begins two bytes later. A check that looked right behind the
         // marker would read the wrong bytes.
         std::vector<std::uint16_t> units(20, 0x2603);
         // The zero unit is the last one: a check that took the count of 20 for bytes would stop
         // after ten units and miss it.
         units.back() = 0x0000;
         return list.addUtf16(units);
       }},
      {"a key that is a number", [](BinaryBuilder& list) { return list.addInteger(7); }},
  };
  for (const auto& [label, addKey] : refused) {
    EXPECT_EQ(plist::parse(dictionaryWithKey(addKey)), std::nullopt) << label;
  }

  // The counterpart to the refusals: the same layout with a good key parses, so it is the key that
  // decides.
  const std::optional<Value> accepted =
      plist::parse(dictionaryWithKey([](BinaryBuilder& list) { return list.addUtf16({0x00E9, 0x2603}); }));
  EXPECT_EQ(accepted, Value(Array{Dictionary{{"\u00e9\u2603", true}}})) << "a UTF-16 key without U+0000";
}

TEST(PlistParse, ReadsNestingUpToTheDepthLimitInBothForms) {
  // The outermost array is at depth 0, so kMaxDepth + 1 arrays inside one another are still
  // accepted and one more is refused.
  const std::string deepest = nested("<array>", "</array>", plist::kMaxDepth + 1);
  const std::string tooDeep = nested("<array>", "</array>", plist::kMaxDepth + 2);
  EXPECT_TRUE(plist::parse(xmlList(deepest)).has_value());
  EXPECT_EQ(plist::parse(xmlList(tooDeep)), std::nullopt);

  // Starts with one array and wraps it kMaxDepth times, which makes kMaxDepth + 1 arrays, as many
  // as in the XML text above.
  Value binaryDeepest = Array{};
  for (std::size_t level = 0; level < plist::kMaxDepth; ++level) binaryDeepest = Value(Array{binaryDeepest});
  const Value binaryTooDeep = Array{binaryDeepest};
  EXPECT_EQ(plist::parse(plist::toBinary(binaryDeepest)), binaryDeepest);
  EXPECT_EQ(plist::parse(plist::toBinary(binaryTooDeep)), std::nullopt);
}

TEST(PlistParse, RefusesAVeryDeepXmlListWithoutExhaustingTheStack) {
  // A reader or destructor that recursed through 200000 levels could overflow the stack and end
  // the whole test program, so the depth has to be found out before any such walk.
  EXPECT_EQ(plist::parse(xmlList(nested("<dict><key>k</key>", "</dict>", 200000))), std::nullopt);
}

// Object i is an array holding object i + 1 twice, so the list has 2^levels leaves.
base::Bytes doublingList(std::size_t levels) {
  BinaryBuilder list;
  for (std::size_t i = 0; i < levels; ++i) {
    // References are one byte wide, so levels can be 255 at most; a higher index would wrap.
    const auto next = static_cast<std::uint8_t>(i + 1);
    list.addArray({next, next});
  }
  // Gets the index that the last array refers to: with 3 levels the arrays are 0 to 2 and this is
  // object 3.
  list.addTrue();
  return list.finish(0);
}

TEST(PlistParse, CountsSharedBinaryObjectsAtEveryPlaceTheyAppear) {
  // Four objects unfold into 7 arrays and 8 leaves, since a shared object is copied to both places
  // that refer to it.
  const std::optional<Value> small = plist::parse(doublingList(3));
  ASSERT_TRUE(small.has_value());
  const Value pair = Array{true, true};
  EXPECT_EQ(*small, Value(Array{Array{pair, pair}, Array{pair, pair}}));

  // 2^17 leaves and 2^17 - 1 arrays lie within the limit; one level more does not, and the
  // widest list, 2^60 leaves in a few hundred bytes, is refused before anything is built.
  EXPECT_TRUE(plist::parse(doublingList(17)).has_value());
  // 17 levels make 131072 leaves and 131071 arrays, 262143 values in all; 18 levels make 524287
  // from just 19 objects. The limit must therefore count values as they unfold, not objects in the
  // table.
  EXPECT_EQ(plist::parse(doublingList(18)), std::nullopt);
  EXPECT_EQ(plist::parse(doublingList(60)), std::nullopt);
}

TEST(PlistParse, RefusesBinaryListsWithBrokenReferences) {
  // The builder does not check references, so object 0 can name object 1 before it exists and
  // object 1 can point back. Following them without a check would not end.
  BinaryBuilder cycle;
  cycle.addArray({1});
  cycle.addArray({0});
  EXPECT_EQ(plist::parse(cycle.finish(0)), std::nullopt) << "a cycle";

  BinaryBuilder selfReference;
  selfReference.addArray({0});
  EXPECT_EQ(plist::parse(selfReference.finish(0)), std::nullopt) << "an array inside itself";

  BinaryBuilder outOfRange;
  outOfRange.addArray({5});
  EXPECT_EQ(plist::parse(outOfRange.finish(0)), std::nullopt) << "a reference past the last object";

  BinaryBuilder badTop;
  badTop.addTrue();
  EXPECT_EQ(plist::parse(badTop.finish(3)), std::nullopt) << "a top object past the last object";

  BinaryBuilder overlong;
  // 0xAF starts an array whose count follows as an integer, and 0x13 makes that integer eight
  // bytes long: 2^64 - 1 references. Added to an offset such a count wraps around, so a simple
  // check of the end position could pass. Raw add is used because addArray writes one count byte
  // at most.
  overlong.add({0xAF, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(plist::parse(overlong.finish(0)), std::nullopt) << "a count larger than the list";
}

}  // namespace
