#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "platform/base/wall_clock.h"
#include "platform/store/environment.h"
#include "platform/ui/activity_indicator.h"
#include "tests/app/menu_fixture.h"
#include "tests/support/fixture_file.h"

namespace {

using menutest::catalogue;
using menutest::kMenuPath;
using menutest::listElement;
using menutest::MenuTest;
using menutest::quizElement;

// Can never equal today's date, so a catalogue stored with this day counts as stale.
constexpr const char* kLongAgo = "01/01/2000";

// The stored and the received catalogue are made to differ visibly. The stored one has version 3
// and lists alpha; the received one has version 9 by default and lists beta before alpha. The
// entry names therefore tell which of the two is on the screen.
class CatalogueRequest : public MenuTest {
 protected:
  std::string storedCatalogue() {
    return catalogue("3", quizElement(server_.origin(), "alpha"), listElement("popularity", {"alpha"}));
  }
  std::string receivedCatalogue(std::string_view version = "9") {
    // The quizzes come as alpha, beta but the popularity list as beta, alpha. Seeing beta first
    // proves that the table follows the list and not the order of the quiz elements.
    return catalogue(version, quizElement(server_.origin(), "alpha") + quizElement(server_.origin(), "beta"),
                     listElement("popularity", {"beta", "alpha"}));
  }
  std::size_t catalogueRequests() const { return server_.receivedFor(std::string(kMenuPath)).size(); }
  void expectLoadFailureAlert(std::string_view message) {
    // A failed ASSERT leaves this helper alone and the calling test carries on; here it keeps the
    // lines below from using a null alert.
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "");
    EXPECT_EQ(alert()->message(), message);
    EXPECT_EQ(alert()->numberOfButtons(), 2);
    EXPECT_EQ(alert()->buttonTitle(0), "Try Again");
    EXPECT_EQ(alert()->buttonTitle(1), "Cancel");
  }
  // Expects version 3, so it suits tests that stored the catalogue with that version.
  void expectStoredUnchanged(const std::string& text, std::string_view day) {
    EXPECT_EQ(storedData(KEY_MENU), text);
    EXPECT_EQ(storedData(KEY_MENU_VERSION), "3");
    EXPECT_EQ(storedText(KEY_MENU_DATE), day);
  }
};

// One starting state and whether it should lead to a request. Besides the two kinds of day named
// below, day may be empty, for a catalogue that was never accepted.
struct StartCase {
  const char* name;
  const char* day;  // "today" or a day long ago
  bool linkEmpty;
  bool online;
  bool requested;
  friend void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }
};

class CatalogueRequestDecision : public CatalogueRequest, public testing::WithParamInterface<StartCase> {};

TEST_P(CatalogueRequestDecision, AsksTheServerOnlyWhenTheStoredCatalogueMayBeStale) {
  const StartCase& c = GetParam();
  // "today" is turned into a date when the test runs, so that it is the same date the screen will
  // compare with.
  const std::string day = std::string(c.day) == "today" ? Utility::getDate() : c.day;
  storeCatalogue(storedCatalogue(), day, "3");
  if (c.linkEmpty) setServerLink("");
  environment_.setNetwork(c.online ? net::NetworkMode::on : net::NetworkMode::off);
  // The reply is served even where no request is expected, so a needless request would succeed and
  // show up in the count and in the entries.
  server_.serve(std::string(kMenuPath), receivedCatalogue());

  launch();
  ASSERT_TRUE(settle());

  // Stops the test on a wrong count, since front() on an empty list is undefined behaviour.
  ASSERT_EQ(catalogueRequests(), c.requested ? 1u : 0u);
  if (c.requested) {
    const auto request = server_.receivedFor(std::string(kMenuPath)).front();
    EXPECT_EQ(request.parameters.at("version"), "3");
    // The time stamp is in seconds since 1970; the tolerance of 5 allows for the time between
    // sending the request and this check.
    EXPECT_NEAR(std::stod(request.parameters.at("time_stamp")), static_cast<double>(base::wallSecondsSince1970()), 5);
    // Accepting a reply moves the day to today, and by the first rows of the table below that
    // keeps a later start on the same day from asking again.
    EXPECT_EQ(storedText(KEY_MENU_DATE), Utility::getDate());
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name beta", "Name alpha"}));
  } else {
    EXPECT_EQ(storedText(KEY_MENU_DATE), day);
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name alpha"}));
  }
  // Holds for both outcomes: the table ends fully opaque, and being offline or without a link
  // raises no alert while a stored catalogue can be shown.
  EXPECT_EQ(menu().getTableView()->alpha(), 1);
  EXPECT_EQ(alert(), nullptr);
}

