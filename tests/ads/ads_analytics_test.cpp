/*
 * Drives whole starts of the advertisements object against a local test server and checks what the
 * analytics entries of the configuration cause. Each test sets the server's reply, a marker file
 * or an exception handler first, then starts with a list of entries, and last reads the effects:
 * the queries the server received, the marker in the documents store, the analytics session and
 * the log. The order matters, because the effects are read directly after the start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/uncaught.h"
#include "platform/services/analytics.h"
#include "platform/store/device_identity.h"
#include "platform/store/environment.h"
#include "tests/ads/ads_support.h"

namespace {

using adstest::entry;
using plist::Array;
using plist::Dictionary;

constexpr const char* kReportPath = "/f0";
constexpr const char* kMarker = "admob_app_open";

class AdsAnalyticsTest : public adstest::AdsTest {
 protected:
  // An accepted configuration whose analytics list is the given one.
  void startWithAnalytics(Array entries) {
    Dictionary configuration = adstest::acceptedConfiguration();
    configuration["analytic"] = std::move(entries);
    start(configuration);
    // A failed ASSERT leaves only this helper, so the calling test still runs its own checks
    // afterwards.
    ASSERT_EQ(access().state(), 2);
  }
  // Asked afresh for each expected query, so that no fixed identifier is written into the tests.
  std::string deviceId() { return store::deviceIdentity(store::userDefaults()); }
  std::vector<std::string> reportQueries() const {
    std::vector<std::string> queries;
    for (const auto& received : server.receivedFor(kReportPath)) queries.push_back(received.query);
    return queries;
  }
  bool hasMarker() const { return store::documents().exists(kMarker); }
};

// The first start is reported once, in the form the entry asks for; only a delivered report
// (a reply with a body) leaves the marker that stops the next one.
struct ReportCase {
  const char* name;
  Dictionary more;
  int status;
  std::string body;
  // The part of the query between the device identity and the key, as in "isu=" + id + "&app_id="
  // + "site-key".
  std::string form;
  bool marked;
};

class AdsReportTest : public AdsAnalyticsTest, public testing::WithParamInterface<ReportCase> {};

TEST_P(AdsReportTest, TheFirstStartIsReportedOnceAndMarkedWhenDelivered) {
  server.serve(kReportPath, GetParam().body, GetParam().status);
  startWithAnalytics({entry("AdMobAnalytic", "site-key", GetParam().more)});
  EXPECT_EQ(reportQueries(), (std::vector<std::string>{"isu=" + deviceId() + GetParam().form + "site-key"}));
  EXPECT_EQ(hasMarker(), GetParam().marked);
}

// The mode counts as a number or as text, and leaving it out gives the same form as 0. The
// serverError and notFound replies have a body yet expect no marker, so a body alone does not make
// a report delivered.
INSTANTIATE_TEST_SUITE_P(
    Reports, AdsReportTest,
    testing::Values(ReportCase{"appStore", {{"appstore_mode", 1}}, 200, "ok", "&app_id=", true},
                    ReportCase{"appStoreText", {{"appstore_mode", "1"}}, 200, "ok", "&app_id=", true},
                    ReportCase{"site", {{"appstore_mode", 0}}, 200, "ok", "&site_id=", true},
                    ReportCase{"siteByDefault", {}, 200, "ok", "&site_id=", true},
                    ReportCase{"emptyBody", {}, 200, "", "&site_id=", false},
                    ReportCase{"serverError", {}, 500, "oops", "&site_id=", false},
                    ReportCase{"notFound", {}, 404, "none", "&site_id=", false}),
    testsupport::CaseName());

TEST_F(AdsAnalyticsTest, AMarkedInstallationSendsNoReport) {
  server.serve(kReportPath, "ok");
  // The file is created empty: its presence alone stops the report.
  ASSERT_TRUE(store::documents().createEmpty(kMarker));
  startWithAnalytics({entry("AdMobAnalytic", "site-key")});
  EXPECT_TRUE(reportQueries().empty());
}

TEST_F(AdsAnalyticsTest, AnUndeliveredReportIsSentAgainAtTheNextStart) {
  server.serve(kReportPath, "", 500);
  startWithAnalytics({entry("AdMobAnalytic", "site-key")});
  server.serve(kReportPath, "ok");
  // A new object stands for the next launch, while the server's record and the documents store
  // carry over; hence two queries are expected in all.
  adv = std::make_unique<Advertisements>();
  startWithAnalytics({entry("AdMobAnalytic", "site-key")});
  EXPECT_EQ(reportQueries().size(), 2u);
  EXPECT_TRUE(hasMarker());
}

TEST_F(AdsAnalyticsTest, TwoReportEntriesSendOneReportWithTheFirstKeyAndForm) {
  server.serve(kReportPath, "ok");
  startWithAnalytics({entry("AdMobAnalytic", "first"), entry("AdMobAnalytic", "second", {{"appstore_mode", 1}})});
  EXPECT_EQ(reportQueries(), (std::vector<std::string>{"isu=" + deviceId() + "&site_id=first"}));
  // Both entries are listed although only the first one sent a report.
  EXPECT_EQ(access().analytics(), (std::vector<std::string>{"AdMobAnalytic", "AdMobAnalytic"}));
}

TEST_F(AdsAnalyticsTest, TheServersKeyStaysOneQueryValue) {
  server.serve(kReportPath, "ok");
  startWithAnalytics({entry("AdMobAnalytic", "a&app_id=b c#d")});
  // Unescaped, the "&" would begin a second app_id parameter and the "#" would end the query; a
  // space becomes %20, not "+".
  EXPECT_EQ(reportQueries(), (std::vector<std::string>{"isu=" + deviceId() + "&site_id=a%26app_id%3Db%20c%23d"}));
}

TEST_F(AdsAnalyticsTest, TheAnalyticsSessionStartsOnceWithTheFirstKeyAndTheEngineReportsUncaughtExceptions) {
  startWithAnalytics({entry("FlurryAnalytic", "flurry-key"), entry("FlurryAnalytic", "other-key")});
  EXPECT_TRUE(services::Analytics::isSessionStarted());
  EXPECT_EQ(services::Analytics::sessionKey(), "flurry-key");
  EXPECT_EQ(access().analytics(), (std::vector<std::string>{"FlurryAnalytic", "FlurryAnalytic"}));
  // The installed handler is called directly, so the report can be checked without ending the test
  // process.
  base::uncaughtExceptionHandler()(base::UncaughtException{"std::runtime_error", "boom"});
  EXPECT_TRUE(log.contains("Analytics: error \"Uncaught\": Crash! (std::runtime_error: boom)"));
}

TEST_F(AdsAnalyticsTest, AnAnalyticsEntryWithoutAKeyStartsNothing) {
  bool shellHandlerCalled = false;
  // Set before the start, so that a start which replaced the handler would leave the flag false.
  base::setUncaughtExceptionHandler([&](const base::UncaughtException&) { shellHandlerCalled = true; });
  startWithAnalytics({entry("FlurryAnalytic", "")});
  EXPECT_FALSE(services::Analytics::isSessionStarted());
  EXPECT_TRUE(access().analytics().empty());
  base::uncaughtExceptionHandler()(base::UncaughtException{"std::logic_error", ""});
  EXPECT_TRUE(shellHandlerCalled) << "the shell's handler stays";
}

}  // namespace
