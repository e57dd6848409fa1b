/*
 * Drives the ad library at two levels against loopback servers and compares the exact order of
 * callbacks. The first half loads through a single Request and reads the strings its delegate
 * recorded. The second half runs the engine's set-up, which fetches twice: one reply names the
 * configuration address, the next carries the configuration. There the tests check the delegate's
 * calls together with the engine's state number: 0 after a failure, 1 while fetching, 2 once a
 * configuration is accepted. Loads finish asynchronously, so results are read after settle(),
 * except where a test shows that something happens before a call returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KestrinAdLibrary/Advertisements.h"
#include "KestrinAdLibrary/Request.h"
#include "platform/net/reachability.h"
#include "tests/ads/ads_support.h"
#include "tests/net/test_server.h"
#include "tests/support/content_server.h"
#include "tests/support/ui_harness.h"

namespace {

using adstest::Calls;

// Every callback of a request, in order, with the request's name where it matters.
class RequestRecorder : public RequestDelegate {
 public:
  // The name is read from the request at the moment of the callback, so the recorded string shows
  // which name the request held then, not the one its load started with.
  void requestLoading(Request& request) override { events.push_back("loading " + request.RequestName()); }
  void requestDidReceiveResponse(Request&, const net::Response& response) override {
    events.push_back("response " + std::to_string(response.status));
  }
  // The quotes keep an empty body visible: it is recorded as "load ''", distinct from a missing
  // load.
  void requestDidLoad(Request&, const base::Bytes& body) override {
    events.push_back("load '" + std::string(base::viewOf(body)) + "'");
  }
  // The error is not recorded, so tests built on these events show that a load failed but not why.
  void requestDidFailWithError(Request&, const net::Error&) override { events.push_back("fail"); }
  void requestWasCancelled(Request& request) override { events.push_back("cancelled " + request.RequestName()); }

  std::vector<std::string> events;
};

class AdRequestTest : public testsupport::UiTest {
 protected:
  testsupport::ContentServer server;
  // Declared before the request, which holds a plain pointer to it. Members are destroyed in
  // reverse order, so the request goes first and cannot call a recorder that is already gone.
  RequestRecorder recorder;
  Request request{&recorder};
};

struct AddressCase {
  const char* name;
  std::string url;
  Request::Params params;
  std::string expected;
};

class AdRequestAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AdRequestAddressTest, PairsFollowTheAddressUnescaped) {
  EXPECT_EQ(Request::generateGetURL(GetParam().url, GetParam().params), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AdRequestAddressTest,
    testing::Values(AddressCase{"noQueryNoParameters", "http://h/p", {}, "http://h/p?"},
                    AddressCase{"noQuery", "http://h/p", {{"a", "1"}, {"b", "2"}}, "http://h/p?a=1&b=2"},
                    AddressCase{"query", "http://h/p?x=0", {{"a", "1"}}, "http://h/p?x=0&a=1"},
                    AddressCase{"queryNoParameters", "http://h/p?x=0", {}, "http://h/p?x=0&"},
                    AddressCase{"valuesAsTheyAre", "http://h/p", {{"v", "a b&c"}}, "http://h/p?v=a b&c"},
                    AddressCase{"noUrl", "not a url", {{"k", "v"}}, "not a url?k=v"}),
    testsupport::CaseName());

TEST_F(AdRequestTest, AGetDeliversTheWholeBodyAfterTheResponse) {
  server.serve("/text", "the reply");
  request.getRequest("first", server.url("/text"), {{"k", "v"}});
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"loading first", "response 200", "load 'the reply'"}));
  ASSERT_EQ(server.receivedFor("/text").size(), 1u);
  EXPECT_EQ(server.receivedFor("/text")[0].query, "k=v");
  EXPECT_EQ(request.RequestName(), "first") << "the name stays after the load";
}

// The three pieces must give one load event with the joined body, so the delegate never has to
// assemble parts itself.
TEST_F(AdRequestTest, ABodyThatArrivesInSeveralChunksIsDeliveredWhole) {
  const net::testing::TestServer chunked;  // sends "one,two,three" in three pieces, apart in time
  request.getRequest("chunks", chunked.url("/chunks"), {});
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"loading chunks", "response 200", "load 'one,two,three'"}));
}

// An HTTP error status counts as a load, so a delegate that cares must look at the status in the
// response callback; "fail" is kept for loads that get no answer. The settle() between the two
// loads matters, because a new load on the same request cancels one still running.
TEST_F(AdRequestTest, EveryStatusAndAnEmptyBodyFinishAsALoad) {
  server.serve("/missing", "not here", 404);
  server.serve("/empty", "");
  request.getRequest("missing", server.url("/missing"), {});
  ASSERT_TRUE(settle());
  request.getRequest("empty", server.url("/empty"), {});
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"loading missing", "response 404", "load 'not here'",
                                                       "loading empty", "response 200", "load ''"}));
}

// The pairs are joined as for a get, unescaped, but go into the body and leave the query empty. No
// Content-Type header reaches the server.
TEST_F(AdRequestTest, APostSendsThePairsAsItsBodyToTheAddressUnchanged) {
  server.serve("/post", "posted");
  request.postRequest("post", server.url("/post"), {{"a", "1"}, {"b", "x y"}});
  ASSERT_TRUE(settle());
  const auto received = server.receivedFor("/post");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, "a=1&b=x y");
  EXPECT_EQ(received[0].query, "");
  EXPECT_EQ(received[0].header("Content-Type"), "");
  EXPECT_EQ(recorder.events.back(), "load 'posted'");
}

// The cancel callback already carries the new name: the second call replaces the name before it
// cancels the old load, giving "cancelled second" although "first" was stopped. Holding "/slow"
// keeps the first load unfinished until then, and releasing it afterwards shows that no late
// callback arrives.
TEST_F(AdRequestTest, ANewLoadCancelsTheOneUnderWay) {
  server.serve("/slow", "slow");
  server.serve("/fast", "fast");
  server.hold("/slow");
  request.getRequest("first", server.url("/slow"), {});
  request.getRequest("second", server.url("/fast"), {});
  ASSERT_TRUE(settle());
  server.release("/slow");
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"loading first", "cancelled second", "loading second",
                                                       "response 200", "load 'fast'"}));
}

TEST_F(AdRequestTest, CancelOnAnIdleRequestTellsNobody) {
  request.cancel();
  EXPECT_TRUE(recorder.events.empty());
}

// Both cases report "loading" before "fail". The second reaches for a running server, where even
// an unknown path would end as a load, so its failure comes from the unescaped space in "v=a b".
TEST_F(AdRequestTest, ConnectionFailuresAndUnusableAddressesFail) {
  net::testing::RefusingPort refusing;
  request.getRequest("refused", refusing.url("/x"), {});
  ASSERT_TRUE(settle());
  request.getRequest("spaced", server.url("/x"), {{"v", "a b"}});
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"loading refused", "fail", "loading spaced", "fail"}));
}

TEST_F(AdRequestTest, WithoutADelegateLoadsRunAndEnd) {
  server.serve("/text", "unheard");
  Request silent(nullptr);
  silent.getRequest("silent", server.url("/text"), {});
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.receivedFor("/text").size(), 1u);
}

// Unlike a load replaced by a new one, a load ended by destruction gives no "cancelled" event.
// "loading doomed" stays the last thing recorded, even after the held reply is released.
TEST_F(AdRequestTest, DestroyingARequestStopsItsLoadQuietly) {
  server.serve("/slow", "slow");
  server.hold("/slow");
  auto doomed = std::make_unique<Request>(&recorder);
  doomed->getRequest("doomed", server.url("/slow"), {});
  turn();
  doomed.reset();
  server.release("/slow");
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"loading doomed"}));
}

class AdsSetUpTest : public adstest::AdsTest {};

// The calls are checked before settle() because the failure is reported from inside initAdSystem,
// so a delegate must be ready to be called before that returns. The later settle() shows that no
// fetch was merely postponed.
TEST_F(AdsSetUpTest, WithTheNetworkDownTheSetUpFailsBeforeItReturns) {
  environment.setNetwork(net::NetworkMode::off);
  adv->initAdSystem("1003", delegate);
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0"}));
  EXPECT_EQ(access().state(), 0);
  ASSERT_TRUE(settle());
  EXPECT_EQ(requestsFor(adstest::kAddressPath), 0u);
  EXPECT_FALSE(log.contains("AppSToreMode"));
}

TEST_F(AdsSetUpTest, WithoutADelegateAFailureReachesNobody) {
  environment.setNetwork(net::NetworkMode::off);
  adv->initAdSystem("1003", {});
  EXPECT_EQ(access().state(), 0);
  EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(AdsSetUpTest, WithoutADelegateAConfigurationIsFetchedAndAcceptedAllTheSame) {
  serveConfiguration(adstest::acceptedConfiguration());
  adv->initAdSystem("1003", {});
  ASSERT_TRUE(settle());
  EXPECT_EQ(access().state(), 2);
  EXPECT_TRUE(delegate->calls.empty());
}

// State 1 is read before settle(), while the fetch is still under way.
TEST_F(AdsSetUpTest, AFetchAsksTheAdServerForTheConfigurationAddress) {
  adv->initAdSystem("1003", delegate);
  EXPECT_EQ(access().state(), 1);
  EXPECT_TRUE(log.contains("AppSToreMode"));
  ASSERT_TRUE(settle());
  const auto received = server.receivedFor(adstest::kAddressPath);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].query, "");
}

// A failure puts the state back to 0, so the next set-up is attempted again and not refused as it
// is after acceptance.
TEST_F(AdsSetUpTest, TwoFailuresInARowResetTwiceAndReportTwice) {
  environment.setNetwork(net::NetworkMode::off);
  adv->initAdSystem("1003", delegate);
  adv->initAdSystem("1003", delegate);
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0", "AllNetworksFailed 0"}));
  EXPECT_EQ(access().state(), 0);
}

// The first stage succeeds here and only the address it names refuses the connection. The outcome
// matches a first-stage failure: one report and state 0.
TEST_F(AdsSetUpTest, AFailedSecondStageResetsTheEngine) {
  net::testing::RefusingPort refusing;
  serveAddress(plist::Dictionary{{"url", refusing.url("/config")}});
  start();
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0"}));
  EXPECT_EQ(access().state(), 0);
}

TEST_F(AdsSetUpTest, AConfigurationAddressThatCannotBeUsedFailsTheFetch) {
  serveAddress(plist::Dictionary{{"url", "http://127.0.0.1/a path"}});
  start();
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0"}));
  EXPECT_EQ(access().state(), 0);
}

// Both stages' replies are configurations: one longer than a megabyte fails the fetch as a
// refused connection does.
struct ReplySizeCase {
  const char* name;
  bool firstStage;
  std::size_t padding;
  bool accepted;
};

class AdsReplySizeTest : public adstest::AdsTest, public testing::WithParamInterface<ReplySizeCase> {};

// The cap applies to each stage separately, so one reply is padded and the other stays small. An
// oversized reply ends like any failed fetch, and the log line names the address of the stage that
// exceeded the cap.
TEST_P(AdsReplySizeTest, AReplyOverTheConfigurationCapFailsTheFetch) {
  const ReplySizeCase& c = GetParam();
  const std::string padding(c.padding, 'p');
  plist::Dictionary configuration = adstest::acceptedConfiguration();
  if (c.firstStage) {
    // The real configuration address stays in the padded reply, so when it is under the cap the
    // second stage still runs and is accepted.
    serveAddress(plist::Dictionary{{"url", server.url(adstest::kConfigurationPath)}, {"padding", padding}});
  } else {
    configuration["padding"] = padding;
  }
  start(configuration);
  if (c.accepted) {
    EXPECT_EQ(access().state(), 2);
    EXPECT_EQ(delegate->calls, (Calls{"AdSystemInitialized"}));
    return;
  }
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0"}));
  EXPECT_EQ(access().state(), 0);
  const std::string path = c.firstStage ? adstest::kAddressPath : adstest::kConfigurationPath;
  EXPECT_TRUE(log.contains("Reply from " + server.url(path) + " refused: longer than its cap of 1 MB."));
}

// The padding is not the whole reply, since the property list adds its own text around it. A
// megabyte less 1000 leaves room for that text and stays under the cap; a full megabyte of padding
// is pushed over it.
INSTANTIATE_TEST_SUITE_P(Stages, AdsReplySizeTest,
                         testing::Values(ReplySizeCase{"addressUnderTheCap", true, net::kMegabyte - 1000, true},
                                         ReplySizeCase{"addressOverTheCap", true, net::kMegabyte, false},
                                         ReplySizeCase{"configurationUnderTheCap", false, net::kMegabyte - 1000, true},
                                         ReplySizeCase{"configurationOverTheCap", false, net::kMegabyte, false}),
                         testsupport::CaseName());

TEST_F(AdsSetUpTest, AFailureKeepsTheNetworkListsButClearsTheEventFlags) {
  plist::Dictionary configuration = adstest::acceptedConfiguration();
  configuration["fullscreen_show_always"] = 1;
  start(configuration);
  ASSERT_EQ(access().state(), 2);
  // Acceptance has already recorded "AdSystemInitialized"; clearing it leaves only what the
  // failure reports.
  delegate->calls.clear();
  access().connectionFailed();
  EXPECT_EQ(access().state(), 0);
  EXPECT_EQ(access().events(Advertisements::kFullScreen), (std::array<int, 4>{}));
  EXPECT_EQ(access().networks(Advertisements::kFullScreen), (std::vector<std::string>{"GreyStripe"}));
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0"}));
}

// The first reply is held until the engine is gone. Its release must neither reach the delegate
// nor start the second stage, hence no request for the configuration path.
TEST_F(AdsSetUpTest, AnEngineDestroyedDuringItsFetchHearsNothingMore) {
  serveConfiguration(adstest::acceptedConfiguration());
  server.hold(adstest::kAddressPath);
  adv->initAdSystem("1003", delegate);
  adv.reset();
  server.release(adstest::kAddressPath);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_EQ(requestsFor(adstest::kConfigurationPath), 0u);
}

// The request count stays at 1 because, in state 2, a further set-up only logs and does not fetch
// again.
TEST_F(AdsSetUpTest, ASecondSetUpAfterAcceptanceIsRefused) {
  start(adstest::acceptedConfiguration());
  adv->initAdSystem("1003", delegate);
  ASSERT_TRUE(settle());
  EXPECT_EQ(requestsFor(adstest::kAddressPath), 1u);
  EXPECT_TRUE(log.contains("Advertisements: already set up."));
}

}  // namespace
