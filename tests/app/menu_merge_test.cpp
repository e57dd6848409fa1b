/*
 * Checks how UIViewMenu::mergeMenu joins a received catalogue to the stored one, and which stored
 * entries the merge removes. The CatalogueMerge fixture parses both texts, runs the merge and
 * applies the removals to the user defaults; tests then look at the defaults, or parse the merged
 * text again and read its sections. Entries a test wants to follow must therefore be stored before
 * it calls merge(). The last test takes the same path through the launched application, from a
 * server reply to the rows on the screen.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "platform/store/environment.h"
#include "platform/ui/table_view.h"
#include "tests/app/menu_fixture.h"
#include "tests/support/app_environment.h"
#include "tests/support/case_name.h"
#include "tests/support/fixture_file.h"

namespace {

using menutest::quizElement;

constexpr const char* kOrigin = "http://content.test";
// Where a reply may move a quiz's resources.
constexpr const char* kElsewhere = "http://elsewhere.test";

// Builds the key of one stored entry. The ping key is a prefix and the identity, with no origin in
// it, so moving a quiz to another origin does not change it; the other three are the origin
// followed by the resource's path. Any word but "ping", "icon" and "settings" gives the quiz key.
// The identity is used as spelt, so "Beta" and "beta" have different keys.
std::string key(std::string_view identity, std::string_view what, std::string_view origin = kOrigin) {
  const std::string id(identity);
  if (what == "ping") return std::string(KEY_QUIZ_POPULARITY) + id;
  if (what == "icon") return std::string(origin) + menutest::iconPath(id);
  if (what == "settings") return std::string(origin) + menutest::settingsPath(id);
  return std::string(origin) + menutest::quizPath(id);
}

const std::vector<std::string> kWhat = {"ping", "icon", "settings", "quiz"};

// Needs only the application's environment for its store; no application is launched, since
// mergeMenu is static.
class CatalogueMerge : public testing::Test {
 protected:
  // Every quiz of the stored catalogue has its ping day and its three resources stored.
  void storeResourcesOf(const std::vector<std::string>& identities) {
    for (const std::string& identity : identities) {
      for (const std::string& what : kWhat) store::userDefaults().setText(key(identity, what), "stored");
    }
  }
  // Tells only whether the key exists, not what it holds.
  bool stored(std::string_view identity, std::string_view what, std::string_view origin = kOrigin) {
    return store::userDefaults().contains(key(identity, what, origin));
  }
  UIViewMenu::MergedMenu merge(const std::string& storedText, const std::string& receivedText) {
    const xml::XMLNode storedRoot = xml::XMLNode::parseString(storedText, TAG_MENU);
    const xml::XMLNode receivedRoot = xml::XMLNode::parseString(receivedText, TAG_MENU);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_FALSE(storedRoot.isEmpty());
    EXPECT_FALSE(receivedRoot.isEmpty());
    // The merge notes removals in this object, and they reach the defaults through apply() below.
    // Without that call the tests would find entries that should have gone.
    store::DefaultsChanges removals;
    UIViewMenu::MergedMenu merged = UIViewMenu::mergeMenu(storedRoot, receivedRoot, removals);
    store::userDefaults().apply(std::move(removals));
    return merged;
  }

  testsupport::AppEnvironment environment_;
};

// The stored catalogue of every quiz-list case: alpha, Beta and gamma at version 1.
std::string storedCatalogue() {
  // quizElement gives version "1" by default. The capital in Beta lets a reply that writes "beta"
  // check that case is ignored.
  return "<menu version=\"1\"><quizzes>" + quizElement(kOrigin, "alpha") + quizElement(kOrigin, "Beta") +
         quizElement(kOrigin, "gamma") + "</quizzes></menu>";
}

struct QuizListCase {
  const char* name;
  // The reply's quizzes element; no element when empty.
  std::string quizzes;
  // Per stored quiz (alpha, Beta, gamma): is its ping day kept, are its resources kept.
  std::vector<std::pair<bool, bool>> kept;
  friend void PrintTo(const QuizListCase& c, std::ostream* out) { *out << c.name; }
};

class CatalogueMergeQuizList : public CatalogueMerge, public testing::WithParamInterface<QuizListCase> {};

// Stores four entries per quiz at kOrigin and three more at kElsewhere, merges, then compares what
// is left with the case's flags. Keys are built from the stored spelling of the identity, even
// when the reply spells it another way.
TEST_P(CatalogueMergeQuizList, RemovesWhatTheReplyDropsOrChanges) {
  const QuizListCase& c = GetParam();
  const std::vector<std::string> identities = {"alpha", "Beta", "gamma"};
  storeResourcesOf(identities);
  // Resources under the addresses a reply moves a quiz to are not the stored quiz's: they stay.
  for (const std::string& identity : identities) {
    for (const char* what : {"icon", "settings", "quiz"}) {
      store::userDefaults().setText(key(identity, what, kElsewhere), "new");
    }
  }
  // The merged text is not needed here: only the effect on the defaults is checked.
  merge(storedCatalogue(), "<menu version=\"1\">" + c.quizzes + "</menu>");
  // kept runs parallel to identities, so a case must give exactly three pairs, in the order alpha,
  // Beta, gamma.
  for (std::size_t i = 0; i < identities.size(); ++i) {
    SCOPED_TRACE(identities[i]);
    EXPECT_EQ(stored(identities[i], "ping"), c.kept[i].first);
    for (const char* what : {"icon", "settings", "quiz"}) {
      EXPECT_EQ(stored(identities[i], what), c.kept[i].second);
      EXPECT_TRUE(stored(identities[i], what, kElsewhere));
    }
  }
}

// A changed version removes the three resources but not the ping day; a dropped quiz loses all
// four entries. Versions are compared as text, so gamma going from "1" to "1.0" counts as a
// change. Removal uses the stored quiz's addresses, not those in the reply. An empty quizzes
// element drops every quiz, while a reply without the element removes nothing. No name generator
// is given, so the tests are numbered and PrintTo supplies the readable name.
INSTANTIATE_TEST_SUITE_P(
    Replies, CatalogueMergeQuizList,
    testing::Values(
        QuizListCase{"SameQuizzes",
                     "<quizzes>" + quizElement(kOrigin, "alpha") + quizElement(kOrigin, "Beta") +
                         quizElement(kOrigin, "gamma") + "</quizzes>",
                     {{true, true}, {true, true}, {true, true}}},
        QuizListCase{"DroppedQuizLosesEverything",
                     "<quizzes>" + quizElement(kOrigin, "alpha") + quizElement(kOrigin, "gamma") + "</quizzes>",
                     {{true, true}, {false, false}, {true, true}}},
        QuizListCase{"ChangedVersionLosesItsResources",
                     "<quizzes>" + quizElement(kOrigin, "alpha", "2") + quizElement(kOrigin, "Beta") +
                         quizElement(kOrigin, "gamma", "1.0") + "</quizzes>",
                     {{true, false}, {true, true}, {true, false}}},
        QuizListCase{"IdentitiesMatchWhateverTheirCase",
                     "<quizzes>" + quizElement(kOrigin, "ALPHA") + quizElement(kOrigin, "beta") +
                         quizElement(kOrigin, "Gamma") + "</quizzes>",
                     {{true, true}, {true, true}, {true, true}}},
        QuizListCase{"NewAddressesKeepTheOldEntries",
                     "<quizzes>" + quizElement(kElsewhere, "alpha") + quizElement(kOrigin, "Beta") +
                         quizElement(kOrigin, "gamma") + "</quizzes>",
                     {{true, true}, {true, true}, {true, true}}},
        QuizListCase{"ChangedVersionAtNewAddressesLosesTheStoredAddresses",
                     "<quizzes>" + quizElement(kElsewhere, "alpha", "2") + quizElement(kOrigin, "Beta") +
                         quizElement(kOrigin, "gamma") + "</quizzes>",
                     {{true, false}, {true, true}, {true, true}}},
        QuizListCase{"AReceivedQuizIsFoundOnlyUnderItsName",
                     "<quizzes><item identity=\"alpha\" version=\"1\"/>" + quizElement(kOrigin, "Beta") +
                         quizElement(kOrigin, "gamma") + "</quizzes>",
                     {{false, false}, {true, true}, {true, true}}},
        QuizListCase{"EmptyListDropsEveryQuiz", "<quizzes/>", {{false, false}, {false, false}, {false, false}}},
        QuizListCase{"NoListRemovesNothing", "<popularity/>", {{true, true}, {true, true}, {true, true}}}));

// One stored quiz has no attributes at all, the other has an identity and version but no
// addresses. Neither is in the reply, so the merge has to drop both with values missing from which
// keys would be made.
TEST_F(CatalogueMerge, AStoredQuizMissingAttributesIsMatchedAndDroppedWithoutHarm) {
  store::userDefaults().setText("unrelated", "kept");
  const UIViewMenu::MergedMenu merged =
      merge("<menu version=\"1\"><quizzes><quiz/><quiz identity=\"short\" version=\"1\"/></quizzes></menu>",
            "<menu version=\"2\"><quizzes>" + quizElement(kOrigin, "alpha") + "</quizzes></menu>");
  EXPECT_EQ(store::userDefaults().text("unrelated"), "kept");
  // The received list replaces the stored one: two quizzes before, one after.
  EXPECT_EQ(xml::XMLNode::parseString(base::viewOf(merged.text), TAG_MENU).childNode("quizzes").childCount(), 1);
}

struct VersionCase {
  const char* name;
  // Both roots are opening tags only; the test adds the closing tag.
  const char* storedRoot;
  const char* receivedRoot;
  const char* mergedName;
  const char* mergedValue;
  // The version the reply brought, or nullopt when it had none. It can be empty while the merged
  // root still carries the stored version.
  std::optional<std::string> version;
  friend void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }
};

class CatalogueMergeVersion : public CatalogueMerge, public testing::WithParamInterface<VersionCase> {};

TEST_P(CatalogueMergeVersion, TakesTheReplysVersionAsText) {
  const VersionCase& c = GetParam();
  const UIViewMenu::MergedMenu merged =
      merge(std::string(c.storedRoot) + "</menu>", std::string(c.receivedRoot) + "</menu>");
  const xml::XMLNode root = xml::XMLNode::parseString(base::viewOf(merged.text), TAG_MENU);
  // Index 0 makes the position part of the check: the version must be the merged root's first
  // attribute.
  EXPECT_EQ(root.attributeName(0), c.mergedName);
  EXPECT_EQ(root.attributeValue(0), c.mergedValue);
  EXPECT_EQ(merged.version, c.version);
}

// The version is the reply's first attribute, whatever its name: "v" and "release" serve as well
// as "version". With equal texts the stored attribute stays, name included, so Version="2.0"
// survives v="2.0". With different texts both name and value come from the reply: "2.0" against
// "2" differs, though the numbers are equal, and version="1" becomes release="3".
INSTANTIATE_TEST_SUITE_P(Roots, CatalogueMergeVersion,
                         testing::Values(VersionCase{"SameTextKeepsTheAttribute", R"(<menu Version="2.0">)",
                                                     R"(<menu v="2.0">)", "Version", "2.0", "2.0"},
                                         VersionCase{"NumberLikeTextsDiffer", R"(<menu version="2.0">)",
                                                     R"(<menu version="2">)", "version", "2", "2"},
                                         VersionCase{"ANewNameRenamesTheAttribute", R"(<menu version="1" build="7">)",
                                                     R"(<menu release="3">)", "release", "3", "3"},
                                         VersionCase{"AStoredRootWithoutVersionTakesTheReplys", R"(<menu>)",
                                                     R"(<menu version="4">)", "version", "4", "4"},
                                         VersionCase{"AReplyWithoutVersionKeepsTheStoredOne", R"(<menu version="5">)",
                                                     R"(<menu>)", "version", "5", std::nullopt}));

// The stored root holds ui, quizzes, popularity and newest; the reply brings newest and ui.
// Sections the reply lacks stay in place, and the replaced ones move to the end. They come out as
// ui, newest although the reply has them the other way round, so the merge does not follow the
// reply's order.
TEST_F(CatalogueMerge, ReplacesOnlyTheSectionsTheReplyCarriesAndPutsThemLast) {
  const std::string storedText = "<menu version=\"1\"><ui><table/></ui><quizzes>" + quizElement(kOrigin, "alpha") +
                                 "</quizzes><popularity><quiz identity=\"alpha\"/></popularity>"
                                 "<newest><quiz identity=\"alpha\"/></newest></menu>";
  const UIViewMenu::MergedMenu merged =
      merge(storedText, "<menu version=\"2\"><newest><!-- first --><quiz identity=\"beta\"/></newest><ui/></menu>");
  const xml::XMLNode root = xml::XMLNode::parseString(base::viewOf(merged.text), TAG_MENU);

  std::vector<std::string> order;
  for (int i = 0; i < root.childCount(); ++i) order.push_back(root.childNodeAt(i).name());
  EXPECT_EQ(order, (std::vector<std::string>{"quizzes", "popularity", "ui", "newest"}));
  // An empty section replaces the stored one all the same.
  EXPECT_EQ(root.childNode("ui").childCount(), 0);
  EXPECT_EQ(root.childNode("quizzes").childNodeAt(0).attributeValue(0), "alpha");
  EXPECT_EQ(root.childNode("popularity").childNodeAt(0).attributeValue(0), "alpha");
  // The new list comes over whole, comments and all, so its ranks read the same.
  const xml::XMLNode newest = root.childNode("newest");
  // The comment node is child 0, which puts the quiz at 1. Losing the comment in the merge would
  // make this 0.
  EXPECT_EQ(newest.positionOfChild(newest.childWithAttribute("quiz", "identity", "beta")), 1);
}

// A stored catalogue may hold a section twice, from a reply stored as received. The screen
// reads the first section of a kind, so the merge leaves one, the received one.
struct DoubledCase {
  const char* name;
  std::string stored;
  std::string received;
  const char* section;
  friend void PrintTo(const DoubledCase& c, std::ostream* out) { *out << c.name; }
};

// A fixture holding a stored catalogue, a line "=====", then the reply that follows it.
DoubledCase doubledFromFixture(const char* name, const char* file, const char* section) {
  // Runs while the parameters are being built, before any test, so it makes no assertion itself.
  const std::string text = testsupport::fixtureFile(file);
  const std::string separator = "\n=====\n";
  // The line breaks around the marker belong to the separator and end up in neither text. It is 7
  // characters long, so if it is found at 10, the stored text is characters 0 to 9 and the reply
  // starts at 17.
  const std::size_t at = text.find(separator);
  // Without a separator both texts are empty, and the case then fails on the checks for empty
  // roots in merge().
  if (at == std::string::npos) return {name, "", "", section};
  return {name, text.substr(0, at), text.substr(at + separator.size()), section};
}

class CatalogueMergeDoubled : public CatalogueMerge, public testing::WithParamInterface<DoubledCase> {};

// Counting the sections is not enough, since the one left could be a stale one; its content is
// therefore compared with the reply's too.
TEST_P(CatalogueMergeDoubled, LeavesOnlyTheReceivedSectionWhereTheScreenReadsIt) {
  const DoubledCase& c = GetParam();
  const UIViewMenu::MergedMenu merged = merge(c.stored, c.received);
  const xml::XMLNode root = xml::XMLNode::parseString(base::viewOf(merged.text), TAG_MENU);
  ASSERT_FALSE(root.isEmpty());
  int sections = 0;
  root.forEachChild(c.section, [&](const xml::XMLNode&, int) { ++sections; });
  EXPECT_EQ(sections, 1);
  const xml::XMLNode received = xml::XMLNode::parseString(c.received, TAG_MENU).childNode(c.section);
  // Both sides are printed from parsed nodes in the same way, so differences in the source's
  // spacing between the two texts need not matter.
  EXPECT_EQ(root.childNode(c.section).toIndentedString(), received.toIndentedString());
}

// In Skins the stored root has one ui with a table and another with a toolbar, and the reply's ui
// holds a cell. Replacing just the first would leave two sections, and appending without removing
// would leave three; the merge must leave one, holding the cell. One case spells the stored
// sections Quizzes and QUIZZES, the first of them empty.
INSTANTIATE_TEST_SUITE_P(
    Sections, CatalogueMergeDoubled,
    testing::Values(doubledFromFixture("QuizListsFromTheField", "merge-min-1.xml", "quizzes"),
                    DoubledCase{"QuizLists",
                                "<menu version=\"1\"><quizzes>" + quizElement(kOrigin, "alpha") + "</quizzes><quizzes>" +
                                    quizElement(kOrigin, "stale") + "</quizzes></menu>",
                                "<menu version=\"2\"><quizzes>" + quizElement(kOrigin, "beta") + "</quizzes></menu>",
                                "quizzes"},
                    DoubledCase{"QuizListsNamedInOtherCases",
                                "<menu version=\"1\"><Quizzes/><QUIZZES>" + quizElement(kOrigin, "stale") +
                                    "</QUIZZES></menu>",
                                "<menu version=\"2\"><quizzes>" + quizElement(kOrigin, "beta") + "</quizzes></menu>",
                                "quizzes"},
                    DoubledCase{"Skins", "<menu version=\"1\"><ui><table/></ui><ui><toolbar/></ui></menu>",
                                "<menu version=\"2\"><ui><cell/></ui></menu>", "ui"},
                    DoubledCase{"PopularityLists",
                                "<menu version=\"1\">" + menutest::listElement("popularity", {"alpha"}) +
                                    menutest::listElement("popularity", {"stale"}) + "</menu>",
                                "<menu version=\"2\">" + menutest::listElement("popularity", {"beta"}) + "</menu>",
                                "popularity"},
                    DoubledCase{"NewestLists",
                                "<menu version=\"1\">" + menutest::listElement("newest", {"alpha"}) +
                                    menutest::listElement("newest", {"stale"}) + "</menu>",
                                "<menu version=\"2\">" + menutest::listElement("newest", {"beta"}) + "</menu>",
                                "newest"}),
    testsupport::CaseName());

// A doubled catalogue stored from an earlier reply, then today's reply from the content
// server: the screen shows the reply's quizzes, not the stale ones of the second section.
class CatalogueMergeOnScreen : public menutest::MenuTest {
 protected:
  // The fixture's quiz addresses, moved onto the test's own server.
  std::string onOwnServer(std::string text) const {
    const std::string fixtureOrigin = "http://content.mindlark.invalid";
    // Each search starts again at the text just put in. The loop ends because the server's own
    // origin does not contain the fixture's origin.
    for (std::size_t at = text.find(fixtureOrigin); at != std::string::npos; at = text.find(fixtureOrigin, at)) {
      text.replace(at, fixtureOrigin.size(), server_.origin());
    }
    return text;
  }
};

TEST_F(CatalogueMergeOnScreen, AStoredDoubledQuizListGivesWayToTheReply) {
  // A day long past makes the launch ask the server for a new catalogue; the single menu request
  // expected below depends on it. The reply has to be served before launch() too.
  storeCatalogue(onOwnServer(testsupport::fixtureFile("catalogue-doubled-stored.xml")), "01/01/2000", "1");
  server_.serve(std::string(menutest::kMenuPath), onOwnServer(testsupport::fixtureFile("catalogue-doubled-reply.xml")));
  launch();
  // Lets the request, the merge and the rebuilt screen finish before anything is read.
  ASSERT_TRUE(settle());

  ASSERT_EQ(server_.receivedFor(std::string(menutest::kMenuPath)).size(), 1u);
  const std::vector<std::string> replied{"World Capitals Challenge", "What's Your Dream Holiday?"};
  EXPECT_EQ(entryNames(), replied);
  ASSERT_NE(menu().getTableView(), nullptr);
  // Fatal, because the loop below asks for exactly these two rows.
  ASSERT_EQ(menu().getTableView()->numberOfRows(), 2);
  // Rows get their cells when the table is drawn, so this comes before entryShownInRow.
  render();
  for (int row = 0; row < 2; ++row) {
    const UIViewMenuCell* shown = entryShownInRow(menu(), row);
    ASSERT_NE(shown, nullptr) << row;
    EXPECT_EQ(shown->name(), replied[static_cast<std::size_t>(row)]);
  }
  // The version stored beside the catalogue moves on from "1" to the reply's.
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "3");
  const xml::XMLNode stored = xml::XMLNode::parseString(storedData(KEY_MENU), TAG_MENU);
  // Index 1 asks for a second quizzes section; an empty node means there is none, so the doubling
  // is gone from the store and not just from the screen.
  EXPECT_TRUE(stored.childNode("quizzes", 1).isEmpty());
  EXPECT_FALSE(stored.childNode("ui").isEmpty());
}

}  // namespace
