/*
 * Checks the Utility helpers for dates, random numbers, time-stamped addresses, queries and
 * alerts. The wall clock, the time zone and the random source belong to the whole process, so a
 * test that replaces one puts it back before it ends, or later tests would run with it. The query
 * and alert tests run on the UI harness and pass a recording delegate, whose fields they read once
 * the callbacks have had time to arrive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Utility.h"
#include "platform/base/random.h"
#include "platform/base/wall_clock.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/control.h"
#include "tests/support/case_name.h"
#include "tests/support/content_server.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/ui_harness.h"

namespace {

// The process's time zone for one test; the wall clock is real again after it.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) : zone_(zone) {}
  // Runs on every way out of a test, a failed assertion included. The body comes before the
  // member's destructor, so the clock is reset first and the zone goes after it.
  ~TimeZone() { base::setWallClockOverride(std::nullopt); }

 private:
  testsupport::ScopedTimeZone zone_;
};

base::WallTime utc(std::int64_t seconds) { return base::WallTime(std::chrono::seconds(seconds)); }

TEST(ShellUtilityTest, TheDateIsTheLocalDayAsDayMonthYear) {
  const TimeZone zone("UTC");
  base::setWallClockOverride(utc(1257422400));  // 5 November 2009, 12:00
  EXPECT_EQ(Utility::getDate(), "05/11/2009");
  base::setWallClockOverride(utc(1262303999));  // 31 December 2009, 23:59:59
  EXPECT_EQ(Utility::getDate(), "31/12/2009");
  // One second after the previous instant, which changes day, month and year together.
  base::setWallClockOverride(utc(1262304000));
  EXPECT_EQ(Utility::getDate(), "01/01/2010") << "local midnight starts a new day";
}

TEST(ShellUtilityTest, TheDateFollowsTheDevicesTimeZone) {
  const TimeZone zone("Pacific/Auckland");
  // Auckland is 13 hours ahead of UTC in November, so noon UTC already falls on the next day
  // there.
  base::setWallClockOverride(utc(1257422400));  // 6 November 2009, 01:00 in New Zealand
  EXPECT_EQ(Utility::getDate(), "06/11/2009");
}

TEST(ShellUtilityTest, ARandomNumberLiesFromZeroToNInclusive) {
  std::uint32_t next = 0;
  // The source reads next by reference, so each assignment in the loop decides the following draw.
  base::process_random::setSource([&] { return next; });
  struct Case {
    std::uint32_t draw;
    int n;
    int expected;
  };
  // The result is the draw modulo n + 1: 17 with n = 4 gives 17 % 5 = 2, and 5 gives 0. In the
  // last case n + 1 is 2147483648, which does not fit a 32-bit int, yet the draw 2147483646 must
  // come back unchanged.
  for (const Case& draw : {Case{17, 0, 0}, Case{2147483647u, 0, 0}, Case{17, 4, 2}, Case{4, 4, 4}, Case{5, 4, 0},
                           Case{2147483647u, 2147483646, 0}, Case{2147483646u, 2147483647, 2147483646}}) {
    next = draw.draw;
    EXPECT_EQ(Utility::getRandomNumber(draw.n), draw.expected) << draw.draw << " % (" << draw.n << " + 1)";
  }
  // The source refers to a local variable, so it must be removed before the test returns.
  base::process_random::setSource({});
}

struct AddressCase {
  const char* name;
  std::string url;
  std::string parameters;
  std::string expected;
};

class ShellTimeStampTest : public testing::TestWithParam<AddressCase> {};

TEST_P(ShellTimeStampTest, TheTimeStampFollowsTheQueryOrStartsOne) {
  EXPECT_EQ(Utility::timeStampedAddress(GetParam().url, GetParam().parameters, 1257422400), GetParam().expected);
}

// The separator is chosen after the parameters are appended: "?identity=x" makes the stamp follow
// with "&". A bare "?" already counts as a query and gives "?&time_stamp". Characters outside the
// URL set are escaped byte by byte, so the two bytes of the accented letter become %C3%A9.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ShellTimeStampTest,
    testing::Values(
        AddressCase{"withQuery", "http://h/stackwell/omnideck_baseurl.php?version=0", "",
                    "http://h/stackwell/omnideck_baseurl.php?version=0&time_stamp=1257422400"},
        AddressCase{"withoutQuery", "http://h/q/a.xml", "", "http://h/q/a.xml?time_stamp=1257422400"},
        AddressCase{"parametersMakeTheQuery", "http://h/p.php", "?identity=x", "http://h/p.php?identity=x&time_stamp=1257422400"},
        AddressCase{"emptyQuery", "http://h/p.php?", "", "http://h/p.php?&time_stamp=1257422400"},
        AddressCase{"spaceMeansNoURL", "http://h/a b.php?x=1", "", "http://h/a%20b.php?x=1?time_stamp=1257422400"},
        AddressCase{"nonAscii", "http://h/caf\xc3\xa9.xml", "", "http://h/caf%C3%A9.xml?time_stamp=1257422400"}),
    testsupport::CaseName());

// Gathers what one connection tells its delegate.
class Recorder : public net::ConnectionDelegate {
 public:
  void connectionDidReceiveData(const net::Connection& connection, const base::Bytes& chunk) override {
    if (connection == expected) body.append(chunk.begin(), chunk.end());
  }
  void connectionDidFinishLoading(const net::Connection& connection) override { finished = connection == expected; }

  // Assigned from what sendQuery returns, so callbacks that ran before that return would not be
  // recognised.
  net::Connection expected;
  std::string body;
  bool finished = false;
};

class ShellQueryTest : public testsupport::UiTest {};

TEST_F(ShellQueryTest, AQueryIsATimeStampedGetWhoseConnectionTheCallerKeeps) {
  testsupport::ContentServer server;
  server.serve("/menu.php", "<menu/>");
  base::setWallClockOverride(utc(1257422400));
  const auto recorder = std::make_shared<Recorder>();
  // The stamp is taken during this call, so the fixed clock can be lifted right after it, before
  // an assertion could leave the test early.
  recorder->expected = Utility::sendQuery(recorder, server.url("/menu.php?version=1"), "", net::kMaxDocumentReplyBytes);
  base::setWallClockOverride(std::nullopt);
  ASSERT_TRUE(settle());

  EXPECT_TRUE(recorder->finished);
  EXPECT_EQ(recorder->body, "<menu/>");
  const auto requests = server.receivedFor("/menu.php");
  // Stops the test before requests[0] is read from an empty list.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].query, "version=1&time_stamp=1257422400");
}

class AlertRecorder : public ui::AlertViewDelegate {
 public:
  void alertViewDidDismiss(ui::AlertView& alert, int buttonIndex) override {
    dismissed = alert.serial();
    index = buttonIndex;
  }
  std::uint64_t dismissed = 0;
  // No button has index -1, so a dismissal by the first button, 0, differs from no dismissal at
  // all.
  int index = -1;
};

class ShellAlertTest : public testsupport::UiTest {};

TEST_F(ShellAlertTest, AnEmptySecondTitleShowsOneButton) {
  const auto delegate = std::make_shared<AlertRecorder>();
  const std::shared_ptr<ui::AlertView> alert = Utility::showAlert("", "Failed to download.", delegate, "Ok", "");
  ASSERT_EQ(ui::AlertView::frontmost(window()), alert.get()) << "shown over the window";
  EXPECT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitle(0), "Ok");
}

TEST_F(ShellAlertTest, TheDelegateRecognisesItsAlertByTheReturnedOne) {
  const auto delegate = std::make_shared<AlertRecorder>();
  const std::shared_ptr<ui::AlertView> alert =
      Utility::showAlert("Title", " Failed to load.", delegate, "Try Again", "Cancel");
  EXPECT_EQ(alert->title(), "Title");
  EXPECT_EQ(alert->message(), " Failed to load.");
  // Fatal on a mismatch, because button(1) is dereferenced below.
  ASSERT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(alert->buttonTitle(1), "Cancel");
  window().displayPass();
  tap(*alert->button(1));
  // The delegate hears of the dismissal once the alert has faded, so the fade is waited out before
  // its fields are read.
  wait(ui::AlertView::kFadeSeconds);
  EXPECT_EQ(delegate->dismissed, alert->serial());
  EXPECT_EQ(delegate->index, 1);
}

}  // namespace
