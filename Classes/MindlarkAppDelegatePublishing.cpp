/*
 * Runs the publishing of a quiz result as a chain of callbacks on the delegate. A question alert
 * starts it, and its dismissal with the first button, while online, schedules a one-shot timer.
 * The timer opens the feed dialog when the session is connected and the login dialog otherwise,
 * and a login then leads on to the feed dialog. The chain is held together by the serial of the
 * latest alert, the timer handle and the feedTemplate fields, from which the attachment is built
 * just before the dialog is shown.
 */
#include "Classes/MindlarkAppDelegate.h"

#include <nlohmann/json.hpp>

#include "Classes/Utility.h"
#include "platform/base/log.h"
#include "platform/runloop/run_loop.h"
#include "platform/services/login_dialog.h"
#include "platform/services/publish_dialog.h"
#include "platform/ui/window.h"

namespace {

constexpr runloop::Seconds kCallFacebookDelay = 0.5;
constexpr int kOkButton = 0;

// A text as a JSON string, quotes included, escaped as JSON requires. Invalid UTF-8 turns
// into replacement characters rather than invalid JSON.
std::string jsonString(const std::string& text) {
  // The text is wrapped as a JSON string value, not parsed, so a"b comes out as "a\"b". Without
  // the replace handler, dump would throw on invalid UTF-8.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void MindlarkAppDelegate::publishToFacebook() {
  // The serial is kept so that alertViewDidDismiss can tell this alert from others reporting to
  // the same delegate.
  alertViewFacebook_ = Utility::showAlert("", "Publish this result to Facebook?", weak_from_this(), "Ok", "Cancel")->serial();
}

void MindlarkAppDelegate::alertViewClicked(ui::AlertView&, int buttonIndex) {
  base::log("Tapped Button At Index: " + std::to_string(buttonIndex));
}

// "Ok" on the question and "Try Again" on the no-network alert both test the network anew.
void MindlarkAppDelegate::alertViewDidDismiss(ui::AlertView& alert, int buttonIndex) {
  // Any other button, such as Cancel at index 1, ends the chain here with nothing but the log
  // line.
  if (alert.serial() == alertViewFacebook_ && buttonIndex == kOkButton) {
    if (Utility::isOnline()) {
      // The timer captures the delegate weakly, so if it fires after the delegate is gone it does
      // nothing.
      callFacebookTimer_ = runloop::RunLoop::main().scheduleTimer(
          kCallFacebookDelay, runloop::Repeat::once, [delegate = weak_from_this()](runloop::Timer& timer) {
            if (const auto self = delegate.lock()) self->callFacebook(timer);
          });
    } else {
      // The new alert's serial replaces the old one, so "Try Again", also index 0, comes back
      // through this same branch for as long as the network is missing.
      alertViewFacebook_ =
          Utility::showAlert("", "Internet is not available.", weak_from_this(), "Try Again", "Cancel")->serial();
    }
  }
  base::log("Did Dismiss With Button Index: " + std::to_string(buttonIndex));
}

void MindlarkAppDelegate::callFacebook(runloop::Timer& timer) {
  if (session_->isConnected()) {
    showFeedDialog();
  } else {
    showLoginDialog();
  }
  timer.invalidate();
  callFacebookTimer_.reset();
  base::log("Call Facebook.");
}

void MindlarkAppDelegate::showLoginDialog() {
  const auto dialog = std::make_shared<services::LoginDialog>(session_);
  dialog->show(*window_);
}

// Resumes the publishing that callFacebook had to divert to the login dialog.
void MindlarkAppDelegate::sessionDidLogin(services::SocialSession&, std::uint64_t) {
  showFeedDialog();
  base::log("Did Login.");
}

void MindlarkAppDelegate::showFeedDialog() {
  // Rebuilt at every showing, because gotoQuiz empties the application, result and description
  // when another quiz opens.
  feedTemplateData_ = getFeedTemplateData(feedTemplateApplication_, feedTemplateURL_, feedTemplateResult_,
                                          feedTemplateDescription_, feedTemplateIconURL_);
  const auto dialog = std::make_shared<services::PublishDialog>(session_);
  dialog->setDelegate(weak_from_this());
  dialog->setRequestDelegate(weak_from_this());
  dialog->setAttachment(feedTemplateData_);
  dialog->show(*window_);
}

// The attachment's text stands exactly as the social network's feed stories expect it,
// blanks included; every value is a JSON string of its own.
std::string MindlarkAppDelegate::getFeedTemplateData(const std::string& application, const std::string& url,
                                                     const std::string& result, const std::string& description,
                                                     const std::string& icon) {
  // jsonString brings its own quotes, so the literals around each value must not add any.
  const std::string media = R"([{"type":"image","src":)" + jsonString(icon) + R"(,"href":)" + jsonString(url) + "}]";
  // Joined from raw texts and escaped once, as a whole, below; escaping the parts here as well
  // would double the backslashes.
  const std::string caption =
      "{*actor*} took the ''" + application + "'' quiz on the iPhone and the result is ''" + result + "''.";
  return R"({"name":)" + jsonString(application) + R"(,"href":)" + jsonString(url) + R"(, "caption":)" +
         jsonString(caption) + R"(, "description":)" + jsonString(description) + R"(, "media":)" + media + "}";
}

// This and the three handlers below only log: no outcome changes state or starts a retry.
void MindlarkAppDelegate::dialogDidSucceed(services::SocialDialog&) { base::log("Dialog Did Succeed."); }

void MindlarkAppDelegate::dialogDidCancel(services::SocialDialog&) { base::log("Dialog Did Cancel."); }

void MindlarkAppDelegate::requestDidLoad(services::SocialRequest&, const std::string&) { base::log("Did Load."); }

void MindlarkAppDelegate::requestDidFail(services::SocialRequest&, const net::Error&) {
  base::log("Did Fail With Error.");
}
