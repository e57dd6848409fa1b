/*
 * Keeps the login in the user-defaults store, not in members, and signs request bodies with the
 * secret. isConnected() and uid() both depend on sessionKey(), which reads the store afresh, so a
 * login or logout shows at the next call. didLogin() and logout() change the key and the id in one
 * batch, synchronise, and only then tell the delegate.
 */
#include "platform/services/social_session.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "platform/base/log.h"
#include "platform/store/environment.h"
#include "platform/store/sha256.h"

namespace services {

namespace {

constexpr std::size_t kCredentialLength = 32;

// Upper-case A to F is refused as well, so a credential pasted in capitals makes the session
// invalid.
bool isLowerHex(std::string_view text, std::size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The span only borrows the text, which must outlive it.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

SocialSession::SocialSession(std::string apiKey, std::string secret, std::weak_ptr<SocialSessionDelegate> delegate)
    : apiKey_(std::move(apiKey)), secret_(std::move(secret)), delegate_(std::move(delegate)) {
  validCredentials_ = isLowerHex(apiKey_, kCredentialLength) && isLowerHex(secret_, kCredentialLength);
  if (!validCredentials_) {
    base::log("Social network: the application key or secret is missing or malformed; nothing can be published.");
  }
}

bool SocialSession::isConnected() const { return sessionKey().has_value(); }

std::uint64_t SocialSession::uid() const {
  // The session key decides: an id still in the store without a key is not reported.
  if (!isConnected()) return 0;
  const std::optional<std::string> text = store::userDefaults().text(kUidKey);
  std::uint64_t uid = 0;
  // Text that does not start with a digit, or a number too large for 64 bits, leaves uid at 0.
  // Parsing stops at the first non-digit, so "12x" gives 12.
  if (text) std::from_chars(text->data(), text->data() + text->size(), uid);
  return uid;
}

std::optional<std::string> SocialSession::sessionKey() const {
  std::optional<std::string> key = store::userDefaults().text(kSessionKeyKey);
  // An empty stored key counts as no session, so requests then go out without a "session_key".
  if (key && key->empty()) return std::nullopt;
  return key;
}

void SocialSession::didLogin(std::uint64_t uid, std::string_view sessionKey) {
  store::DefaultsChanges session;
  session.setText(kSessionKeyKey, sessionKey);
  session.setText(kUidKey, std::to_string(uid));
  store::UserDefaults& defaults = store::userDefaults();
  defaults.apply(std::move(session));
  defaults.synchronise();
  if (auto delegate = delegate_.lock()) delegate->sessionDidLogin(*this, uid);
}

void SocialSession::didNotLogin() {
  if (auto delegate = delegate_.lock()) delegate->sessionDidNotLogin(*this);
}

void SocialSession::logout() {
  store::DefaultsChanges session;
  session.remove(kSessionKeyKey);
  session.remove(kUidKey);
  store::UserDefaults& defaults = store::userDefaults();
  defaults.apply(std::move(session));
  defaults.synchronise();
  if (auto delegate = delegate_.lock()) delegate->sessionDidLogout(*this);
}

std::string SocialSession::sign(std::string_view body) const {
  // The HMAC key is the secret's characters as they stand, not the bytes their hex digits spell.
  // The 32-byte digest becomes 64 characters.
  return store::toHex(store::hmacSha256(bytesOf(secret_), bytesOf(body)));
}

}  // namespace services