// With a catalogue in the store, a request needs three things together: a day other than today, a
// link that is not empty, and a network. An empty day counts as other than today, so
// NeverAcceptedOnline asks. Taking away either the link or the network is enough to fall back to
// the stored catalogue.
INSTANTIATE_TEST_SUITE_P(StoredCatalogue, CatalogueRequestDecision,
                         testing::Values(StartCase{"AcceptedTodayOnline", "today", false, true, false},
                                         StartCase{"AcceptedTodayOffline", "today", false, false, false},
                                         StartCase{"AcceptedLongAgoOnline", kLongAgo, false, true, true},
                                         StartCase{"AcceptedLongAgoOffline", kLongAgo, false, false, false},
                                         StartCase{"NeverAcceptedOnline", "", false, true, true},
                                         StartCase{"AcceptedLongAgoWithoutLink", kLongAgo, true, true, false},
                                         StartCase{"NeverAcceptedWithoutLinkOffline", "", true, false, false}));

TEST_F(CatalogueRequest, TheAddressCarriesTheStoredVersionOnlyWhenAsked) {
  storeCatalogue(storedCatalogue(), Utility::getDate(), "3");
  launch();
  EXPECT_EQ(menu().linkMenu(), menuLink());

  // With no catalogue stored the screen has to ask, even though the stored day is today.
  store::userDefaults().remove(KEY_MENU);
  server_.serve(std::string(kMenuPath), receivedCatalogue());
  const auto screen = buildMenu(menuLink());
  // The version is appended to the link as it stands, so a link passed to buildMenu() has to end
  // where the number belongs.
  EXPECT_EQ(screen->linkMenu(), menuLink() + "3");
  EXPECT_TRUE(log_.contains(menuLink() + "3"));
  const ui::ActivityIndicator& spinner = *screen->activityIndicatorViewDownload();
  // Has to be checked before settle(), while the reply is still outstanding.
  EXPECT_TRUE(spinner.isAnimating());
  // The indicator is centred across a width of 320: 145 plus half of 30 is 160.
  EXPECT_EQ(spinner.frame(), (base::Rect{145, 315, 30, 30}));
  EXPECT_EQ(spinner.style(), ui::ActivityIndicatorStyle::white);
  EXPECT_EQ(spinner.superview(), screen.get());
  ASSERT_TRUE(settle());
  EXPECT_FALSE(screen->activityIndicatorViewDownload()->isAnimating());
}

// The link is the server's to give, and may carry a user name and password: the request
// still sends them, the log line of its address leaves them out and keeps the rest.
TEST_F(CatalogueRequest, TheLoggedAddressLeavesOutTheLinksCredentials) {
  const std::string origin = server_.origin();
  ASSERT_TRUE(origin.starts_with("http://"));
  setServerLink("http://zorblax:xyzzy3141@" + origin.substr(7) + "/stackwell/omnideck_v2");
  storeCatalogue(storedCatalogue(), kLongAgo, "3");
  server_.serve(std::string(kMenuPath), receivedCatalogue());
  launch();
  ASSERT_TRUE(settle());

  ASSERT_EQ(catalogueRequests(), 1u);
  EXPECT_EQ(server_.receivedFor(std::string(kMenuPath)).front().header("Authorization"), "Basic em9yYmxheDp4eXp6eTMxNDE=");
  const std::vector<std::string> lines = log_.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), menuLink() + "3"), lines.end());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("xyzzy3141"), std::string::npos) << line;
    EXPECT_EQ(line.find("zorblax"), std::string::npos) << line;
  }
}

