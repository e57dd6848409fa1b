/*
 * Posts a login request when the action button is tapped and turns the outcome into a call on the
 * session. The dialog is the request's own delegate: a reply with a usable uid and session key
 * leads to didLogin(), while any other reply, a failed request or a cancel leads to didNotLogin().
 * The session is held weakly; when it is gone, the dialog closes and nobody is told.
 */
#include "platform/services/login_dialog.h"

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/services/social_session.h"
#include "platform/ui/label.h"

namespace services {

LoginDialog::LoginDialog(std::weak_ptr<SocialSession> session)
    : SocialDialog("Log In", "Log In"),
      session_(std::move(session)),
      messageLabel_(std::make_shared<ui::Label>(contentRect())) {
  messageLabel_->setBackgroundColor(base::Color::clear());
  messageLabel_->setFont(graphics::Font::system(15));
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setLineBreakMode(graphics::LineBreakMode::wordWrap);
  messageLabel_->setTextAlignment(graphics::TextAlignment::center);
  messageLabel_->setText("Log in to the social network to publish your quiz results to your feed.");
  addSubview(messageLabel_);
}

void LoginDialog::actionTapped() {
  const std::shared_ptr<SocialSession> session = session_.lock();
  if (!session) {
    close();
    return;
  }
  setBusy(true);
  request_ = SocialRequest::post(*session, kPath, nlohmann::json::object(),
                                 std::static_pointer_cast<LoginDialog>(shared_from_this()));
}

void LoginDialog::requestDidLoad(SocialRequest&, const std::string& reply) {
  // With exceptions turned off, malformed JSON gives a discarded value, which is not an object and
  // so counts as not granted.
  const nlohmann::json answer = nlohmann::json::parse(reply, nullptr, false);
  // The order matters: each field is read only after contains() has found it. is_number_unsigned()
  // takes 7 but turns down -7, 7.5 and "7", so the conversion to uint64_t below loses nothing.
  const bool granted = answer.is_object() && answer.contains("uid") && answer["uid"].is_number_unsigned() &&
                       answer.contains("session_key") && answer["session_key"].is_string() &&
                       !answer["session_key"].get<std::string>().empty();
  if (!granted) {
    base::log("Social network: the login reply holds no session.");
    endWithoutLogin();
    return;
  }
  // close() may drop the last other owner of the dialog, and session_ is still read after it.
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  close();
  if (auto session = session_.lock()) {
    session->didLogin(answer["uid"].get<std::uint64_t>(), answer["session_key"].get<std::string>());
  }
}

void LoginDialog::requestDidFail(SocialRequest&, const net::Error&) { endWithoutLogin(); }

void LoginDialog::cancelTapped() {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  SocialDialog::cancelTapped();
  if (auto session = session_.lock()) session->didNotLogin();
}

void LoginDialog::endWithoutLogin() {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  close();
  if (auto session = session_.lock()) session->didNotLogin();
}

}  // namespace services
