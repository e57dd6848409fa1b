/*
 * Checks what a social request puts on the wire and how its result gets back to the delegate. A
 * post merges the caller's fields with the session's keys, signs the body and sends it; the reply,
 * or the failure, arrives while the loop settles, not during the call. The tests compare the
 * recorder with the requests the server received.
 */
#include "platform/services/social_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/services/services_fixture.h"

namespace {

using servicestest::kKey;
using servicestest::kSecret;
using SocialRequestTest = servicestest::ServicesTest;

TEST_F(SocialRequestTest, APostCarriesTheKeysAndItsSignatureButNeverTheSecret) {
  server_.serve("/call", "{\"ok\":true}");
  const auto session = makeSession();
  // The login supplies the session key that the body must carry; the next test omits this step and
  // expects no such field.
  session->didLogin(5, "server-session");
  // The quote and the backslash need escaping in JSON, so the signature has to cover the escaped
  // bytes as sent. The check below computes it from the raw received body for that reason.
  const auto request = services::SocialRequest::post(*session, "/call", {{"text", "quote \" and \\"}}, recorder_);
  ASSERT_TRUE(settle());

  EXPECT_EQ(recorder_->loaded, (std::vector<std::string>{"/call {\"ok\":true}"}));
  const auto received = server_.receivedFor("/call");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].header("Content-Type"), "application/json");
  const nlohmann::json body = nlohmann::json::parse(received[0].body);
  EXPECT_EQ(body["api_key"], kKey);
  EXPECT_EQ(body["session_key"], "server-session");
  EXPECT_EQ(body["text"], "quote \" and \\");
  EXPECT_EQ(received[0].header(services::SocialRequest::kSignatureHeader), servicestest::hmacHex(kSecret, received[0].body));
  EXPECT_EQ(received[0].body.find(kSecret), std::string::npos);
  for (const auto& [name, value] : received[0].headers) EXPECT_EQ(value.find(kSecret), std::string::npos) << name;
}

TEST_F(SocialRequestTest, WithoutASessionNoSessionKeyIsSent) {
  server_.serve("/login", "{}");
  // The session is a temporary that the test gives up at the end of this statement, so the request
  // has to finish without its caller keeping one.
  const auto request = services::SocialRequest::post(*makeSession(), "/login", nlohmann::json::object(), recorder_);
  ASSERT_TRUE(settle());
  const auto received = server_.receivedFor("/login");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_FALSE(nlohmann::json::parse(received[0].body).contains("session_key"));
}

TEST_F(SocialRequestTest, AStatusOutsideSuccessIsAFailure) {
  // 300 is the first status above the 2xx range. The requests run one after another, which makes
  // failed[1] the entry for 404.
  for (const int status : {300, 404, 500}) {
    server_.serve("/call", "no", status);
    const auto request = services::SocialRequest::post(*makeSession(), "/call", {}, recorder_);
    ASSERT_TRUE(settle());
  }
  EXPECT_TRUE(recorder_->loaded.empty());
  ASSERT_EQ(recorder_->failed.size(), 3u);
  EXPECT_EQ(recorder_->failed[1], "/call the social server answered HTTP status 404");
}

TEST_F(SocialRequestTest, WithoutValidCredentialsNothingIsSentAndTheFailureComesLater) {
  // An empty key and secret are refused before anything is sent, yet the failure takes the same
  // later path as a server error.
  const auto request = services::SocialRequest::post(*makeSession("", ""), "/call", {}, recorder_);
  EXPECT_TRUE(recorder_->failed.empty()) << "never inside the call";
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder_->failed.size(), 1u);
  EXPECT_TRUE(server_.received().empty());
}

TEST_F(SocialRequestTest, ARequestWhoseStarterIsGoneTellsNobody) {
  // Holding the reply keeps the request open until the recorder has been released, so the answer
  // comes when its delegate is gone. The test then asks only that the loop settles.
  server_.hold("/call");
  auto request = services::SocialRequest::post(*makeSession(), "/call", {}, recorder_);
  recorder_.reset();
  server_.release("/call");
  ASSERT_TRUE(settle());
}

}  // namespace
