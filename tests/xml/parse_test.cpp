/*
 * Parses short documents and checks the tree, the error report and the text written back. Most
 * parse cases go through forEachParse, which runs the same check on a tree of its own and on one
 * added to a tree that already holds a document. The serialising tests write a tree, read the text
 * again and write once more. Equal texts show that writing loses nothing the reader sees.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/xml/XMLNode.h"
#include "tests/support/fixture_file.h"

namespace xml {
namespace {

// A document of the same root name, for texts parsed alongside it.
constexpr std::string_view kNeighbour =
    "<menu version=\"0\"><quizzes><quiz identity=\"n\"/></quizzes><!-- kept --> text </menu>";

// Runs check on what each way of parsing the text gives: on its own, and into a tree that
// holds a document already, which comes out of it unchanged whatever the text.
void forEachParse(std::string_view text, std::string_view rootName,
                  const std::function<void(const XMLNode& root, const XMLResults& results)>& check) {
  {
    SCOPED_TRACE("on its own");
    XMLResults results;
    const XMLNode root = XMLNode::parseString(text, rootName, &results);
    check(root, results);
  }
  {
    SCOPED_TRACE("alongside another document");
    // For most callers the neighbour has the very root name being looked for, so a search that
    // strayed beyond the new text would find this document and be caught.
    const XMLNode neighbour = XMLNode::parseString(kNeighbour, "menu");
    const std::string before = neighbour.toIndentedString();
    XMLResults results;
    const XMLNode root = neighbour.parseAlongside(text, rootName, &results);
    check(root, results);
    // Checked after failed parses as well: a text that is refused must leave nothing behind in the
    // shared tree.
    EXPECT_EQ(neighbour.toIndentedString(), before);
    EXPECT_EQ(neighbour.childNode("quizzes").childCount(), 1);
  }
}

TEST(XMLParse, FindsTheTopLevelElementOfTheGivenNameInAnyCase) {
  struct Case {
    std::string_view text;
    std::string_view rootName;
  };
  // Case may differ on either side, in the text or in the name asked for. A byte order mark, a
  // declaration, a comment or a document type ahead of the root must not hide it.
  const Case cases[] = {
      {"<menu version=\"3\"/>", "menu"},
      {"<MENU version=\"3\"/>", "menu"},
      {"<Menu version=\"3\"></Menu>", "MENU"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu version=\"3\"/>", "menu"},
      {"\xEF\xBB\xBF<menu version=\"3\"/>", "menu"},
      {"<!-- first run -->\n<!DOCTYPE menu>\n<menu version=\"3\"/>", "menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    forEachParse(c.text, c.rootName, [](const XMLNode& root, const XMLResults& results) {
      EXPECT_TRUE(results.succeeded());
      EXPECT_EQ(results.message, "");
      // Inside the lambda this leaves only the lambda, but that is enough to keep the next line
      // from reading an attribute of the empty node.
      ASSERT_FALSE(root.isEmpty());
      EXPECT_EQ(root.attributeValue(0), "3");
    });
  }
}

TEST(XMLParse, ReportsWhyItGaveTheEmptyNode) {
  struct Case {
    std::string_view text;
    XMLError error;
    int line;
  };
  // Only malformed text has a line to name; the other errors report 0. A longer name such as menux
  // does not match, nor does a menu below the top level. The bytes C0 AF are an overlong form of a
  // slash, which UTF-8 forbids. The last case is cut off inside a four-byte character after a
  // complete root, so the whole text must be checked, not just the element.
  const Case cases[] = {
      {"", XMLError::noElement, 0},
      {"  \n\t ", XMLError::noElement, 0},
      {"<?xml version=\"1.0\"?><!-- nothing else -->", XMLError::noElement, 0},
      {"<menu>\n  <ui>\n</menu>", XMLError::malformed, 3},
      {"<menu version=\"1>", XMLError::malformed, 1},
      {"<menu/", XMLError::malformed, 1},
      {"<menux/>", XMLError::rootNotFound, 0},
      {"<server><menu/></server>", XMLError::rootNotFound, 0},
      {"<menu name=\"caf\xE9\"/>", XMLError::invalidUtf8, 0},
      {"<menu name=\"\xC0\xAF\"/>", XMLError::invalidUtf8, 0},
      {"<menu/>\xF0\x9F\x98", XMLError::invalidUtf8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    forEachParse(c.text, "menu", [&](const XMLNode& root, const XMLResults& results) {
      EXPECT_TRUE(root.isEmpty());
      EXPECT_EQ(results.error, c.error);
      EXPECT_FALSE(results.succeeded());
      EXPECT_NE(results.message, "");
      EXPECT_EQ(results.line, c.line);
    });
  }
}

TEST(XMLParse, FailureReportNamesTheColumnOfTheFault) {
  XMLResults results;
  XMLNode::parseString("<menu>\n  <ui></uj>\n</menu>", "menu", &results);
  EXPECT_EQ(results.error, XMLError::malformed);
  EXPECT_EQ(results.line, 2);
  EXPECT_GT(results.column, 1);
}

TEST(XMLParse, WorksWithoutAResultsRecordAndOverwritesAnEarlierOne) {
  EXPECT_TRUE(XMLNode::parseString("<a", "a").isEmpty());
  // A default string_view has a null data pointer as well as no length, which must be taken as
  // empty text.
  EXPECT_TRUE(XMLNode::parseString(std::string_view(), "a").isEmpty());
  XMLResults results;
  XMLNode::parseString("<a", "a", &results);
  ASSERT_FALSE(results.succeeded());
  // The same record is used again, so success has to clear the message and the line that the
  // failure left in it.
  XMLNode::parseString("<a/>", "a", &results);
  EXPECT_TRUE(results.succeeded());
  EXPECT_EQ(results.message, "");
  EXPECT_EQ(results.line, 0);
}

TEST(XMLParse, ReplacesReferencesAndKeepsValuesUntrimmed) {
  const XMLNode root =
      XMLNode::parseString("<q a=\"  x &amp; y  \" b=\"&lt;&gt;&quot;&apos;&#233;&#x263A;\" c=''/>", "q");
  EXPECT_EQ(root.attributeValue(0), "  x & y  ");
  // Character references become UTF-8: 233 is U+00E9, the bytes C3 A9, and U+263A is E2 98 BA.
  EXPECT_EQ(root.attributeValue(1), "<>\"'\xC3\xA9\xE2\x98\xBA");
  EXPECT_EQ(root.attributeValue(2), "");
  EXPECT_EQ(root.attributeCount(), 3);
}

TEST(XMLParse, ARefusedCharacterReferenceMakesTheDocumentMalformed) {
  struct Case {
    std::string text;
    int line;
    int column;
  };
  // For an attribute the column is that of the element's name: 2 for a root at the start of a
  // line. For text it is that of the reference itself: in the case with "a &amp; b", six
  // characters of tag and ten of text put it at 17. 1114112 is 0x110000, one past the last Unicode
  // character.
  const Case cases[] = {
      {testsupport::fixtureFile("reference-beyond-unicode-in-attribute.xml"), 1, 2},
      {testsupport::fixtureFile("reference-beyond-unicode-in-text.xml"), 1, 7},
      {testsupport::fixtureFile("reference-to-surrogate-in-attribute.xml"), 1, 2},
      {"<menu>\n <quiz name=\"ok\"/>\n <quiz name=\"a&#xDFFF;\"/>\n</menu>", 3, 3},
      {"<menu>\n <quiz>&#1114112;</quiz>\n</menu>", 2, 8},
      // A surrogate pair written as two references is still two surrogates.
      {"<menu><quiz name=\"&#55357;&#56832;\"/></menu>", 1, 8},
      {"<menu>&#000;</menu>", 1, 7},
      {"<menu>a &amp; b &#x0;</menu>", 1, 17},
      // Beyond 32 bits, where pugixml would wrap round to U+0000 and to "A".
      {"<menu>&#x100000000;</menu>", 1, 7},
      {"<menu a=\"&#4294967361;\"/>", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The texts written out above are not empty, so this catches a fixture that came back empty
    // before it is mistaken for a parser result.
    ASSERT_FALSE(c.text.empty());
    forEachParse(c.text, "menu", [&](const XMLNode& root, const XMLResults& results) {
      EXPECT_TRUE(root.isEmpty());
      EXPECT_EQ(results.error, XMLError::malformed);
      EXPECT_EQ(results.line, c.line);
      EXPECT_EQ(results.column, c.column);
    });
  }
}

TEST(XMLParse, ReferencesToTheCharactersAroundTheRefusedOnesReadAndWriteBack) {
  // D7FF and E000 stand on either side of the surrogates, 10FFFF is the last character and 10000
  // the first that needs more than 16 bits. In comments and CDATA a reference is plain text, so
  // refused numbers are harmless there.
  const std::string_view cases[] = {
      "<menu name=\"&#xD7FF;&#xE000;&#x10FFFF;\"/>",
      "<menu>&#x10000;&#65533;</menu>",
      "<menu><!-- &#xD800; --><![CDATA[&#x110000;]]></menu>",
      // Not references: kept as they stand.
      "<menu a=\"&#X0; &#; &#x; &#12\">&amp;#0; &#x26;#0;</menu>",
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    const XMLNode root = XMLNode::parseString(text, "menu");
    ASSERT_FALSE(root.isEmpty());
    // Text such as &amp;#0; reads as the characters &#0; and has to be written with its ampersand
    // escaped again. Otherwise the second parse would meet a refused reference.
    const std::string written = root.toIndentedString();
    XMLResults results;
    const XMLNode reread = XMLNode::parseString(written, "menu", &results);
    ASSERT_TRUE(results.succeeded()) << results.message << "\n" << written;
    EXPECT_EQ(reread.toIndentedString(), written);
  }
}

TEST(XMLParse, TextThatReferencesMakeBlankIsDroppedAsBlankTextIs) {
  forEachParse(
      "<menu><newest>&#32;&#x9;&#10;&#13;<quiz identity=\"a\"/> &#32; <quiz identity=\"b\"/>&#32;x</newest></menu>",
      "menu", [](const XMLNode& root, const XMLResults&) {
        const XMLNode newest = root.childNode("newest");
        // Positions count text nodes too, so 0 and 1 show that neither the blank text before the
        // first quiz nor that between the two was kept.
        EXPECT_EQ(newest.positionOfChild(newest.childNode("quiz", 0)), 0);
        EXPECT_EQ(newest.positionOfChild(newest.childNode("quiz", 1)), 1);
        const std::string written = root.toIndentedString();
        EXPECT_EQ(XMLNode::parseString(written, "menu").toIndentedString(), written);
        EXPECT_NE(written.find(" x"), std::string::npos) << "text that is not blank keeps its spaces";
      });
}

// Serialising and reading back must give the same tree; a second serialisation of the
// re-read tree then gives the same text, which also shows that no whitespace crept into text.
TEST(XMLSerialise, ReadsBackAsTheSameTree) {
  // Holds the characters that need escaping, some beyond ASCII, and a tab and a line feed. XML
  // reads a raw tab or line feed in an attribute as a space, so these two must be written as
  // references to come back unchanged.
  const std::string_view tricky = "Tom & Jerry <say> \"hi\" & 'bye' \xC3\xA9t\xC3\xA9 \xE2\x98\xBA x\ty\nz";
  XMLNode original = XMLNode::parseString(
      "<menu version=\"2.0\">"
      "<quizzes><quiz identity=\"a&amp;b\"/></quizzes>"
      "<newest><!-- c & c -->Tom &amp; Jerry &lt;say&gt; \xC3\xA9<quiz identity=\"a&amp;b\"/>"
      "<![CDATA[ raw <b> & ]]><?note keep?>  more text  </newest>"
      "</menu>",
      "menu");
  XMLNode quiz = original.childNode("quizzes").childNode("quiz");
  // The element has only an identity so far, so this adds the name as its second attribute, read
  // back below at index 1.
  ASSERT_TRUE(quiz.updateAttribute(tricky, "name", "name"));
  const std::string written = original.toIndentedString();
  EXPECT_NE(written.find('\n'), std::string::npos) << "indented";

  const base::Bytes bytes = original.toIndentedBytes();
  EXPECT_EQ(base::viewOf(bytes), written);
  // The buffer is sized exactly, with no spare room left over from growing.
  EXPECT_EQ(bytes.capacity(), bytes.size());

  XMLResults results;
  const XMLNode reread = XMLNode::parseString(written, "menu", &results);
  ASSERT_TRUE(results.succeeded()) << results.message << "\n" << written;
  EXPECT_EQ(reread.toIndentedString(), written);

  EXPECT_EQ(reread.attributeValue(0), "2.0");
  const XMLNode rereadQuiz = reread.childNode("quizzes").childNode("quiz");
  EXPECT_EQ(rereadQuiz.attributeValue(0), "a&b");
  EXPECT_EQ(rereadQuiz.attributeValue(1), tricky);

  const XMLNode newest = reread.childNode("newest");
  // The comment is at 0 and the text at 1, which puts the quiz at 2. The value asked for differs
  // in case from the one stored and must match all the same.
  EXPECT_EQ(newest.positionOfChild(newest.childWithAttribute("quiz", "identity", "A&B")), 2);
  // Only elements are counted; the comment, texts, CDATA and processing instruction beside the
  // quiz are not.
  EXPECT_EQ(newest.childCount(), 1);
}

// A carriage return that a reference put in text must not come back as a line feed, as a
// raw one would; line ends the text itself holds read as line feeds wherever they stand.
TEST(XMLSerialise, ACarriageReturnIsWrittenSoThatItReadsBackAsItself) {
  // The second member is a part that the written text must contain. A line feed made by a
  // reference may be written raw, as it reads back the same, while a carriage return has to stay a
  // reference.
  const struct {
    std::string text;
    std::string_view written;
  } cases[] = {
      {testsupport::fixtureFile("carriage-return-reference-in-text.xml"), "a&#13;"},
      {"<menu>x&#13;&#10;y&#13;&#13;<quiz/>z&#xD;</menu>", "x&#13;\ny&#13;&#13;"},
      {"<menu a=\"&#13;\">t</menu>", "a=\"&#13;\""},
      {"<menu>x\r\ny\rz</menu>", "x\ny\nz"},
      {"<menu><?note x\r\ny\rz?><!--x\r\ny--><![CDATA[x\ry]]></menu>", "<?note x\ny\nz?>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const XMLNode root = XMLNode::parseString(c.text, "menu");
    ASSERT_FALSE(root.isEmpty());
    const std::string written = root.toIndentedString();
    EXPECT_NE(written.find(c.written), std::string::npos) << written;
    // No raw carriage return may be left anywhere, since a reader would turn it into a line feed.
    EXPECT_EQ(written.find('\r'), std::string::npos);
    EXPECT_EQ(base::viewOf(root.toIndentedBytes()), written);
    EXPECT_EQ(XMLNode::parseString(written, "menu").toIndentedString(), written);
  }
}

TEST(XMLSerialise, WritesTheSubtreeAloneAndNothingForTheEmptyNode) {
  // The declaration belongs to the document and x is a sibling of ui, so neither may appear when
  // ui alone is written.
  const XMLNode root =
      XMLNode::parseString("<?xml version=\"1.0\"?><menu><ui><table a=\"1\"/></ui><x/></menu>", "menu");
  const std::string written = root.childNode("ui").toIndentedString();
  EXPECT_EQ(written.find("<?xml"), std::string::npos);
  EXPECT_EQ(written.find("<x"), std::string::npos);
  EXPECT_EQ(XMLNode::parseString(written, "ui").childNode("table").attributeValue(0), "1");
  EXPECT_EQ(XMLNode().toIndentedString(), "");
}

}  // namespace
}  // namespace xml