// Users' stores hold the catalogue under these very keys, as every earlier release wrote
// them: the keys are spelled out here rather than taken from the code's names for them.
TEST_F(CatalogueRequest, TheCatalogueIsReadAndWrittenUnderTheKeysUsersStoresHold) {
  // The catalogue and its version are stored as bytes and the day as text; the tests elsewhere
  // read them back with storedData and storedText in the same way.
  store::UserDefaults& defaults = store::userDefaults();
  defaults.setData("menu", base::bytesFromString(storedCatalogue()));
  defaults.setData("menu_version", base::bytesFromString("3"));
  defaults.setText("menu_date", Utility::getDate());
  server_.serve(std::string(kMenuPath), receivedCatalogue("9"));
  launch();
  ASSERT_TRUE(settle());
  // Proves that the day was read from "menu_date": under another key it would have been missing,
  // and a missing day leads to a request.
  EXPECT_EQ(catalogueRequests(), 0u) << "accepted today";
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name alpha"}));

  // Making the day stale is what turns the second screen from reading the keys to writing them.
  defaults.setText("menu_date", kLongAgo);
  const auto screen = buildMenu(menuLink());
  ASSERT_TRUE(settle());
  ASSERT_EQ(catalogueRequests(), 1u);
  EXPECT_EQ(server_.receivedFor(std::string(kMenuPath)).front().parameters.at("version"), "3");
  EXPECT_EQ(environment_.committed("menu_date"), base::bytesFromString(Utility::getDate()));
  EXPECT_EQ(environment_.committed("menu_version"), base::bytesFromString("9"));
  const std::optional<base::Bytes> menu = environment_.committed("menu");
  // Ends the test if the catalogue is absent, because the next line dereferences the optional.
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ(xml::XMLNode::parseString(base::viewOf(*menu), "menu").attributeValue(0), "9");
}

TEST_F(CatalogueRequest, AMissingVersionStartsAtOneAndAMissingDayAsNone) {
  storeCatalogue(storedCatalogue(), Utility::getDate(), "3");
  launch();
  // The catalogue itself stays in the store, so the request below comes from the missing day and
  // not from a missing catalogue.
  store::userDefaults().remove(KEY_MENU_VERSION);
  store::userDefaults().remove(KEY_MENU_DATE);
  server_.serve(std::string(kMenuPath), receivedCatalogue("9"));

  const auto screen = buildMenu(menuLink());
  // The version is kept as bytes, the day as text.
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "1");
  // Checked before settle(), so both defaults are written while the screen is being built, ahead
  // of any reply. The empty day then counts as stale, and the request carries version 1.
  EXPECT_EQ(storedText(KEY_MENU_DATE), "");
  ASSERT_TRUE(settle());
  ASSERT_EQ(catalogueRequests(), 1u);
  EXPECT_EQ(server_.receivedFor(std::string(kMenuPath)).front().parameters.at("version"), "1");
  EXPECT_EQ(storedText(KEY_MENU_DATE), Utility::getDate());
}

TEST_F(CatalogueRequest, AReplyWhileNothingIsStoredIsStoredAsReceivedWithVersionOne) {
  storeCatalogue(storedCatalogue(), Utility::getDate(), "3");
  launch();
  store::userDefaults().remove(KEY_MENU);
  // The declaration and the comment would not be certain to survive parsing and writing out again,
  // so finding them in the store shows that the reply was kept byte for byte.
  const std::string reply = "<?xml version=\"1.0\"?>\n<!-- as sent -->\n" + receivedCatalogue("9");
  server_.serve(std::string(kMenuPath), reply);

  const auto screen = buildMenu(menuLink());
  ASSERT_TRUE(settle());
  EXPECT_EQ(storedData(KEY_MENU), reply);
  // With nothing to merge into, the stored version becomes 1, neither the 3 left from before nor
  // the reply's 9. As the address carries the stored version, the next request would ask with 1.
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "1");
  EXPECT_EQ(storedText(KEY_MENU_DATE), Utility::getDate());
  EXPECT_EQ(entryNames(*screen), (std::vector<std::string>{"Name beta", "Name alpha"}));
}

TEST_F(CatalogueRequest, AStoredCatalogueThatNoLongerParsesIsReplacedAsIfNoneWereStored) {
  // The quizzes and menu elements are never closed, so this text is not well formed and there is
  // nothing to merge with. The outcome matches the test above: the reply is stored whole and the
  // version is 1.
  storeCatalogue("<menu version=\"3\"><quizzes>", kLongAgo, "3");
  server_.serve(std::string(kMenuPath), receivedCatalogue("9"));
  launch();
  ASSERT_TRUE(settle());
  EXPECT_EQ(storedData(KEY_MENU), receivedCatalogue("9"));
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "1");
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name beta", "Name alpha"}));
}

