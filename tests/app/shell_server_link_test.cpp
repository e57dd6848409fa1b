/*
 * Launches the application against a loopback content server and checks which replies to the base
 * address request change the stored server link. Each test sets up the server before launch(),
 * because the request goes out during the launch, and then lets the run settle before it reads the
 * stored texts and the application's link. The table of replies covers what is accepted and
 * rejected. The remaining tests cover a failed connection, callbacks for a connection the
 * application did not open, and a link that arrives after the catalogue screen was built.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/Utility.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/case_name.h"

namespace {

struct ReplyCase {
  const char* name;
  std::string body;
  int status = 200;
  // The link the reply gives; nullopt when it is rejected.
  std::optional<std::string> link;
};

std::ostream& operator<<(std::ostream& out, const ReplyCase& reply) { return out << reply.name; }

using ShellLinkTest = shelltest::ShellTest;

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one ShellTest already has.
class ShellServerLinkTest : public shelltest::ShellTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(ShellServerLinkTest, OnlyAReplyThatNamesALinkChangesIt) {
  const ReplyCase& reply = GetParam();
  server_.serve(shelltest::kBaseUrlPath, reply.body, reply.status);
  launch();
  ASSERT_TRUE(settle());
  // Without this count, the rejected cases would also pass if the launch had never asked for a
  // link.
  ASSERT_EQ(baseUrlRequests(), 1u);
  // Expected for the 404 and 500 replies too: an error status still counts as a finished load, and
  // the body decides the rest.
  EXPECT_TRUE(log_.contains("Connection Did Finish Loading."));

  // Tests whether a link is present, not whether it has text: the emptyLink case holds "" and so
  // expects an empty link to be stored with today's date.
  if (reply.link) {
    EXPECT_EQ(storedText(KEY_SERVER), *reply.link);
    EXPECT_EQ(storedText(KEY_SERVER_DATE), Utility::getDate());
    EXPECT_EQ(app_->getServerLink(), *reply.link);
  } else {
    const std::string defaultLink = server_.url(shelltest::kDefaultLinkPath);
    EXPECT_EQ(storedText(KEY_SERVER), defaultLink);
    EXPECT_EQ(storedText(KEY_SERVER_DATE), "") << "the next launch asks again";
    EXPECT_EQ(app_->getServerLink(), defaultLink);
  }
}

// The top element must be exactly "server", while its child matches in any case: SERVER is
// rejected but ROOT gives "caps". The first root child counts, and its first attribute whatever
// its name, so b="first" wins over a="second". The byte \xff cannot occur in UTF-8, which makes
// the last reply unreadable as a document.
INSTANTIATE_TEST_SUITE_P(
    Replies, ShellServerLinkTest,
    testing::Values(
        ReplyCase{"plain", R"(<server><root link="http://new.example/base"/></server>)", 200,
                  "http://new.example/base"},
        ReplyCase{"declarationAndAnyAttributeName",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<server>\n  <root address=\"http://x/y\"/>\n</server>\n",
                  200, "http://x/y"},
        ReplyCase{"firstOfTwoAttributes", R"(<server><root b="first" a="second"/></server>)", 200, "first"},
        ReplyCase{"childNameInCapitals", R"(<server><ROOT link="caps"/></server>)", 200, "caps"},
        ReplyCase{"firstRootChild", R"(<server><other/><root link="one"/><root link="two"/></server>)", 200, "one"},
        ReplyCase{"emptyLink", R"(<server><root link=""/></server>)", 200, ""},
        ReplyCase{"errorStatusWithALink", R"(<server><root link="judged by text"/></server>)", 500,
                  "judged by text"},
        ReplyCase{"rootElementInCapitals", R"(<SERVER><root link="x"/></SERVER>)", 200, std::nullopt},
        ReplyCase{"errorPage", "<html><body>Not Found</body></html>", 404, std::nullopt},
        ReplyCase{"empty", "", 200, std::nullopt},
        ReplyCase{"holdsServerButDoesNotParse", R"(<server><root link="x">)", 200, std::nullopt},
        ReplyCase{"noRootChild", R"(<server><base link="x"/></server>)", 200, std::nullopt},
        ReplyCase{"rootWithoutAttribute", R"(<server><root>x</root></server>)", 200, std::nullopt},
        ReplyCase{"otherTopLevelElement", R"(<servers><root link="x"/></servers>)", 200, std::nullopt},
        ReplyCase{"notUtf8", std::string("<server><root link=\"\xff\"/></server>"), 200, std::nullopt}),
    testsupport::CaseName());

// Nothing listens on the discard port.
class ShellUnreachableServerTest : public shelltest::ShellTest {
 protected:
  ShellUnreachableServerTest() : ShellTest(shelltest::resourcesDir(), "http://127.0.0.1:9") {}
};

TEST_F(ShellUnreachableServerTest, AFailedRequestChangesNothing) {
  launch();
  ASSERT_TRUE(settle());
  // With no reply at all the failure callback runs instead of the finishing one. The default link
  // is still stored, but the empty date leaves the day unmarked.
  EXPECT_TRUE(log_.contains("Connection Did Fail With Error."));
  EXPECT_EQ(storedText(KEY_SERVER), "http://127.0.0.1:9/stackwell/omnideck_v2");
  EXPECT_EQ(storedText(KEY_SERVER_DATE), "");
}

TEST_F(ShellLinkTest, DataOfAnotherConnectionIsNotPartOfTheReply) {
  // Holding the real reply keeps the application's own request open while the foreign callbacks
  // come in.
  server_.hold(shelltest::kBaseUrlPath);
  launch();
  app_->connectionDidReceiveData(net::Connection(), shelltest::bytesOf(R"(<server><root link="foreign"/></server>)"));
  app_->connectionDidFinishLoading(net::Connection());
  // Checked before the release, so a foreign finish that ended the real request early would show
  // here.
  EXPECT_EQ(storedText(KEY_SERVER_DATE), "");
  server_.release(shelltest::kBaseUrlPath);
  ASSERT_TRUE(settle());
  EXPECT_EQ(storedText(KEY_SERVER), server_.url(shelltest::kDefaultLinkPath));
  EXPECT_EQ(storedText(KEY_SERVER_DATE), "");
}

TEST_F(ShellLinkTest, TheCatalogueKeepsTheLinkItWasBuiltWith) {
  server_.serve(shelltest::kBaseUrlPath, R"(<server><root link="http://next.example"/></server>)");
  // The reply is already set but withheld until release(), so the catalogue screen is built while
  // the default link still applies.
  server_.hold(shelltest::kBaseUrlPath);
  launch();
  // Waits for the screen alone, since the link request stays unanswered at this point.
  ASSERT_TRUE(loop().runUntil([&] { return app_->viewMenu() != nullptr; }));
  const std::string menuPrefix = server_.url(shelltest::kDefaultLinkPath) + "/menu.php?version=";
  // rfind(prefix, 0) can match at position 0 only, so this is a "starts with" test that leaves the
  // version number open.
  EXPECT_EQ(app_->viewMenu()->linkMenu().rfind(menuPrefix, 0), 0u) << app_->viewMenu()->linkMenu();

  server_.release(shelltest::kBaseUrlPath);
  ASSERT_TRUE(settle());
  EXPECT_EQ(app_->getServerLink(), "http://next.example") << "a new link serves later requests at once";
  EXPECT_EQ(app_->viewMenu()->linkMenu().rfind(menuPrefix, 0), 0u) << app_->viewMenu()->linkMenu();

  relaunch();
  ASSERT_NE(app_->viewMenu(), nullptr) << "a stored catalogue opens within the launch";
  EXPECT_EQ(app_->viewMenu()->linkMenu().rfind("http://next.example/menu.php?version=", 0), 0u)
      << app_->viewMenu()->linkMenu();
}

}  // namespace
