/*
 * Checks analytics through the log lines it writes, which a capture object collects for the length
 * of a test. The session and the switch for reports at close are static, so they carry over from
 * call to call; the session test therefore ends with the session closed and the switch off.
 */
#include "platform/services/analytics.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/log.h"

namespace {

TEST(Analytics, AnErrorIsLoggedWithItsNameMessageAndException) {
  base::LogCapture log;
  services::Analytics::logError("Uncaught", "Crash!", {"std::out_of_range", "vector::at"});
  // With an empty exception message the brackets hold the name alone, without a colon.
  services::Analytics::logError("Uncaught", "Crash!", {"int", ""});
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Analytics: error \"Uncaught\": Crash! (std::out_of_range: vector::at)",
                                                   "Analytics: error \"Uncaught\": Crash! (int)"}));
}

TEST(Analytics, ASessionStartsOnceAndIsReportedAtCloseWhenAsked) {
  base::LogCapture log;
  services::Analytics::startSession("0123456789abcdef");
  // A start while a session is open changes nothing: the first key stays and no second start line
  // is logged.
  services::Analytics::startSession("another");
  EXPECT_TRUE(services::Analytics::isSessionStarted());
  EXPECT_EQ(services::Analytics::sessionKey(), "0123456789abcdef");
  EXPECT_FALSE(log.contains("0123456789abcdef")) << "the key is not logged";

  services::Analytics::setSessionReportsOnClose(true);
  services::Analytics::endSession();
  EXPECT_FALSE(services::Analytics::isSessionStarted());
  EXPECT_EQ(services::Analytics::sessionKey(), "");
  // Ending with no session open must not add a second report.
  services::Analytics::endSession();
  const auto lines = log.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Analytics: session started."), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Analytics: session reported."), 1);

  services::Analytics::setSessionReportsOnClose(false);
  services::Analytics::startSession("key");
  services::Analytics::endSession();
  const auto after = log.lines();
  // The capture still holds the report from the first session, so an unchanged count of 1 means
  // this close added none.
  EXPECT_EQ(std::count(after.begin(), after.end(), "Analytics: session reported."), 1);
}

}  // namespace
