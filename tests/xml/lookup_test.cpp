/*
 * Pins the rules by which an XMLNode finds children, siblings, positions and attributes in
 * documents that are parsed and then only read. Two counts run side by side: an index counts
 * elements, of one name or of all names, while a position also counts comments, text that is not
 * blank, CDATA and processing instructions. Tag names, attribute names and searched values match
 * in any case. A lookup that fails gives the empty node, on which further lookups fail quietly, so
 * a chain needs no check between its steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/xml/XMLNode.h"

namespace xml {
namespace {

// On a failed parse the test goes on with whatever root came back, and the message names the
// reason.
XMLNode parsed(std::string_view text, std::string_view rootName) {
  XMLResults results;
  XMLNode root = XMLNode::parseString(text, rootName, &results);
  EXPECT_TRUE(results.succeeded()) << results.message;
  return root;
}

// Children carry their place as attribute 0, so a found node says which one it is.
constexpr std::string_view kQuestions =
    "<questions>"
    "<question n=\"q0\"/><other n=\"o0\"/><QUESTION n=\"q1\"/><!-- c --><Question n=\"q2\"/>text<other n=\"o1\"/>"
    "</questions>";

TEST(XMLLookup, NthChildOfANameCountsOnlyThatName) {
  const XMLNode questions = parsed(kQuestions, "questions");
  struct Case {
    std::string_view name;
    int n;
    std::string_view found;  // empty when the node must be empty
  };
  // The index counts from 0 within the name, so question 1 passes over o0 and finds q1. A negative
  // index means the first match, one past the last gives the empty node, and an empty name matches
  // nothing.
  const Case cases[] = {
      {"question", -100, "q0"}, {"question", -1, "q0"}, {"question", 0, "q0"}, {"question", 1, "q1"},
      {"question", 2, "q2"},    {"question", 3, ""},    {"question", 1000, ""}, {"Other", 1, "o1"},
      {"other", 2, ""},         {"missing", -1, ""},    {"missing", 0, ""},     {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.n);
    const XMLNode node = questions.childNode(c.name, c.n);
    EXPECT_EQ(node.isEmpty(), c.found.empty());
    // The empty node's attribute reads as an empty string, so one column of the table serves both
    // checks.
    EXPECT_EQ(node.attributeValue(0), c.found);
  }
  // Without an index the first match is meant.
  EXPECT_EQ(questions.childNode("QUESTION").attributeValue(0), "q0");
}

TEST(XMLLookup, ChildByIndexCountsEveryElementWhateverItsName) {
  const XMLNode questions = parsed(kQuestions, "questions");
  // The comment and the text between the elements are passed over: seven nodes, five of them
  // elements.
  EXPECT_EQ(questions.childCount(), 5);
  const std::string_view expected[] = {"q0", "o0", "q1", "q2", "o1"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(questions.childNodeAt(i).attributeValue(0), expected[i]) << i;
  // Unlike the lookup by name, a negative index is not taken as 0 here.
  EXPECT_TRUE(questions.childNodeAt(-1).isEmpty());
  EXPECT_TRUE(questions.childNodeAt(5).isEmpty());
  EXPECT_EQ(parsed("<e>text<!-- only --></e>", "e").childCount(), 0);
}

TEST(XMLLookup, NextSiblingWalksOneNameInDocumentOrder) {
  const XMLNode questions = parsed(kQuestions, "questions");
  std::string walked;
  // Starts at the first match and ends on the empty node, which nextSibling gives after the last.
  // Differing names, the comment and the text are stepped over on the way.
  for (XMLNode q = questions.childNode("question"); !q.isEmpty(); q = q.nextSibling("question")) {
    walked += q.attributeValue(0) + " ";
  }
  EXPECT_EQ(walked, "q0 q1 q2 ");
  EXPECT_EQ(questions.childNode("other").nextSibling("OTHER").attributeValue(0), "o1");
  EXPECT_TRUE(questions.childNode("other", 1).nextSibling("other").isEmpty());
  // A document's root has no sibling, not even itself under its own name.
  EXPECT_TRUE(parsed("<a/>", "a").nextSibling("a").isEmpty());
}

TEST(XMLLookup, PositionCountsElementsCommentsAndNonBlankText) {
  const XMLNode list = parsed(
      "<newest>\n"
      "  <quiz identity=\"p0\"/>\n"
      "  <!-- a comment takes a place -->\n"
      "  <quiz identity=\"p2\"/>\n"
      "  some text\n"
      "  <quiz identity=\"p4\"/>\n"
      "\n\t\n"
      "  <other identity=\"p5\"/>\n"
      "  <![CDATA[ unparsed ]]><?pi also?>\n"
      "  <quiz identity=\"p8\"/>"
      "</newest>",
      "newest");
  // The gaps are the nodes that are no elements: the comment at 1, the text at 3, CDATA at 6 and
  // the processing instruction at 7. Line breaks and indentation take no place, so p5 directly
  // follows p4.
  const std::string_view identities[] = {"p0", "p2", "p4", "p5", "p8"};
  const int positions[] = {0, 2, 4, 5, 8};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(identities[i]);
    EXPECT_EQ(list.positionOfChild(list.childNodeAt(i)), positions[i]);
    EXPECT_EQ(list.childNodeAt(i).attributeValue("identity"), identities[i]);
  }
  EXPECT_EQ(list.positionOfChild(list.childWithAttribute("quiz", "identity", "P4")), 4);

  std::string walked;
  // The callback is given the position among all counted nodes, not a running number of its
  // visits. That is why it jumps from 4 to 8, past the element of another name at 5.
  list.forEachChild("QUIZ", [&](const XMLNode& child, int position) {
    EXPECT_EQ(position, list.positionOfChild(child));
    walked += child.attributeValue("identity") + "@" + std::to_string(position) + " ";
  });
  EXPECT_EQ(walked, "p0@0 p2@2 p4@4 p8@8 ");
  int visits = 0;
  // Neither a name without a match nor the empty node leads to a call.
  list.forEachChild("missing", [&](const XMLNode&, int) { ++visits; });
  XMLNode().forEachChild("quiz", [&](const XMLNode&, int) { ++visits; });
  EXPECT_EQ(visits, 0);
}

TEST(XMLLookup, PositionIsMinusOneForEmptyNodesAndStrangers) {
  const XMLNode root = parsed("<menu><popularity><quiz identity=\"a\"/></popularity><newest/></menu>", "menu");
  const XMLNode popularity = root.childNode("popularity");
  const XMLNode quiz = popularity.childNode("quiz");
  // Same names and values as the subtree above, but a tree of its own: identity decides whether a
  // node is a child, not equal content.
  const XMLNode other = parsed("<popularity><quiz identity=\"a\"/></popularity>", "popularity");
  EXPECT_EQ(popularity.positionOfChild(quiz), 0);
  EXPECT_EQ(XMLNode().positionOfChild(quiz), -1);
  EXPECT_EQ(popularity.positionOfChild(XMLNode()), -1);
  // Both sides are empty here. Two empty nodes must not pass for parent and child merely because
  // they compare alike.
  EXPECT_EQ(root.childNode("missing").positionOfChild(root.childNode("missing").childNode("quiz")), -1);
  EXPECT_EQ(root.childNode("newest").positionOfChild(quiz), -1);
  EXPECT_EQ(root.positionOfChild(quiz), -1) << "a grandchild is not a child";
  EXPECT_EQ(popularity.positionOfChild(other.childNode("quiz")), -1) << "another tree";
}

TEST(XMLLookup, FindByAttributeIgnoresCaseOfTagNameAndValue) {
  // Near misses stand ahead of the match: an entry of the right value but the wrong tag, and a
  // quiz with the value under another attribute. The match itself has its attribute in second
  // place and in capitals.
  const XMLNode quizzes = parsed(
      "<quizzes>"
      "<entry identity=\"Alpha\" at=\"entry\"/>"
      "<quiz name=\"Alpha\" at=\"other attribute\"/>"
      "<quiz id=\"x\" IDENTITY=\"ALPHA\" at=\"first\"/>"
      "<Quiz identity=\"alpha\" at=\"second\"/>"
      "<quiz identity=\"beta\" identity2=\"gamma\" at=\"beta\"/>"
      "</quizzes>",
      "quizzes");
  struct Case {
    std::string_view tag, attributeName, attributeValue, found;
  };
  // Of two matches the first in document order wins. Values and attribute names must match whole,
  // so alph finds nothing, nor does gamma, which stands under identity2. An empty value does not
  // match the quiz that lacks the attribute altogether.
  const Case cases[] = {
      {"quiz", "identity", "alpha", "first"},  {"QUIZ", "Identity", "aLpHa", "first"},
      {"entry", "identity", "alpha", "entry"}, {"quiz", "identity", "beta", "beta"},
      {"quiz", "identity", "gamma", ""},       {"quiz", "identity", "alph", ""},
      {"quiz", "identity", "", ""},            {"quiz", "name", "alpha", "other attribute"},
      {"quiz", "missing", "alpha", ""},        {"missing", "identity", "alpha", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tag << " " << c.attributeName << " " << c.attributeValue);
    const XMLNode found = quizzes.childWithAttribute(c.tag, c.attributeName, c.attributeValue);
    EXPECT_EQ(found.isEmpty(), c.found.empty());
    EXPECT_EQ(found.attributeValue("at"), c.found);
  }
}

TEST(XMLLookup, AttributesByPositionAndByName) {
  const XMLNode quiz = parsed("<quiz identity=\"id\" version=\"1\" name=\"\" Description=\"d\"/>", "quiz");
  EXPECT_EQ(quiz.name(), "quiz");
  EXPECT_EQ(quiz.attributeCount(), 4);
  // Names come back as written, capitals included, although searching ignores case.
  const std::string_view names[] = {"identity", "version", "name", "Description"};
  const std::string_view values[] = {"id", "1", "", "d"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quiz.attributeName(i), names[i]);
    EXPECT_EQ(quiz.attributeValue(i), values[i]);
    EXPECT_EQ(quiz.attributeNameView(i), names[i]);
    EXPECT_EQ(quiz.attributeValueView(i), values[i]);
  }
  // Below the range, just past its end, and far beyond it. The string and view forms must both
  // give an empty text instead of reading outside the list.
  for (int past : {-1, 4, 7, 1 << 30}) {
    EXPECT_EQ(quiz.attributeName(past), "") << past;
    EXPECT_EQ(quiz.attributeValue(past), "") << past;
    EXPECT_EQ(quiz.attributeNameView(past), "") << past;
    EXPECT_EQ(quiz.attributeValueView(past), "") << past;
  }
  EXPECT_EQ(XMLNode().attributeValueView(0), "");
  EXPECT_EQ(quiz.attributeValue("DESCRIPTION"), "d");
  // A missing attribute reads the same as name, which is present but empty; the value alone cannot
  // tell the two apart.
  EXPECT_EQ(quiz.attributeValue("missing"), "");
}

TEST(XMLLookup, EveryLookupOnTheEmptyNodeIsEmptyAgain) {
  const XMLNode root = parsed("<menu v=\"1\"><ui><table/></ui></menu>", "menu");
  // No element is called tabel, so the chain fails there and its last step is asked of an empty
  // node.
  const XMLNode missing = root.childNode("ui").childNode("tabel").childNode("cell");
  // Empty nodes reached in different ways: built directly, from a failed chain, and by each kind
  // of further lookup on such a result.
  const XMLNode chains[] = {
      XMLNode(),
      missing,
      missing.childNode("coordinates", 3),
      missing.childNodeAt(0).nextSibling("x"),
      missing.childWithAttribute("quiz", "identity", "a").childNode("b"),
  };
  for (const XMLNode& node : chains) {
    EXPECT_TRUE(node.isEmpty());
    EXPECT_EQ(node.name(), "");
    EXPECT_EQ(node.childCount(), 0);
    EXPECT_EQ(node.attributeCount(), 0);
    EXPECT_EQ(node.attributeName(0), "");
    EXPECT_EQ(node.attributeValue(0), "");
    EXPECT_EQ(node.attributeValue("v"), "");
    // The node is asked for its own position, so both parent and child are empty.
    EXPECT_EQ(node.positionOfChild(node), -1);
    EXPECT_EQ(node.toIndentedString(), "");
    EXPECT_TRUE(node.toIndentedBytes().empty());
  }
  // Being empty is a matter of the handle, not of the element: this one has neither attributes nor
  // children and still exists.
  EXPECT_FALSE(root.childNode("ui").childNode("table").isEmpty()) << "an element without content is not empty";
}

}  // namespace
}  // namespace xml