TEST_F(CatalogueRequest, AnAcceptedReplyIsMergedAndTheMergedVersionStored) {
  storeCatalogue(storedCatalogue(), kLongAgo, "3");
  // The entry stands for a resource fetched for alpha at its stored version. The reply raises
  // alpha to version 2, so the merge has to remove it, or the old icon would go on being used.
  store::userDefaults().setText(server_.url(menutest::iconPath("alpha")), "old icon");
  server_.serve(std::string(kMenuPath), catalogue("9", quizElement(server_.origin(), "alpha", "2"), ""));
  launch();
  ASSERT_TRUE(settle());

  EXPECT_EQ(storedData(KEY_MENU_VERSION), "9");
  EXPECT_FALSE(store::userDefaults().contains(server_.url(menutest::iconPath("alpha"))));
  const xml::XMLNode stored = xml::XMLNode::parseString(storedData(KEY_MENU), TAG_MENU);
  EXPECT_EQ(stored.attributeValue(0), "9");
  // Attribute 0 of a quiz element is its identity and attribute 1 its version.
  EXPECT_EQ(stored.childNode("quizzes").childNodeAt(0).attributeValue(1), "2");
  // The reply carried no lists: the stored popularity list stays.
  EXPECT_EQ(stored.childNode("popularity").childCount(), 1);
  EXPECT_TRUE(log_.contains("Connection Did Finish Loading."));
  EXPECT_TRUE(log_.contains("Menu loaded."));
}

TEST_F(CatalogueRequest, TheNextDownloadMendsADamagedStoredCatalogue) {
  // The skin lost its elements and a quiz its attributes; the reply carries both whole.
  storeCatalogue(catalogue("3", "<quiz/>" + quizElement(server_.origin(), "alpha"), "", "<ui/>"), kLongAgo, "3");
  server_.serve(std::string(kMenuPath), receivedCatalogue("9"));
  launch();
  ASSERT_TRUE(settle());

  EXPECT_EQ(alert(), nullptr);
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name beta", "Name alpha"}));
  // The toolbar takes the top 44 points and the table the other 436, together 480. These sizes
  // have to come from the received skin, since the stored ui element is empty.
  EXPECT_EQ(menu().getTableView()->frame(), (base::Rect{0, 44, 320, 436}));
  EXPECT_EQ(menu().toolbarCatagories()->frame(), (base::Rect{0, 0, 320, 44}));
  EXPECT_EQ(menu().getTableView()->rowHeight(), 80);
}

TEST_F(CatalogueRequest, AReplyWithoutVersionKeepsTheStoredVersion) {
  storeCatalogue(storedCatalogue(), kLongAgo, "3");
  server_.serve(std::string(kMenuPath), receivedCatalogue(""));
  launch();
  ASSERT_TRUE(settle());
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "3");
  // The version inside the catalogue and the one stored under its own key must go on agreeing,
  // even though the lists were taken from the reply.
  EXPECT_EQ(xml::XMLNode::parseString(storedData(KEY_MENU), TAG_MENU).attributeValue(0), "3");
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name beta", "Name alpha"}));
}

// A reply as served and whether it should be accepted. The status is sent along to show that it
// does not decide the matter.
struct ReplyCase {
  const char* name;
  std::string body;
  int status;
  bool accepted;
  friend void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }
};

class CatalogueReply : public CatalogueRequest, public testing::WithParamInterface<ReplyCase> {};

// A refused reply must leave the store untouched and raise the alert. The table is not built until
// the alert is dismissed; Cancel then shows the stored catalogue.
TEST_P(CatalogueReply, IsAcceptedOnlyWhenItIsACatalogue) {
  const ReplyCase& c = GetParam();
  storeCatalogue(storedCatalogue(), kLongAgo, "3");
  server_.serve(std::string(kMenuPath), c.body, c.status);
  launch();
  ASSERT_TRUE(settle());

  if (c.accepted) {
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(storedText(KEY_MENU_DATE), Utility::getDate());
    EXPECT_EQ(storedData(KEY_MENU_VERSION), "9");
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name beta", "Name alpha"}));
    return;
  }
  expectLoadFailureAlert(" Failed to load.");
  expectStoredUnchanged(storedCatalogue(), kLongAgo);
  // No table exists while the alert is up, so the stored catalogue appears as a result of the tap
  // below.
  EXPECT_EQ(menu().getTableView(), nullptr);
  EXPECT_FALSE(menu().activityIndicatorViewDownload()->isAnimating());

  tapAlertButton(1);
  EXPECT_TRUE(log_.contains("Clicked Button At Index: 1."));
  EXPECT_TRUE(log_.contains("Did Dismiss With Button Index: 1."));
  ASSERT_TRUE(settle());
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name alpha"}));
  // The count is still one, so Cancel did not send the request again.
  EXPECT_EQ(catalogueRequests(), 1u);
}

