/*
 * Drives the login and publish dialogs as a user would, by tapping their buttons, against a local
 * server. Showing a dialog puts it in the window, which keeps it alive until it closes; a tap on
 * the action button sends a request, and the reply closes the dialog once the loop settles.
 * Outcomes arrive at two places: dialogs_ counts success and cancelling, while recorder_ hears the
 * session's logins and refusals and the publish request's result.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/services/login_dialog.h"
#include "platform/services/publish_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "tests/services/services_fixture.h"

namespace {

// ICON stands where a picture address belongs; withIcon fills it in for the test that needs a real
// picture. The {*actor*} mark is replaced for display only and is posted as it stands.
const std::string kStory =
    R"({"name":"Movies","href":"http://store/app", "caption":"{*actor*} took the ''Movies'' quiz on the iPhone and the result is ''Hero''.", "description":"Brave", "media":[{"type":"image","src":"ICON","href":"http://store/app"}]})";

class DialogRecorder : public services::SocialDialogDelegate {
 public:
  void dialogDidSucceed(services::SocialDialog&) override { ++succeeded; }
  void dialogDidCancel(services::SocialDialog&) override { ++cancelled; }
  int succeeded = 0;
  int cancelled = 0;
};

// Read in binary mode so that the bytes reach the server unaltered. If the file can't be opened
// the result is an empty string, and the failure shows up later as a missing picture.
std::string iconPng() {
  std::ifstream in(std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources" / "Dummy_Icon.png", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SocialDialogTest : public servicestest::ServicesTest {
 protected:
  std::shared_ptr<services::PublishDialog> showPublishDialog(const std::string& attachment) {
    auto dialog = std::make_shared<services::PublishDialog>(session_);
    dialog->setDelegate(dialogs_);
    dialog->setRequestDelegate(recorder_);
    dialog->setAttachment(attachment);
    dialog->show(window());
    // The window already holds the dialog here, so a caller may keep just a weak pointer and use
    // it to see when the dialog is gone.
    return dialog;
  }

  std::shared_ptr<services::LoginDialog> showLoginDialog() {
    auto dialog = std::make_shared<services::LoginDialog>(session_);
    dialog->setDelegate(dialogs_);
    dialog->show(window());
    return dialog;
  }

  std::string withIcon(const std::string& story) {
    std::string text = story;
    // The story must contain ICON: otherwise find gives npos and replace throws std::out_of_range.
    // The 4 is the length of that word.
    text.replace(text.find("ICON"), 4, server_.url("/icon.png"));
    return text;
  }

  std::shared_ptr<services::SocialSession> session_ = makeSession();
  std::shared_ptr<DialogRecorder> dialogs_ = std::make_shared<DialogRecorder>();
};

TEST_F(SocialDialogTest, TheLoginDialogHandsTheServersSessionToTheSession) {
  // The uid is far above 4294967295, the largest 32-bit value, so narrowing it anywhere on the way
  // would change the number expected below.
  server_.serve(services::LoginDialog::kPath, R"({"uid": 1234567890123, "session_key": "abc"})");
  // Held weakly so that expired() can tell whether closing released the dialog; an owning pointer
  // here would keep it alive.
  const std::weak_ptr<services::LoginDialog> dialog = showLoginDialog();
  EXPECT_EQ(window().frontModalView(), dialog.lock().get()) << "the window keeps it on screen";
  EXPECT_EQ(dialog.lock()->actionButton().title(ui::ControlState::normal), "Log In");

  tap(dialog.lock()->actionButton());
  EXPECT_FALSE(dialog.lock()->actionButton().isEnabled()) << "no second tap while the request runs";
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder_->logins, (std::vector<std::uint64_t>{1234567890123u}));
  EXPECT_TRUE(session_->isConnected());
  EXPECT_TRUE(dialog.expired()) << "closed and gone";
  EXPECT_TRUE(window().modalViews().empty());
}

// The parameter pairs the server's reply body with its HTTP status.
class SocialLoginRefusalTest : public SocialDialogTest, public testing::WithParamInterface<std::pair<std::string, int>> {};

TEST_P(SocialLoginRefusalTest, AReplyWithoutASessionLogsNobodyIn) {
  server_.serve(services::LoginDialog::kPath, GetParam().first, GetParam().second);
  // Owned here, unlike in the successful login, so that isShown can still be asked after the
  // dialog has closed.
  const auto dialog = showLoginDialog();
  tap(dialog->actionButton());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(recorder_->logins.empty());
  EXPECT_EQ(recorder_->refusals, 1);
  EXPECT_FALSE(session_->isConnected());
  EXPECT_FALSE(dialog->isShown());
}

// In order: no fields, no JSON, a negative uid, a uid given as text, an empty session key, and a
// complete reply with status 500. The last body would pass with status 200, so there the status
// alone has to refuse it.
INSTANTIATE_TEST_SUITE_P(Replies, SocialLoginRefusalTest,
                         testing::Values(std::pair<std::string, int>{"{}", 200},
                                         std::pair<std::string, int>{"not json", 200},
                                         std::pair<std::string, int>{R"({"uid": -1, "session_key": "abc"})", 200},
                                         std::pair<std::string, int>{R"({"uid": "7", "session_key": "abc"})", 200},
                                         std::pair<std::string, int>{R"({"uid": 7, "session_key": ""})", 200},
                                         std::pair<std::string, int>{R"({"uid": 7, "session_key": "abc"})", 500}));

TEST_F(SocialDialogTest, CancellingTheLoginSendsNothing) {
  const auto dialog = showLoginDialog();
  tap(dialog->cancelButton());
  ASSERT_TRUE(settle());
  // One cancel is heard twice: by the dialog's delegate as cancelled, and by the session's
  // delegate as a login that did not happen.
  EXPECT_EQ(dialogs_->cancelled, 1);
  EXPECT_EQ(recorder_->refusals, 1);
  EXPECT_TRUE(server_.received().empty());
  EXPECT_TRUE(window().modalViews().empty());
}

TEST_F(SocialDialogTest, ThePublishDialogShowsTheStoryWithItsPicture) {
  // Served before the dialog is shown, so that the picture is there when the dialog asks for it.
  // The labels are checked before the loop settles because the text does not wait for the picture.
  server_.serve("/icon.png", testsupport::ContentServer::Reply{200, iconPng(), "image/png"});
  const auto dialog = showPublishDialog(withIcon(kStory));
  EXPECT_EQ(dialog->nameLabel().text(), "Movies");
  // Only the actor mark changes, to "You"; the doubled apostrophes stay as they are.
  EXPECT_EQ(dialog->captionLabel().text(), "You took the ''Movies'' quiz on the iPhone and the result is ''Hero''.");
  EXPECT_EQ(dialog->descriptionLabel().text(), "Brave");
  ASSERT_TRUE(settle());
  EXPECT_FALSE(dialog->iconView().image().isEmpty());

  const testsupport::Screen screen = render();
  // The samples are placed relative to the panel, so they follow it if it moves. The dimming check
  // at (2, 2) instead relies on the panel not reaching that corner of the screen.
  const base::Rect panel = services::SocialDialog::panelRect();
  const base::Rect icon = dialog->iconView().frame();
  EXPECT_TRUE(screen.hasInk(icon, base::Color::white())) << "the picture is drawn";
  EXPECT_TRUE(testsupport::pixelNear(screen.at(panel.x() + 4, panel.y() + 18), {0.23f, 0.35f, 0.60f, 1}, 4))
      << "the title bar";
  EXPECT_TRUE(testsupport::pixelNear(screen.at(panel.x() + 150, panel.maxY() - 70), base::Color::white(), 4))
      << "the panel";
  EXPECT_TRUE(screen.at(2, 2).red < 128) << "the screen around it is dimmed";
}

TEST_F(SocialDialogTest, PublishingPostsTheAttachmentUnchangedAndCloses) {
  server_.serve(services::PublishDialog::kPath, "{}");
  const std::weak_ptr<services::PublishDialog> dialog = showPublishDialog(kStory);
  tap(dialog.lock()->actionButton());
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder_->loaded, (std::vector<std::string>{"/publish {}"}));
  EXPECT_EQ(dialogs_->succeeded, 1);
  EXPECT_TRUE(dialog.expired());
  // Picks out the publish path, so that a request for the story's picture would not be counted as
  // a post.
  const auto posts = server_.receivedFor(services::PublishDialog::kPath);
  ASSERT_EQ(posts.size(), 1u);
  // The attachment travels as one JSON string, not as a nested object, so it can be compared with
  // the original text character by character, ICON and actor mark included.
  EXPECT_EQ(nlohmann::json::parse(posts[0].body)["attachment"], kStory);
}

TEST_F(SocialDialogTest, AFailedPublishReportsTheRequestsFailureAndCloses) {
  server_.serve(services::PublishDialog::kPath, "down", 502);
  const auto dialog = showPublishDialog(kStory);
  tap(dialog->actionButton());
  ASSERT_TRUE(settle());
  // The failure goes to the request delegate; the dialog's delegate only sees that no success was
  // counted.
  EXPECT_EQ(recorder_->failed.size(), 1u);
  EXPECT_EQ(dialogs_->succeeded, 0);
  EXPECT_FALSE(dialog->isShown());
}

TEST_F(SocialDialogTest, CancellingThePublishDialogPostsNothing) {
  const auto dialog = showPublishDialog(kStory);
  tap(dialog->cancelButton());
  ASSERT_TRUE(settle());
  EXPECT_EQ(dialogs_->cancelled, 1);
  EXPECT_TRUE(server_.receivedFor(services::PublishDialog::kPath).empty());
  EXPECT_FALSE(dialog->isShown());
}

TEST_F(SocialDialogTest, AnAttachmentThatIsNoStoryShowsNothingOfIt) {
  // Covers empty text, text that is not JSON, an array in place of an object, fields of the wrong
  // type, a picture source that is a number, and an empty media list.
  for (const std::string attachment : {"", "not json", "[1, 2]", R"({"name": 5, "media": "none"})",
                                       R"({"media": [{"src": 7}]})", R"({"media": []})"}) {
    const auto dialog = showPublishDialog(attachment);
    EXPECT_EQ(dialog->nameLabel().text(), "") << attachment;
    EXPECT_EQ(dialog->captionLabel().text(), "") << attachment;
    // Without this the window would go on holding the dialog when the next round shows another.
    dialog->close();
  }
  ASSERT_TRUE(settle());
  EXPECT_TRUE(server_.received().empty()) << "no picture to fetch";
}

}  // namespace
