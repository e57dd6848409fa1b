#pragma once

#include <memory>

#include "platform/services/social_dialog.h"
#include "platform/services/social_request.h"

namespace ui {
class Label;
}

namespace services {

class SocialSession;

// Logs the session in: "Log In" asks the social server for a session for the application
// and hands the session the user's id and session key (sessionDidLogin); a refusal, a failed
// request or "Cancel" ends in sessionDidNotLogin. The dialog closes in every case.
class LoginDialog : public SocialDialog, public SocialRequestDelegate {
 public:
  static constexpr const char* kPath = "/login";

  explicit LoginDialog(std::weak_ptr<SocialSession> session);

  void requestDidLoad(SocialRequest& request, const std::string& reply) override;
  void requestDidFail(SocialRequest& request, const net::Error& error) override;

 protected:
  void actionTapped() override;
  void cancelTapped() override;

 private:
  void endWithoutLogin();

  std::weak_ptr<SocialSession> session_;
  std::shared_ptr<ui::Label> messageLabel_;
  std::shared_ptr<SocialRequest> request_;
};

}  // namespace services