// Built outside the fixture, where server_ cannot be reached, hence the fixed host in the
// addresses. The version is 9 and beta is listed first, matching what the accepted branch expects.
const std::string kGood =
    "<menu version=\"9\"><quizzes>" + quizElement("http://q", "alpha") + quizElement("http://q", "beta") +
    "</quizzes><popularity><quiz identity=\"beta\"/><quiz identity=\"alpha\"/></popularity></menu>";

// What counts is a well-formed document whose root is named menu. A good body is accepted even
// with status 500, while a wrong one is refused even with 200. Finding the characters "<menu" is
// not enough: they may sit in a comment or begin a longer name such as menuitem. A comment ahead
// of a real root does no harm. Names are case-sensitive, so MENU is refused, and the byte 0xFF
// cannot occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CatalogueReply,
    testing::Values(ReplyCase{"Catalogue", kGood, 200, true},
                    ReplyCase{"CatalogueWithDeclaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + kGood, 200,
                              true},
                    ReplyCase{"CatalogueWithAnErrorStatus", kGood, 500, true},
                    ReplyCase{"MarkerInACommentAheadOfTheRoot", "<!-- <menu -->" + kGood, 200, true},
                    ReplyCase{"HtmlErrorPage", "<html><body>Not Found</body></html>", 404, false},
                    ReplyCase{"RootNameInCapitals", "<MENU version=\"9\"><quizzes/></MENU>", 200, false},
                    ReplyCase{"MarkerWithoutCatalogue", "<html><!-- <menu --></html>", 200, false},
                    ReplyCase{"MarkerOfALongerTag", "<menuitem version=\"9\"/>", 200, false},
                    ReplyCase{"MalformedCatalogue", "<menu version=\"9\"><quizzes>", 200, false},
                    ReplyCase{"InvalidUtf8", "<menu version=\"9\">\xff</menu>", 200, false},
                    ReplyCase{"ReferenceBeyondUnicode",
                              testsupport::fixtureFile("catalogue-reference-beyond-unicode.xml"), 200, false},
                    ReplyCase{"Empty", "", 200, false}));

TEST_F(CatalogueRequest, TryAgainSendsTheSameAddressAndJudgesOnlyTheNewReply) {
  storeCatalogue(storedCatalogue(), kLongAgo, "3");
  // The refused body ends in an unfinished tag. If it were still in the buffer when the second
  // reply arrives, the two together would not parse.
  server_.serve(std::string(kMenuPath), "<html>busy <menu", 503);
  launch();
  ASSERT_TRUE(settle());
  expectLoadFailureAlert(" Failed to load.");

  server_.serve(std::string(kMenuPath), receivedCatalogue("9"));
  // Changing the stored version to 4 tells a repeated address from a rebuilt one: the second
  // request must still carry 3.
  store::userDefaults().setData(KEY_MENU_VERSION, base::bytesFromString("4"));
  tapAlertButton(0);
  ASSERT_TRUE(settle());

  const auto requests = server_.receivedFor(std::string(kMenuPath));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].parameters.at("version"), "3");
  EXPECT_EQ(alert(), nullptr);
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "9");
  EXPECT_FALSE(xml::XMLNode::parseString(storedData(KEY_MENU), TAG_MENU).isEmpty());
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name beta", "Name alpha"}));
}

TEST_F(CatalogueRequest, AFailedConnectionShowsTheAlertAndCancelShowsTheStoredCatalogue) {
  storeCatalogue(storedCatalogue(), kLongAgo, "3");
  // Nothing is expected to listen on this local port, so the connection itself fails, whereas the
  // refused replies above did arrive. The link has to be set before launch(), which sends the
  // request.
  setServerLink("http://127.0.0.1:9/stackwell/omnideck_v2");
  launch();
  ASSERT_TRUE(settle());
  expectLoadFailureAlert(" Failed to load.");
  expectStoredUnchanged(storedCatalogue(), kLongAgo);
  EXPECT_TRUE(log_.contains("Connection Did Fail With Error."));

  tapAlertButton(1);
  ASSERT_TRUE(settle());
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name alpha"}));
}

