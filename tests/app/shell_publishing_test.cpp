/*
 * Drives the publishing of a quiz result from the first question to the request the social server
 * receives, using taps and loop time as a user would. publishToFacebook() shows an alert; "Ok"
 * tests the network and, after half a second, opens the login dialog when no session is stored or
 * the publish dialog when one is. A finished login leads straight on to the publish dialog. The
 * story is built from three texts held by the delegate and from the store's settings, so tests
 * call setTexts() and connect() before they answer. Later suites repeat the flow for different
 * store links and texts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "Classes/MindlarkAppDelegate.h"
#include "platform/services/login_dialog.h"
#include "platform/services/publish_dialog.h"
#include "platform/services/social_request.h"
#include "platform/services/social_session.h"
#include "platform/store/environment.h"
#include "platform/store/sha256.h"
#include "platform/ui/button.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/case_name.h"

namespace {

// The wait between the answer and the dialog. Tests check shortly before and after it, so it has
// to match the delegate's own delay.
constexpr runloop::Seconds kCallFacebookDelay = 0.5;
constexpr const char* kIconPath = "/stackwell/iphone_mindlark/omnideck/icon_2.png";

// Computes the signature a request should carry, an HMAC-SHA256 over the exact body in
// hexadecimal. The test works it out from the received bytes, so any change to the body after
// signing would show up.
std::string signatureOf(const std::string& body) {
  const std::string secret = shelltest::kSocialSecret;
  // The span only views the string's bytes. Both strings outlive the call below, so the views stay
  // valid.
  const auto bytes = [](const std::string& text) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  return store::toHex(store::hmacSha256(bytes(secret), bytes(body)));
}

class ShellPublishingTest : public shelltest::ShellTest {
 protected:
  // The link is passed on to the base fixture because the environment is set up there, before a
  // test body could change it. Without one, the fixture's default applies.
  explicit ShellPublishingTest(const std::optional<std::string>& storeLink = std::nullopt)
      : ShellTest(shelltest::resourcesDir(), std::nullopt, false, storeLink) {}

  void SetUp() override {
    launchFirstRun();
    environment_.setNetwork(net::NetworkMode::on);
    server_.serve(services::LoginDialog::kPath, R"({"uid": 4242, "session_key": "server-session"})");
    server_.serve(services::PublishDialog::kPath, "{}");
    // The log is emptied last, so tests that compare all its lines see only what the publishing
    // flow writes.
    log_.clear();
  }

  // Finds the dialog of the wanted type among the window's modal views, or gives null. Tests also
  // use the null to show that a dialog is absent.
  template <typename Dialog>
  Dialog* shownDialog() {
    for (const auto& modal : window().modalViews()) {
      if (auto* dialog = dynamic_cast<Dialog*>(modal.get())) return dialog;
    }
    return nullptr;
  }

  // Has to be called before the publish dialog opens, as the attachment is made from these texts
  // and not updated later.
  void setTexts(const std::string& title, const std::string& result, const std::string& description) {
    app_->setFeedTemplateApplication(title);
    app_->setFeedTemplateResult(result);
    app_->setFeedTemplateDescription(description);
  }

  // Stores a session as an earlier login would have left it, so the flow skips the login dialog.
  // It has to come before the answer.
  void connect() {
    defaults().setText(services::SocialSession::kSessionKeyKey, "stored-session");
    defaults().setText(services::SocialSession::kUidKey, "7");
  }

  // Yes on the question, then the half-second wait.
  void answerYes() {
    app_->publishToFacebook();
    // The alert fades in first, and the tap is made once it is fully shown.
    wait(ui::AlertView::kFadeSeconds);
    tapAlertButton(0);
    wait(kCallFacebookDelay);
  }

  // The attachment the social server received.
  std::string publishedAttachment() {
    // Requires exactly one publish request. A helper that returns a value cannot use ASSERT, so it
    // records a failure and returns an empty text.
    const auto posts = server_.receivedFor(services::PublishDialog::kPath);
    if (posts.size() != 1) {
      ADD_FAILURE() << posts.size() << " publish requests";
      return {};
    }
    // With exceptions turned off, a body that is not JSON gives a discarded value, which fails the
    // is_object() test below and also ends in an empty text.
    const nlohmann::json body = nlohmann::json::parse(posts[0].body, nullptr, false);
    // The attachment travels as a JSON string inside the JSON body. Reading it as a string undoes
    // that one level of escaping and gives back the text the dialog held.
    return body.is_object() && body.contains("attachment") ? body["attachment"].get<std::string>() : std::string();
  }

  // The page address for a link without a query of its own; links that have one are covered by the
  // store page suite.
  std::string storePage() {
    const store::Settings& settings = store::settings();
    return settings.storeLink() + "?id=" + settings.storeId() + "&mt=8";
  }
};

TEST_F(ShellPublishingTest, TheUserIsAskedFirst) {
  app_->publishToFacebook();
  ui::AlertView* alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->message(), "Publish this result to Facebook?");
  ASSERT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(alert->buttonTitle(0), "Ok");
  EXPECT_EQ(alert->buttonTitle(1), "Cancel");
}

TEST_F(ShellPublishingTest, CancelOnEitherAlertEndsTheFlow) {
  app_->publishToFacebook();
  wait(ui::AlertView::kFadeSeconds);
  tapAlertButton(1);
  // One second is longer than the half-second delay, so a dialog opened by mistake would be
  // visible by now.
  wait(1);
  EXPECT_EQ(frontAlert(), nullptr);
  EXPECT_TRUE(window().modalViews().empty());
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"Tapped Button At Index: 1", "Did Dismiss With Button Index: 1"}));

  // The second half cancels the other alert, the one that reports the missing network, which takes
  // the place of the dialog.
  environment_.setNetwork(net::NetworkMode::off);
  answerYes();
  tapAlertButton(1);
  wait(1);
  EXPECT_TRUE(window().modalViews().empty());
  EXPECT_FALSE(log_.contains("Call Facebook."));
}

TEST_F(ShellPublishingTest, WithoutTheNetworkTryAgainTestsItAnew) {
  environment_.setNetwork(net::NetworkMode::off);
  answerYes();
  ASSERT_NE(frontAlert(), nullptr);
  EXPECT_EQ(frontAlert()->message(), "Internet is not available.");
  EXPECT_EQ(frontAlert()->buttonTitle(0), "Try Again");
  EXPECT_EQ(frontAlert()->buttonTitle(1), "Cancel");

  // The network is tested as soon as the button is tapped: the new alert is there without any loop
  // time in between.
  tapAlertButton(0);
  ASSERT_NE(frontAlert(), nullptr) << "still offline: the alert comes again";
  EXPECT_EQ(frontAlert()->message(), "Internet is not available.");

  // Once online, "Try Again" waits the half second before the dialog, as "Ok" does.
  environment_.setNetwork(net::NetworkMode::on);
  tapAlertButton(0);
  EXPECT_EQ(frontAlert(), nullptr);
  // Checked at 0.45 s, when nothing may have opened, and again at 0.55 s, when the login dialog
  // must be there because no session was stored.
  wait(kCallFacebookDelay - 0.05);
  EXPECT_TRUE(window().modalViews().empty());
  EXPECT_FALSE(log_.contains("Call Facebook."));
  wait(0.1);
  EXPECT_NE(shownDialog<services::LoginDialog>(), nullptr);
}

TEST_F(ShellPublishingTest, TheDialogOpensHalfASecondAfterTheAnswer) {
  app_->publishToFacebook();
  wait(ui::AlertView::kFadeSeconds);
  tapAlertButton(0);
  // The delay is split into 0.45 s and 0.05 s. The first part must leave the window without a
  // dialog, the second completes the half second exactly.
  wait(kCallFacebookDelay - 0.05);
  EXPECT_TRUE(window().modalViews().empty());
  EXPECT_FALSE(log_.contains("Call Facebook."));
  wait(0.05);
  EXPECT_NE(shownDialog<services::LoginDialog>(), nullptr);
  EXPECT_TRUE(log_.contains("Call Facebook."));
  EXPECT_TRUE(log_.contains("Did Dismiss With Button Index: 0"));
}

TEST_F(ShellPublishingTest, NotConnectedTheUserLogsInAndThePublishDialogFollowsAtOnce) {
  setTexts("Movies", "Hero", "Brave");
  answerYes();
  services::LoginDialog* login = shownDialog<services::LoginDialog>();
  ASSERT_NE(login, nullptr);
  // The two dialogs never overlap: the publish dialog appears only after the login has been
  // answered and its dialog has gone.
  EXPECT_EQ(shownDialog<services::PublishDialog>(), nullptr);

  tap(login->actionButton());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(log_.contains("Did Login."));
  EXPECT_EQ(shownDialog<services::LoginDialog>(), nullptr);
  EXPECT_NE(shownDialog<services::PublishDialog>(), nullptr);
  // The key from the server's reply is stored, so a later publish can start with the session
  // already there.
  EXPECT_EQ(storedText(services::SocialSession::kSessionKeyKey), "server-session");

  const auto logins = server_.receivedFor(services::LoginDialog::kPath);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].method, "POST");
  EXPECT_EQ(logins[0].header(services::SocialRequest::kSignatureHeader), signatureOf(logins[0].body));
  // The shared key only goes into the signature and must never be sent in the body itself.
  EXPECT_EQ(logins[0].body.find(shelltest::kSocialSecret), std::string::npos);
}

TEST_F(ShellPublishingTest, ACancelledLoginEndsTheFlow) {
  answerYes();
  services::LoginDialog* login = shownDialog<services::LoginDialog>();
  ASSERT_NE(login, nullptr);
  tap(login->cancelButton());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(window().modalViews().empty());
  EXPECT_FALSE(log_.contains("Did Login."));
  // Cancelling closes the dialog without asking the server, so no session can come of it.
  EXPECT_TRUE(server_.receivedFor(services::LoginDialog::kPath).empty());
}

TEST_F(ShellPublishingTest, ConnectedThePublishDialogOpensDirectlyAndPublishes) {
  connect();
  setTexts("Movies", "Hero", "Brave");
  answerYes();
  EXPECT_EQ(shownDialog<services::LoginDialog>(), nullptr);
  services::PublishDialog* publish = shownDialog<services::PublishDialog>();
  ASSERT_NE(publish, nullptr);

  tap(publish->actionButton());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(window().modalViews().empty());
  EXPECT_TRUE(log_.contains("Did Load."));
  EXPECT_TRUE(log_.contains("Dialog Did Succeed."));
  EXPECT_TRUE(server_.receivedFor(services::LoginDialog::kPath).empty());

  const auto posts = server_.receivedFor(services::PublishDialog::kPath);
  ASSERT_EQ(posts.size(), 1u);
  // The session key in the body must be the stored one. Together with the absent login request,
  // this shows that the existing session was used.
  const nlohmann::json body = nlohmann::json::parse(posts[0].body);
  EXPECT_EQ(body["session_key"], "stored-session");
  EXPECT_EQ(body["api_key"], shelltest::kSocialKey);
  EXPECT_EQ(posts[0].header(services::SocialRequest::kSignatureHeader), signatureOf(posts[0].body));
}

TEST_F(ShellPublishingTest, AFailedPublishIsOnlyLogged) {
  connect();
  // Replaces the good reply from SetUp() for this path, so the dialog opens as usual and only the
  // publish request fails.
  server_.serve(services::PublishDialog::kPath, "busy", 503);
  answerYes();
  services::PublishDialog* publish = shownDialog<services::PublishDialog>();
  ASSERT_NE(publish, nullptr);
  tap(publish->actionButton());
  ASSERT_TRUE(settle());
  // The dialog closes after a failure as well and no alert follows, so the log is the only trace
  // of it.
  EXPECT_TRUE(window().modalViews().empty());
  EXPECT_TRUE(log_.contains("Did Fail With Error."));
  EXPECT_FALSE(log_.contains("Dialog Did Succeed."));
}

TEST_F(ShellPublishingTest, CancelOnThePublishDialogPublishesNothing) {
  connect();
  answerYes();
  services::PublishDialog* publish = shownDialog<services::PublishDialog>();
  ASSERT_NE(publish, nullptr);
  tap(publish->cancelButton());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(window().modalViews().empty());
  EXPECT_TRUE(log_.contains("Dialog Did Cancel."));
  // The dialog was open with its attachment ready, so an empty request list shows that nothing is
  // sent before the action button is tapped.
  EXPECT_TRUE(server_.receivedFor(services::PublishDialog::kPath).empty());
}

TEST_F(ShellPublishingTest, TheAttachmentStandsExactlyAsTheFeedExpectsIt) {
  connect();
  setTexts("Movies", "Hero", "Brave");
  answerYes();
  services::PublishDialog* publish = shownDialog<services::PublishDialog>();
  ASSERT_NE(publish, nullptr);
  const std::string url = storePage();
  const std::string icon = server_.url(kIconPath);
  // The text is compared character by character, including the space after some commas. The
  // {*actor*} token must reach the server unreplaced, and the store page stands in it twice, as
  // the story's link and the picture's.
  const std::string expected = "{\"name\":\"Movies\",\"href\":\"" + url +
                               "\", \"caption\":\"{*actor*} took the ''Movies'' quiz on the iPhone and the result is "
                               "''Hero''.\", \"description\":\"Brave\", \"media\":[{\"type\":\"image\",\"src\":\"" +
                               icon + "\",\"href\":\"" + url + "\"}]}";
  EXPECT_EQ(publish->attachment(), expected);
  // Closing the dialog drops its picture's fetch, so the picture must be in before the tap.
  ASSERT_TRUE(settle());
  EXPECT_EQ(server_.receivedFor(kIconPath).size(), 1u) << "the dialog shows the story's picture";

  tap(publish->actionButton());
  ASSERT_TRUE(settle());
  EXPECT_EQ(publishedAttachment(), expected) << "the attachment is sent unchanged";
}

// The store's page in the story: the link, then its identifier and media type as query
// keys, after the link's own query when it has one.
struct StorePageCase {
  // The name labels the case in the test's output, and separator is the character expected between
  // the link and the first added key.
  const char* name;
  const char* link;
  const char* separator;
  friend void PrintTo(const StorePageCase& c, std::ostream* out) { *out << c.name; }
};

class ShellStorePageTest : public ShellPublishingTest, public testing::WithParamInterface<StorePageCase> {
 protected:
  // The parameter can be read here because GoogleTest sets it before it constructs the fixture,
  // and the link is needed as early as that.
  ShellStorePageTest() : ShellPublishingTest(std::string(GetParam().link)) {}
};

TEST_P(ShellStorePageTest, TheStoryLinksTheStorePageWithItsIdentifier) {
  const StorePageCase& c = GetParam();
  connect();
  answerYes();
  services::PublishDialog* publish = shownDialog<services::PublishDialog>();
  ASSERT_NE(publish, nullptr);
  const nlohmann::json attachment = nlohmann::json::parse(publish->attachment(), nullptr, false);
  // A text that does not parse is printed in the failure message, and the test stops before
  // reading a field from it.
  ASSERT_TRUE(attachment.is_object()) << publish->attachment();
  // With the link ending in "?country=gb" the result continues "&id=...&mt=8"; a second question
  // mark would make the identifier part of the country's value.
  EXPECT_EQ(attachment["href"], std::string(c.link) + c.separator + "id=" + store::settings().storeId() + "&mt=8");
}

INSTANTIATE_TEST_SUITE_P(
    Links, ShellStorePageTest,
    testing::Values(StorePageCase{"WithoutQuery", "https://store.example/viewSoftware", "?"},
                    StorePageCase{"WithQuery", "https://store.example/viewSoftware?country=gb", "&"}),
    testsupport::CaseName());

// Three texts for the story. nameField gives the title as it must look once quoted and escaped, so
// the raw form is checked as well as the parsed one.
struct EscapeCase {
  const char* name;
  std::string title;
  std::string result;
  std::string description;
  std::string nameField;  // as it stands in the attachment's text
};

class ShellAttachmentEscapingTest : public ShellPublishingTest, public testing::WithParamInterface<EscapeCase> {};

TEST_P(ShellAttachmentEscapingTest, AnyTextKeepsTheAttachmentValidJson) {
  connect();
  const EscapeCase& texts = GetParam();
  setTexts(texts.title, texts.result, texts.description);
  answerYes();
  services::PublishDialog* publish = shownDialog<services::PublishDialog>();
  ASSERT_NE(publish, nullptr);
  const std::string attachment = publish->attachment();
  EXPECT_TRUE(attachment.starts_with("{\"name\":" + texts.nameField + ",\"href\":")) << attachment;

  // Reading the story back must return each text unchanged, which shows that nothing was lost,
  // escaped twice or taken for JSON structure.
  const nlohmann::json story = nlohmann::json::parse(attachment, nullptr, false);
  ASSERT_TRUE(story.is_object()) << attachment;
  EXPECT_EQ(story["name"], texts.title);
  EXPECT_EQ(story["caption"],
            "{*actor*} took the ''" + texts.title + "'' quiz on the iPhone and the result is ''" + texts.result + "''.");
  EXPECT_EQ(story["description"], texts.description);
  EXPECT_EQ(story["media"][0]["src"], server_.url(kIconPath));
}

// The last case carries quotes, a comma and a second "name" key. Unescaped, it would close the
// string early and add a field; escaped, it remains one title. The backslash case ends a text in a
// backslash, which would otherwise escape the closing quote.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShellAttachmentEscapingTest,
    testing::Values(EscapeCase{"quotationMark", "The \"Best\" Quiz", "A", "B", R"("The \"Best\" Quiz")"},
                    EscapeCase{"backslash", R"(Back\slash)", "C:\\", "\\", R"("Back\\slash")"},
                    EscapeCase{"controlCharacters", "Line\nBreak\tTab", "R\r", "\x01", R"("Line\nBreak\tTab")"},
                    EscapeCase{"nonAsciiStaysAsItIs", "Caf\xc3\xa9 \xe2\x80\x94 Quiz", "\xc3\xbc", "\xf0\x9f\x90\xb6",
                               "\"Caf\xc3\xa9 \xe2\x80\x94 Quiz\""},
                    EscapeCase{"empty", "", "", "", R"("")"},
                    EscapeCase{"jsonLookalike", R"(", "name":"x)", "}]", "{", R"("\", \"name\":\"x")"}),
    testsupport::CaseName());

TEST_F(ShellPublishingTest, TextsThatAreNotUtf8StillMakeValidJson) {
  connect();
  // The byte 0xff cannot occur in UTF-8, so the title cannot be copied into JSON as it stands.
  setTexts("bad \xff byte", "r", "d");
  answerYes();
  services::PublishDialog* publish = shownDialog<services::PublishDialog>();
  ASSERT_NE(publish, nullptr);
  // The parser rejects invalid UTF-8 inside strings, so a result that is not discarded means the
  // byte did not reach the attachment raw. What it became is left open.
  EXPECT_FALSE(nlohmann::json::parse(publish->attachment(), nullptr, false).is_discarded());
}

}  // namespace
