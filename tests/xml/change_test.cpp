/*
 * Edits XML trees by moving, renaming and deleting, then checks the trees and the handles still
 * held on their nodes. An XMLNode acts as a handle, so several can refer to one node, and the
 * tests read through old handles after a change. Documents from parsed() have trees of their own,
 * while parseAlongside() puts a second document into an existing tree; this decides whether a move
 * carries the node itself. Results are read by childTags(), which sees elements alone, and by
 * positionOfChild(), which counts comments as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/xml/XMLNode.h"

namespace xml {
namespace {

// A failed parse is reported without ending the test, as the fatal ASSERT macros cannot be used in
// a function that returns a value.
XMLNode parsed(std::string_view text, std::string_view rootName) {
  XMLResults results;
  XMLNode root = XMLNode::parseString(text, rootName, &results);
  EXPECT_TRUE(results.succeeded()) << results.message;
  return root;
}

// Attribute 0 of every child element, in order, each followed by a blank.
std::string childTags(const XMLNode& parent) {
  std::string tags;
  // The blank follows the last tag too, so expected strings end in one. A parent without child
  // elements gives the empty string.
  for (int i = 0; i < parent.childCount(); ++i) tags += parent.childNodeAt(i).attributeValue(0) + " ";
  return tags;
}

// The comment takes position 1, which puts quizzes at 2 although it is the second element.
constexpr std::string_view kStored =
    "<menu v=\"1\"><ui t=\"old ui\"/><!-- note --><quizzes t=\"old quizzes\"/></menu>";
// The nested table shows whether a moved node brings its subtree along.
constexpr std::string_view kReceived =
    "<menu v=\"2\"><ui t=\"new ui\"><table t=\"table\"/></ui><quizzes t=\"new quizzes\"/></menu>";

TEST(XMLAddChild, MovesANodeFromAnotherTreeToAPosition) {
  struct Case {
    int position;
    std::string_view tags;  // the stored root's children afterwards
    int placedAt;
  };
  // Positions count the comment. Inserting at 1 or 2 gives the same tags, before or after the
  // comment, and placedAt alone tells them apart. A negative position or one past the end appends,
  // at 3.
  const Case cases[] = {
      {-1, "old ui old quizzes new ui ", 3}, {-7, "old ui old quizzes new ui ", 3},
      {0, "new ui old ui old quizzes ", 0},  {1, "old ui new ui old quizzes ", 1},
      {2, "old ui new ui old quizzes ", 2},  {3, "old ui old quizzes new ui ", 3},
      {99, "old ui old quizzes new ui ", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // Both trees are parsed afresh for each case, because the move changes the two of them.
    XMLNode stored = parsed(kStored, "menu");
    // The const guards the handle, not the tree: the move below still takes a node out of it.
    const XMLNode received = parsed(kReceived, "menu");
    const XMLNode added = stored.addChild(received.childNode("ui"), c.position);
    ASSERT_FALSE(added.isEmpty());
    EXPECT_EQ(childTags(stored), c.tags);
    EXPECT_EQ(stored.positionOfChild(added), c.placedAt);
    EXPECT_EQ(added.childNode("table").attributeValue(0), "table");
    EXPECT_EQ(childTags(received), "new quizzes ") << "taken out of the tree it came from";
    EXPECT_TRUE(received.childNode("ui").isEmpty());
  }
}

TEST(XMLAddChild, TheMovedSubtreeNeedsNothingOfItsFormerTree) {
  XMLNode stored = parsed(kStored, "menu");
  XMLNode received = parsed(kReceived, "menu");
  const XMLNode original = received.childNode("ui");
  // The trees are separate, so the handle passed in stays on the detached original instead of
  // following the node into the stored tree.
  stored.addChild(original);
  received.release();
  // Index 1 is the second ui, counted from 0: the received one, appended after the old.
  EXPECT_EQ(stored.childNode("ui", 1).childNode("table").attributeValue(0), "table");
  EXPECT_EQ(original.childNode("table").attributeValue(0), "table") << "the detached original is still readable";
  EXPECT_TRUE(original.nextSibling("quizzes").isEmpty()) << "a detached node has no siblings";
  // Three elements come back from the written text; the comment is not among the children counted.
  EXPECT_EQ(XMLNode::parseString(stored.toIndentedString(), "menu").childCount(), 3);
}

// A document parsed alongside another shares its tree: what moves between them is the node
// itself, and every handle on it follows it.
TEST(XMLAddChild, MovesBetweenDocumentsOfOneTreeWithoutACopy) {
  XMLNode stored = parsed(kStored, "menu");
  XMLResults results;
  XMLNode received = stored.parseAlongside(kReceived, "menu", &results);
  ASSERT_TRUE(results.succeeded()) << results.message;
  XMLNode ui = received.childNode("ui");
  const XMLNode table = ui.childNode("table");
  const XMLNode added = stored.addChild(ui);
  EXPECT_EQ(childTags(stored), "old ui old quizzes new ui ");
  EXPECT_EQ(stored.positionOfChild(ui), 3) << "the received handle is the placed node";
  EXPECT_EQ(stored.positionOfChild(added), 3);
  // With the old and new name alike, the value alone changes. Made through the received handle,
  // the change must show through the stored tree, as it would not if the move had made a copy.
  EXPECT_TRUE(ui.updateAttribute("changed", "t", "t"));
  EXPECT_EQ(stored.childNode("ui", 1).attributeValue(0), "changed");
  EXPECT_EQ(table.attributeValue(0), "table");
  EXPECT_EQ(childTags(received), "new quizzes ");
  received.release();
  // Writing and rereading after the other document's handle is released shows that the moved
  // subtree is complete where it now stands.
  EXPECT_EQ(XMLNode::parseString(stored.toIndentedString(), "menu").childNode("ui", 1).childNode("table").attributeValue(0),
            "table");
}

TEST(XMLAddChild, MovesWithinOneTree) {
  XMLNode root = parsed("<r><a n=\"a\"><b n=\"b\"/></a><c n=\"c\"/></r>", "r");
  XMLNode b = root.childNode("a").childNode("b");
  // Position 0 puts b ahead of its former parent, which is left without children.
  EXPECT_EQ(root.addChild(b, 0).attributeValue(0), "b");
  EXPECT_EQ(childTags(root), "b a c ");
  EXPECT_EQ(root.childNode("a").childCount(), 0);
  EXPECT_EQ(root.positionOfChild(b), 0) << "the handle follows the node within its tree";
  // Moving a node to the place it already holds succeeds and leaves the order as it was.
  EXPECT_EQ(root.addChild(b, 0).attributeValue(0), "b") << "already in place";
  EXPECT_EQ(childTags(root), "b a c ");
}

TEST(XMLAddChild, RefusesEmptyNodesAndAnElementIntoItsOwnSubtree) {
  XMLNode root = parsed("<r n=\"r\"><a n=\"a\"><b n=\"b\"/></a></r>", "r");
  XMLNode a = root.childNode("a");
  XMLNode b = a.childNode("b");
  // Here a contains b, so the move would make a node its own ancestor. The same goes for a into
  // itself and for the root into b.
  EXPECT_TRUE(b.addChild(a).isEmpty());
  EXPECT_TRUE(a.addChild(a).isEmpty());
  EXPECT_TRUE(b.addChild(root).isEmpty());
  EXPECT_TRUE(root.addChild(XMLNode()).isEmpty());
  XMLNode empty;
  EXPECT_TRUE(empty.addChild(a).isEmpty());
  // Compared with a fresh parse of the same text, since a refusal must not leave the node half
  // moved or taken out.
  EXPECT_EQ(root.toIndentedString(), parsed("<r n=\"r\"><a n=\"a\"><b n=\"b\"/></a></r>", "r").toIndentedString());
}

TEST(XMLUpdateAttribute, RenamesInPlaceOrAddsAtTheEnd) {
  struct Case {
    // In the order of the call's arguments: the value comes first and the name searched for last.
    std::string_view newValue, newName, oldName, written;
  };
  // The old name is matched in any case, and a renamed attribute keeps its place ahead of other.
  // An old name that is missing or empty adds the attribute at the end instead. Markup characters
  // in the value are escaped on writing.
  const Case cases[] = {
      {"2", "version", "version", "<menu version=\"2\" other=\"x\" />"},
      {"2", "release", "VERSION", "<menu release=\"2\" other=\"x\" />"},
      {"a & \"b\"", "version", "version", "<menu version=\"a &amp; &quot;b&quot;\" other=\"x\" />"},
      {"", "version", "version", "<menu version=\"\" other=\"x\" />"},
      {"3", "extra", "missing", "<menu version=\"1\" other=\"x\" extra=\"3\" />"},
      {"3", "extra", "", "<menu version=\"1\" other=\"x\" extra=\"3\" />"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    XMLNode root = parsed("<menu version=\"1\" other=\"x\"/>", "menu");
    EXPECT_TRUE(root.updateAttribute(c.newValue, c.newName, c.oldName));
    // The writer ends the element with a newline, which the table leaves out.
    EXPECT_EQ(root.toIndentedString(), std::string(c.written) + "\n");
  }
}

TEST(XMLUpdateAttribute, RefusesAnEmptyNameAndTheEmptyNode) {
  XMLNode root = parsed("<menu version=\"1\"/>", "menu");
  EXPECT_FALSE(root.updateAttribute("2", "", "version"));
  // There is one attribute, so index 5 gives an empty name, which is refused like the literal one
  // above.
  EXPECT_FALSE(root.updateAttribute("2", root.attributeName(5), root.attributeName(0)));
  EXPECT_EQ(root.attributeValue("version"), "1");
  XMLNode missing = root.childNode("ui");
  EXPECT_FALSE(missing.updateAttribute("2", "version", "version"));
}

TEST(XMLDeleteNode, TakesTheSubtreeOutAndEmptiesTheHandle) {
  XMLNode root = parsed(kStored, "menu");
  XMLNode ui = root.childNode("ui");
  // A second handle on the same node. Deleting empties the handle it is called on, while this one
  // keeps the detached node readable.
  const XMLNode stillHeld = ui;
  ui.deleteNode();
  EXPECT_TRUE(ui.isEmpty());
  EXPECT_EQ(childTags(root), "old quizzes ");
  EXPECT_EQ(root.positionOfChild(root.childNode("quizzes")), 1) << "the comment moved up";
  EXPECT_EQ(stillHeld.attributeValue(0), "old ui");
  // Still readable, but no longer a child, so it has no position.
  EXPECT_EQ(root.positionOfChild(stillHeld), -1);
  EXPECT_EQ(root.toIndentedString().find("old ui"), std::string::npos);
  EXPECT_TRUE(root.nextSibling("").isEmpty()) << "what was taken out is not reachable from the tree";
  XMLNode empty;
  // Deleting through an empty handle does nothing.
  empty.deleteNode();
  EXPECT_TRUE(empty.isEmpty());
}

TEST(XMLLifetime, ANodeOutlivesTheNodesItCameFrom) {
  XMLNode cell;
  {
    XMLNode root = parsed("<menu><ui><table><cell h=\"80\"/></table></ui></menu>", "menu");
    // The handles made along this chain are gone by the end of the statement, and root goes next.
    // The cell handle alone must keep its data alive.
    cell = root.childNode("ui").childNode("table").childNode("cell");
    root.release();
    EXPECT_TRUE(root.isEmpty());
  }
  EXPECT_EQ(cell.attributeValue(0), "80");
  cell.release();
  EXPECT_TRUE(cell.isEmpty());
  EXPECT_EQ(cell.attributeValue(0), "");
}

// The index and position lookups are cached per tree; every change must show at once.
TEST(XMLChanges, IndexCountAndPositionFollowEveryChange) {
  XMLNode stored = parsed("<list><i n=\"0\"/><i n=\"1\"/><i n=\"2\"/></list>", "list");
  XMLNode received = parsed("<list><i n=\"x\"/><i n=\"y\"/></list>", "list");
  // These lookups run before the first change so that the caches are filled, and a stale one would
  // show in the checks that follow.
  ASSERT_EQ(stored.childCount(), 3);
  ASSERT_EQ(received.childCount(), 2);
  ASSERT_EQ(stored.positionOfChild(stored.childNodeAt(2)), 2);

  const XMLNode x = stored.addChild(received.childNodeAt(0), 1);
  EXPECT_EQ(childTags(stored), "0 x 1 2 ");
  EXPECT_EQ(childTags(received), "y ");
  EXPECT_EQ(stored.positionOfChild(stored.childNodeAt(3)), 3);

  // Index 2 is the node tagged 1, which the insertion of x pushed back by one.
  XMLNode one = stored.childNodeAt(2);
  one.deleteNode();
  EXPECT_EQ(childTags(stored), "0 x 2 ");
  EXPECT_EQ(stored.positionOfChild(x), 1);
  EXPECT_EQ(stored.positionOfChild(stored.childNode("i", 2)), 2);
}

// A merge walks the stored list while new entries arrive at its end: the walk meets them.
TEST(XMLChanges, WalkMeetsEntriesAddedBehindIt) {
  XMLNode stored = parsed("<list><i n=\"0\"/><i n=\"1\"/></list>", "list");
  XMLNode received = parsed("<list><i n=\"a\"/><i n=\"b\"/></list>", "list");
  std::string walked;
  for (XMLNode item = stored.childNode("i"); !item.isEmpty(); item = item.nextSibling("i")) {
    walked += item.attributeValue(0) + " ";
    const XMLNode next = received.childNode("i");
    // Adding moves the entry out of the received list, so the next round finds the one after it.
    // Step 0 brings a and step 1 brings b; then nothing is left and the walk can end.
    if (!next.isEmpty()) stored.addChild(next);
  }
  EXPECT_EQ(walked, "0 1 a b ");
}

}  // namespace
}  // namespace xml
