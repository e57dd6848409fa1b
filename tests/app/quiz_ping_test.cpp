/*
 * Checks when opening a quiz sends its popularity ping and which day is then stored for that quiz.
 * Tests change the network mode or the clock, open quizzes, and compare the server's running count
 * with the stored day.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/app/quiz_fixture.h"
#include "tests/support/scoped_time_zone.h"

namespace quiztest {
namespace {

constexpr const char* kPingPath = "/stackwell/omnideck_v2/popularity_update.php";

class QuizPingTest : public QuizTest {
 protected:
  // The days below are those of the fixed moment in this zone.
  const testsupport::ScopedTimeZone zone_{"UTC"};

  UIViewMenuCell& quiz(const std::string& identity) { return storeQuiz(identity, quizWithValues({{"0"}})); }
  // Settling first lets requests under way arrive. The count is a total for the whole test, so
  // expectations add up.
  std::size_t pings() {
    settle();
    return server_.receivedFor(kPingPath).size();
  }
  // The marker tells a day that was not stored from one stored as empty text.
  std::string pingDay(const std::string& identity) {
    return environment_.defaults().text("quiz_popularity_" + identity).value_or("<none>");
  }
};

TEST_F(QuizPingTest, AtMostOncePerDayWhileTheNetworkIsUp) {
  environment_.setNetwork(net::NetworkMode::on);
  UIViewMenuCell& movies = quiz("movies");
  ASSERT_NE(open(movies), nullptr);
  ASSERT_EQ(pings(), 1u);
  const testsupport::ContentServer::Received ping = server_.receivedFor(kPingPath).front();
  EXPECT_EQ(ping.parameters.at("identity"), "movies");
  // This is noon UTC on 5 November 2009, hence the day-first text below.
  EXPECT_EQ(ping.parameters.at("time_stamp"), "1257422400");
  EXPECT_EQ(pingDay("movies"), "05/11/2009");
  EXPECT_EQ(environment_.committed("quiz_popularity_movies"), base::bytesFromString("05/11/2009"))
      << "the day is in the store's file at once";

  ASSERT_NE(open(movies), nullptr);
  EXPECT_EQ(pings(), 1u);
  // The day is kept per quiz, so another quiz is still due.
  ASSERT_NE(open(quiz("books")), nullptr);
  EXPECT_EQ(pings(), 2u);

  base::setWallClockOverride(daysLater(1));
  ASSERT_NE(open(movies), nullptr);
  EXPECT_EQ(pings(), 3u);
  EXPECT_EQ(pingDay("movies"), "06/11/2009");
  // A clock set back to an earlier day makes the ping due as well.
  base::setWallClockOverride(daysLater(-3));
  ASSERT_NE(open(movies), nullptr);
  EXPECT_EQ(pings(), 4u);
}

TEST_F(QuizPingTest, OfflineNothingIsSentOrRecorded) {
  UIViewMenuCell& movies = quiz("movies");
  ASSERT_NE(open(movies), nullptr);
  EXPECT_EQ(pings(), 0u);
  EXPECT_EQ(pingDay("movies"), "<none>");
  environment_.setNetwork(net::NetworkMode::on);
  // Had the offline attempt stored the day, this opening would send nothing.
  ASSERT_NE(open(movies), nullptr);
  EXPECT_EQ(pings(), 1u);
}

TEST_F(QuizPingTest, APingStillArrivesAfterItsPlayerIsGone) {
  environment_.setNetwork(net::NetworkMode::on);
  server_.hold(kPingPath);
  // No time passes while the reply is held: the loop would wait for it.
  app_->gotoQuiz(quiz("held"));
  app_->gotoQuiz(quiz("next"));
  // The first player must be gone before the reply is released.
  EXPECT_TRUE(log_.contains("Dealloc UIViewQuiz"));
  server_.release(kPingPath);
  EXPECT_EQ(pings(), 2u);
}

class QuizPingWithoutLinkTest : public QuizPingTest {
 protected:
  void prepareStore() override { environment_.defaults().setText("server", ""); }
};

TEST_F(QuizPingWithoutLinkTest, TheDayIsRecordedButNothingSent) {
  environment_.setNetwork(net::NetworkMode::on);
  ASSERT_NE(open(quiz("movies")), nullptr);
  EXPECT_EQ(pings(), 0u);
  // Storing the day does not depend on a request going out.
  EXPECT_EQ(pingDay("movies"), "05/11/2009");
}

}  // namespace
}  // namespace quiztest
