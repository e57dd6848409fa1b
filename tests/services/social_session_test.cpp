/*
 * Drives a social session through credential checks, login, logout and signing, and reads the
 * results from the session, the log, the recorder and the user defaults. A later launch is played
 * by reopening environment_ and making another session, so whatever that session knows has to come
 * from the store. The cut-short cases make the store fail on one of the session's two keys and
 * then check that the next launch finds the earlier pair unmixed.
 */
#include "platform/services/social_session.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/base/log.h"
#include "platform/store/environment.h"
#include "tests/services/services_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/store_file.h"

namespace {

using servicestest::kKey;
using servicestest::kSecret;

struct CredentialCase {
  std::string key;
  std::string secret;
  bool valid;
};

// GoogleTest prints a failing parameter through this operator, so test output shows the secret by
// its length and not by its text.
std::ostream& operator<<(std::ostream& out, const CredentialCase& credentials) {
  return out << "key \"" << credentials.key << "\", secret of " << credentials.secret.size() << " characters";
}

class SocialCredentialsTest : public servicestest::ServicesTest, public testing::WithParamInterface<CredentialCase> {};

TEST_P(SocialCredentialsTest, KeyAndSecretAreThirtyTwoLowerCaseHexDigitsAndNeverLogged) {
  // Capturing starts before the session is made, so lines logged during its construction are
  // caught as well.
  base::LogCapture log;
  const auto session = makeSession(GetParam().key, GetParam().secret);
  EXPECT_EQ(session->hasValidCredentials(), GetParam().valid);
  // Equality with the negated flag checks both directions: malformed credentials must log this
  // line, and well-formed ones must not.
  EXPECT_EQ(log.contains("Social network: the application key or secret is missing or malformed; nothing can be published."),
            !GetParam().valid);
  for (const std::string& line : log.lines()) {
    // An empty string is found at position 0 of every line, so the search would fail for the cases
    // without a key.
    if (!GetParam().key.empty()) {
      EXPECT_EQ(line.find(GetParam().key), std::string::npos);
    }
    if (!GetParam().secret.empty()) {
      EXPECT_EQ(line.find(GetParam().secret), std::string::npos);
    }
  }
}

// Besides empty values, each refused pair breaks one rule: an upper-case key, a secret of 31
// digits, one of 33, and a key of 32 characters whose first is not a hex digit.
INSTANTIATE_TEST_SUITE_P(Credentials, SocialCredentialsTest,
                         testing::Values(CredentialCase{kKey, kSecret, true}, CredentialCase{"", "", false},
                                         CredentialCase{kKey, "", false}, CredentialCase{"", kSecret, false},
                                         CredentialCase{"00112233445566778899AABBCCDDEEFF", kSecret, false},
                                         CredentialCase{kKey, "ffeeddccbbaa9988776655443322110", false},
                                         CredentialCase{kKey, "ffeeddccbbaa998877665544332211000", false},
                                         CredentialCase{"g0112233445566778899aabbccddeeff", kSecret, false}));

using SocialSessionTest = servicestest::ServicesTest;

TEST_F(SocialSessionTest, ALoginLastsAcrossLaunchesUntilLogout) {
  const auto session = makeSession();
  EXPECT_FALSE(session->isConnected());
  EXPECT_EQ(session->uid(), 0u);

  // The uid is 2^64 - 1, the largest 64-bit value, so a detour through a signed integer or a
  // double anywhere on the way to the store and back would change it.
  session->didLogin(18446744073709551615u, "server-session");
  EXPECT_TRUE(session->isConnected());
  EXPECT_EQ(recorder_->logins, (std::vector<std::uint64_t>{18446744073709551615u}));

  environment_.reopen();
  // Nothing is handed over from the first session, which is still alive; later has to find the uid
  // and the session key in the reopened store.
  const auto later = makeSession();
  EXPECT_TRUE(later->isConnected());
  EXPECT_EQ(later->uid(), 18446744073709551615u);
  EXPECT_EQ(later->sessionKey(), "server-session");

  later->logout();
  EXPECT_EQ(recorder_->logouts, 1);
  // The logout must be stored too: a session made after another reopen would otherwise come back
  // connected.
  environment_.reopen();
  EXPECT_FALSE(makeSession()->isConnected());
}

// A login or a logout cut short by a write that fails on one of the session's two keys halfway
// through its commit, as a full disk would cut it.
struct CutShortCase {
  const char* name;
  void (*step)(services::SocialSession&);
  std::string_view failingKey;
  // GoogleTest finds this friend by argument-dependent lookup and prints the case's name rather
  // than the bytes of the struct.
  friend void PrintTo(const CutShortCase& step, std::ostream* out) { *out << step.name; }
};

// Both values differ from the earlier login's 7 and "earlier-session", so a stored mix of old and
// new halves cannot pass for either login.
void logInAnotherUser(services::SocialSession& session) { session.didLogin(42, "later-session"); }
void logOut(services::SocialSession& session) { session.logout(); }

class SocialSessionCutShortTest : public servicestest::ServicesTest,
                                  public testing::WithParamInterface<CutShortCase> {};

TEST_P(SocialSessionCutShortTest, TheNextLaunchFindsTheEarlierSessionWhole) {
  // This login has to come before the failure is set up, because it is the state the last two
  // checks expect to find again.
  makeSession()->didLogin(7, "earlier-session");
  testsupport::StoreFile disk(store::userDefaults().file());
  disk.failWritesOf(GetParam().failingKey);
  const base::LogCapture log;

  // The temporary returned by makeSession lives until the end of the full expression, so the
  // reference passed to the step stays valid while it runs.
  GetParam().step(*makeSession());
  EXPECT_TRUE(log.contains("Could not write the user defaults to " + store::userDefaults().file().string() +
                           ": a failing write"));

  environment_.reopen();
  const auto later = makeSession();
  // Both halves are checked: "earlier-session" with uid 42, or "later-session" with uid 7, would
  // mean that part of the failed commit had stayed.
  EXPECT_EQ(later->sessionKey(), "earlier-session");
  EXPECT_EQ(later->uid(), 7u);
}

// Each step fails once at each key. Whichever key is written first, one case of the pair fails
// after the other key's write, which is where a half-done commit would show.
INSTANTIATE_TEST_SUITE_P(
    Steps, SocialSessionCutShortTest,
    testing::Values(
        CutShortCase{"loginAtItsSessionKey", logInAnotherUser, services::SocialSession::kSessionKeyKey},
        CutShortCase{"loginAtItsUid", logInAnotherUser, services::SocialSession::kUidKey},
        CutShortCase{"logoutAtItsSessionKey", logOut, services::SocialSession::kSessionKeyKey},
        CutShortCase{"logoutAtItsUid", logOut, services::SocialSession::kUidKey}),
    testsupport::CaseName());

TEST_F(SocialSessionTest, TheSecretIsNeverStored) {
  makeSession()->didLogin(1, "server-session");
  environment_.reopen();
  for (const auto key : {services::SocialSession::kSessionKeyKey, services::SocialSession::kUidKey}) {
    // A key without a text value counts as an empty string here, which cannot contain the secret.
    EXPECT_EQ(store::userDefaults().text(key).value_or("").find(kSecret), std::string::npos);
  }
}

TEST_F(SocialSessionTest, AnEmptyStoredSessionIsNoSession) {
  store::userDefaults().setText(services::SocialSession::kSessionKeyKey, "");
  EXPECT_FALSE(makeSession()->isConnected());
}

TEST_F(SocialSessionTest, TheSignatureIsTheHmacOfTheBodyWithTheSecret) {
  EXPECT_EQ(makeSession()->sign("{\"a\":1}"), servicestest::hmacHex(kSecret, "{\"a\":1}"));
  // One replaced character keeps the secret's length, so a different signature shows that the
  // secret's content enters it.
  EXPECT_NE(makeSession()->sign("{\"a\":1}"), makeSession(kKey, "0" + std::string(kSecret).substr(1))->sign("{\"a\":1}"));
  // An empty body is signed as well: 32 bytes of HMAC-SHA-256 make 64 hex digits.
  EXPECT_EQ(makeSession()->sign("").size(), 64u);
  // The social server checks signatures made by earlier releases the same way.
  EXPECT_EQ(makeSession()->sign("{\"a\":1}"), "06cac161781a6ac7da3730fbe051edb92179c2dc83f3b97a9361fd63185ae353");
}

}  // namespace
