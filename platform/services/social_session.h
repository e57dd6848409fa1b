#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class SocialSession;

// All optional; held weakly by the session.
class SocialSessionDelegate {
 public:
  virtual ~SocialSessionDelegate() = default;
  virtual void sessionDidLogin(SocialSession& session, std::uint64_t uid) {
    (void)session;
    (void)uid;
  }
  // The login dialog was cancelled or its request failed.
  virtual void sessionDidNotLogin(SocialSession& session) { (void)session; }
  virtual void sessionDidLogout(SocialSession& session) { (void)session; }
};

// The application's session with the social network, made from its application key and
// secret. A login leaves the server's session key and the user's id in the user-defaults
// store, so that the session stays connected across launches until logout. The secret only
// signs requests: it is never sent, stored, logged or shown. Main thread only.
class SocialSession {
 public:
  static constexpr std::string_view kSessionKeyKey = "social_session_key";
  static constexpr std::string_view kUidKey = "social_uid";

  // Made with the process's stores installed. Key and secret are each 32 lower-case
  // hexadecimal characters; a session made with anything else stays usable but every request
  // it would sign fails.
  SocialSession(std::string apiKey, std::string secret, std::weak_ptr<SocialSessionDelegate> delegate);
  SocialSession(const SocialSession&) = delete;
  SocialSession& operator=(const SocialSession&) = delete;

  bool hasValidCredentials() const { return validCredentials_; }
  const std::string& apiKey() const { return apiKey_; }

  bool isConnected() const;
  // Zero while not connected.
  std::uint64_t uid() const;
  std::optional<std::string> sessionKey() const;

  // The login dialog's outcome: the server's session for the user, or none.
  void didLogin(std::uint64_t uid, std::string_view sessionKey);
  void didNotLogin();
  // Forgets the stored session.
  void logout();

  // Lower-case hex HMAC-SHA-256 of the body, keyed with the secret.
  std::string sign(std::string_view body) const;

 private:
  std::string apiKey_;
  std::string secret_;
  bool validCredentials_ = false;
  std::weak_ptr<SocialSessionDelegate> delegate_;
};

}  // namespace services