TEST_F(CatalogueRequest, WithoutNetworkOrCatalogueTheFailureSaysSoAndCancelLeavesTheScreenEmpty) {
  storeCatalogue(storedCatalogue(), Utility::getDate(), "3");
  launch();
  store::userDefaults().remove(KEY_MENU);
  // Launching came first, with a catalogue accepted today, so the lost catalogue and the lost
  // network affect the second screen alone.
  environment_.setNetwork(net::NetworkMode::off);

  const auto screen = buildMenu("http://127.0.0.1:9/menu.php?version=");
  ASSERT_TRUE(settle());
  expectLoadFailureAlert(" Internet is not available.");

  tapAlertButton(1);
  ASSERT_TRUE(settle());
  // Cancel has no stored catalogue to fall back on, so neither table nor toolbar is built, and no
  // second alert follows.
  EXPECT_EQ(screen->getTableView(), nullptr);
  EXPECT_EQ(screen->toolbarCatagories(), nullptr);
  EXPECT_EQ(alert(), nullptr);
}

// Catalogues are the longest replies the application takes: one of 20,000 quizzes is about
// 5.5 MB, well over what a configuration or an image may be. Here fewer quizzes carry long
// notes in an attribute past the seven that are read, so that building the entries stays
// quick.
TEST_F(CatalogueRequest, ACatalogueOfOverFiveMegabytesIsAccepted) {
  constexpr int kQuizzes = 2000;
  // 2,000 quizzes with 2,700 characters of notes make 5,400,000 bytes before anything else is
  // counted, which is over five megabytes whether a megabyte is 1,000,000 or 1,048,576 bytes.
  const std::string notes(2700, 'n');
  std::string quizzes;
  std::vector<std::string> identities;
  for (int index = 0; index < kQuizzes; ++index) {
    identities.push_back("quiz_number_" + std::to_string(index));
    std::string element = quizElement(server_.origin(), identities.back());
    // Steps back over the closing "/>" so that the notes become the last attribute and the
    // positions of the earlier ones do not shift.
    element.insert(element.size() - 2, " notes=\"" + notes + "\"");
    quizzes += element;
  }
  const std::string reply = catalogue("9", quizzes, listElement("popularity", identities));
  // Guards the test's own premise: a smaller reply would pass without proving anything about size.
  ASSERT_GT(reply.size(), 5 * net::kMegabyte);
  storeCatalogue(storedCatalogue(), kLongAgo, "3");
  server_.serve(std::string(kMenuPath), reply);
  launch();
  ASSERT_TRUE(settle());

  EXPECT_EQ(alert(), nullptr);
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "9");
  ASSERT_NE(menu().getTableView(), nullptr);
  // The popularity list names each identity once, so the table has one row per quiz.
  EXPECT_EQ(menu().getTableView()->numberOfRows(), kQuizzes);
}

TEST_F(CatalogueRequest, AReplyOverTheCatalogueCapFailsAsAFailedConnectionDoes) {
  storeCatalogue(storedCatalogue(), kLongAgo, "3");
  // The spaces alone are one byte over the cap, so the reply is refused for its length whatever
  // follows them.
  server_.serve(std::string(kMenuPath), std::string(net::kMaxDocumentReplyBytes + 1, ' ') + receivedCatalogue());
  launch();
  ASSERT_TRUE(settle());

  expectLoadFailureAlert(" Failed to load.");
  expectStoredUnchanged(storedCatalogue(), kLongAgo);
  EXPECT_TRUE(log_.contains("Reply from " + server_.url(std::string(kMenuPath)) +
                            " refused: longer than its cap of 64 MB."));
  // The refusal goes through the same failure path as a broken connection, so the user sees the
  // usual alert and the stored catalogue stays as it was.
  EXPECT_TRUE(log_.contains("Connection Did Fail With Error."));
}

TEST_F(CatalogueRequest, ARequestThatCannotStartStillEndsInTheAlert) {
  storeCatalogue(storedCatalogue(), Utility::getDate(), "3");
  launch();
  store::userDefaults().remove(KEY_MENU);

  // The address has neither scheme nor host, so no connection can be made from it. The screen
  // still has to report the failure and stop its indicator, or the user would wait without end.
  const auto screen = buildMenu("/menu.php?version=");
  ASSERT_TRUE(settle());
  expectLoadFailureAlert(" Failed to load.");
  EXPECT_FALSE(screen->activityIndicatorViewDownload()->isAnimating());
}

}  // namespace
