/*
 * Drives the engine's two-stage configuration fetch against a loopback server and checks what it
 * leaves behind: the state, the event flags, the network lists, the keys, the delegate calls and
 * the log. The base fixture has already served a first-stage reply naming the configuration path,
 * so a test normally supplies just the second stage. start() sets the engine up and returns once
 * the fetch has settled; only then does access() give results worth reading. Parameterised suites
 * put tables of replies, entries and flag values through that same path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "KestrinAdLibrary/Advertisements.h"
#include "platform/store/application.h"
#include "platform/store/device_identity.h"
#include "platform/store/environment.h"
#include "tests/ads/ads_support.h"
#include "tests/support/fixture_file.h"

namespace {

using adstest::Calls;
using adstest::entry;
using plist::Array;
using plist::Dictionary;

using adstest::kBanner;
using adstest::kFullScreen;

class AdsConfigurationTest : public adstest::AdsTest {
 protected:
  // State 2 is a ready configuration, 0 is what a rejection leaves, and 1 is seen while a fetch is
  // still open.
  bool accepted() { return access().state() == 2; }
};

TEST_F(AdsConfigurationTest, TheSecondStageCarriesTheFourParametersAndAnAcceptedConfigurationIsReady) {
  start(adstest::acceptedConfiguration());
  const auto received = server.receivedFor(adstest::kConfigurationPath);
  // Fatal on purpose: received[0] below would index an empty vector if the second stage was never
  // requested.
  ASSERT_EQ(received.size(), 1u);
  // Comparing the whole map makes an additional parameter fail as surely as a missing one. "1003"
  // is the identifier that start() hands to initAdSystem().
  EXPECT_EQ(received[0].parameters, (std::map<std::string, std::string>{
                                        {"app_id", "1003"},
                                        {"adlibrary_version", "7"},
                                        {"app_version", std::string(store::applicationVersion())},
                                        {"device_id", store::deviceIdentity(store::userDefaults())}}));
  EXPECT_EQ(access().state(), 2);
  EXPECT_EQ(delegate->calls, (Calls{"AdSystemInitialized"}));
  EXPECT_EQ(access().networks(kFullScreen), (std::vector<std::string>{"GreyStripe"}));
}

// The server may send either form of property list; binary replies of both stages serve as
// the XML ones do, up to the showing of the house advertisement they name.
TEST_F(AdsConfigurationTest, BinaryPropertyListsServeThroughTheWholeEngine) {
  // Takes the place of the XML address reply that the fixture's constructor served under the same
  // path.
  server.serve(adstest::kAddressPath,
               adstest::asText(plist::toBinary(Dictionary{{"url", server.url(adstest::kConfigurationPath)}})));
  const Dictionary configuration{
      {"end_data", true},
      {"status", true},
      {"fullscreen_show_in_mainmenu", 1},
      {"other_show_always", true},
      {"adwhirl_key", "roller"},
      {"fullscreen", Array{entry("KestrinFS", "https://store.example/app",
                                 {{"key1", server.url("/house.png")}, {"percent", 100}})}},
      {"other", Array{entry("AdMob", "admob", {{"test_mode", 1}})}},
      {"analytic", Array{entry("FlurryAnalytic", "flurry")}}};
  server.serve(adstest::kConfigurationPath, adstest::asText(plist::toBinary(configuration)));
  serveTestPicture("/house.png");

  start();

  ASSERT_TRUE(accepted());
  // The house image arrives while start() settles, which brings the firstAdLoaded report. This
  // fixture leaves the delegate's engine pointer null, so the report is recorded without showing
  // anything, and the show below is the test's own.
  EXPECT_EQ(delegate->calls, (Calls{"AdSystemInitialized", "firstAdLoaded yes"}));
  // The key's prefix picks the kind and its ending picks the slot: "fullscreen_show_in_mainmenu"
  // sets slot 1 of the full-screen flags, "other_show_always" slot 3 of the banner flags. Slot 0
  // belongs to "show_in_startup".
  EXPECT_EQ(access().events(kFullScreen), (std::array<int, 4>{0, 1, 0, 0}));
  EXPECT_EQ(access().events(kBanner), (std::array<int, 4>{0, 0, 0, 1}));
  EXPECT_EQ(access().networks(kBanner), (std::vector<std::string>{"AdMob"}));
  EXPECT_EQ(access().admobKey(), "admob");
  EXPECT_TRUE(access().admobTestMode());
  EXPECT_EQ(access().analytics(), (std::vector<std::string>{"FlurryAnalytic"}));
  // Cleared so that the next comparison sees nothing but what the show itself reports.
  delegate->calls.clear();
  // 2 comes back here, with the advertisement opened during the call; a show that has to fetch a
  // configuration first returns 1, as a later test checks.
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentMainMenu), 2);
  EXPECT_EQ(delegate->calls, Calls{"AdViewOpen yes"});
  EXPECT_TRUE(isOnScreen(access().houseView()));
}

TEST_F(AdsConfigurationTest, AnAddressWithAQueryGetsTheParametersAfterAnAmpersand) {
  // The address already holds "?site=7", so the parameters have to be joined with "&". A second
  // "?" would run the first of them into the value of "site".
  serveAddress(Dictionary{{"url", server.url(std::string(adstest::kConfigurationPath) + "?site=7")}});
  start(adstest::acceptedConfiguration());
  const auto received = server.receivedFor(adstest::kConfigurationPath);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].query.starts_with("site=7&")) << received[0].query;
  EXPECT_EQ(received[0].parameters.at("app_id"), "1003");
}

// The body is raw text rather than a property list value, so that a case can also send something
// that does not parse.
struct AddressReplyCase {
  const char* name;
  std::string body;
};

class AdsAddressRejectionTest : public AdsConfigurationTest,
                                public testing::WithParamInterface<AddressReplyCase> {};

TEST_P(AdsAddressRejectionTest, AnUnusableFirstStageReplyIsRejectedWithoutAWord) {
  server.serve(adstest::kAddressPath, GetParam().body);
  // This configuration would be accepted if it were ever requested, so a state of 0 can only come
  // from the address reply.
  serveConfiguration(adstest::acceptedConfiguration());
  start();
  EXPECT_EQ(access().state(), 0);
  // Unlike a configuration with no usable network, a bad address does not even bring an
  // AllNetworksFailed report.
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_EQ(requestsFor(adstest::kConfigurationPath), 0u);
}

std::string xml(const plist::Value& value) { return plist::toXml(value); }

INSTANTIATE_TEST_SUITE_P(
    Replies, AdsAddressRejectionTest,
    testing::Values(AddressReplyCase{"notAPropertyList", "<html>busy</html>"}, AddressReplyCase{"empty", ""},
                    AddressReplyCase{"noUrl", xml(Dictionary{{"address", "http://127.0.0.1/config"}})},
                    AddressReplyCase{"capitalScheme", xml(Dictionary{{"url", "HTTP://127.0.0.1/config"}})},
                    AddressReplyCase{"otherScheme", xml(Dictionary{{"url", "https://127.0.0.1/config"}})},
                    AddressReplyCase{"urlNotText", xml(Dictionary{{"url", 7}})},
                    AddressReplyCase{"rootNotADictionary", xml(Array{"http://127.0.0.1/config"})},
                    // Names a "url" too, under a key that holds U+0000.
                    AddressReplyCase{"binaryWithAKeyHoldingNul",
                                     testsupport::fixtureFile("address-reply-nul-key.bplist")}),
    testsupport::CaseName());

// The outcome and the calls are separate fields because one does not follow from the other: a
// configuration can report AllNetworksFailed and still be accepted.
struct ConfigurationCase {
  const char* name;
  plist::Value configuration;
  bool accepted;
  Calls calls;
};

class AdsConfigurationOutcomeTest : public AdsConfigurationTest,
                                    public testing::WithParamInterface<ConfigurationCase> {};

TEST_P(AdsConfigurationOutcomeTest, IsAcceptedOrRejectedByItsFailureCount) {
  // The value goes through toXml(), so the "garbage" case reaches the engine as an encoded text
  // root, not as raw bytes. What it tests is a root that is no dictionary.
  serveConfiguration(GetParam().configuration);
  start();
  EXPECT_EQ(access().state(), GetParam().accepted ? 2 : 0);
  EXPECT_EQ(delegate->calls, GetParam().calls);
}

// Takes the dictionary by value, so shared ones such as kEndOnly stay unchanged and calls can be
// nested. An existing key is overwritten, a new one added.
Dictionary with(Dictionary configuration, const std::string& key, plist::Value value) {
  configuration[key] = std::move(value);
  return configuration;
}

// The end marker and nothing else, so whatever a case adds decides its outcome. The marker is text
// here and a number or a boolean elsewhere; all three forms are taken.
const Dictionary kEndOnly{{"end_data", "yes"}};

// There are three outcomes. A missing "end_data" or a negative "status" is rejected silently. A
// configuration that yields nothing usable is rejected after AllNetworksFailed. One with just a
// mediation key or an analytics entry gets that same report first and is then accepted, so the
// order of the calls matters.
INSTANTIATE_TEST_SUITE_P(
    Configurations, AdsConfigurationOutcomeTest,
    testing::Values(
        ConfigurationCase{"notAPropertyList", "garbage", false, {}},
        ConfigurationCase{"noEndData", Dictionary{{"fullscreen", Array{entry("GreyStripe", "k")}}}, false, {}},
        ConfigurationCase{"statusNo", with(adstest::acceptedConfiguration(), "status", false), false, {}},
        ConfigurationCase{"statusTextNo", with(adstest::acceptedConfiguration(), "status", "no"), false, {}},
        ConfigurationCase{"statusYes", with(adstest::acceptedConfiguration(), "status", "YES"), true,
                          {"AdSystemInitialized"}},
        ConfigurationCase{"nothingKept", with(kEndOnly, "fullscreen", Array{entry("Unknown", "k")}), false,
                          {"AllNetworksFailed 0"}},
        ConfigurationCase{"emptyMediationKeyOnly", with(kEndOnly, "adwhirl_key", ""), true,
                          {"AllNetworksFailed 0", "AdSystemInitialized"}},
        ConfigurationCase{"analyticsOnly", with(kEndOnly, "analytic", Array{entry("FlurryAnalytic", "f")}), true,
                          {"AllNetworksFailed 0", "AdSystemInitialized"}},
        ConfigurationCase{"listsOfAnotherType", with(with(kEndOnly, "fullscreen", "GreyStripe"), "analytic", 3),
                          false, {"AllNetworksFailed 0"}},
        ConfigurationCase{"entriesNotDictionaries", with(kEndOnly, "fullscreen", Array{"GreyStripe", 1}), false,
                          {"AllNetworksFailed 0"}}),
    testsupport::CaseName());

TEST_F(AdsConfigurationTest, AFullScreenNetworkAloneIsEnoughAndStartsNoBanner) {
  // This configuration holds neither "adwhirl_key" nor "other", so nothing about banners is there
  // to be read.
  start(adstest::acceptedConfiguration());
  EXPECT_TRUE(accepted());
  EXPECT_EQ(access().adwhirlKey(), "");
  EXPECT_TRUE(access().networks(kBanner).empty());
}

struct EntryCase {
  const char* name;
  plist::Value entry;
  bool kept;
};

class AdsFullScreenEntryTest : public AdsConfigurationTest, public testing::WithParamInterface<EntryCase> {};

// With the mediation key present the configuration is accepted either way, so the list
// alone tells whether the entry was kept.
TEST_P(AdsFullScreenEntryTest, KeepsOnlyKnownNetworksWithTheirKeys) {
  start(with(with(kEndOnly, "adwhirl_key", "roller"), "fullscreen", Array{GetParam().entry}));
  ASSERT_TRUE(accepted());
  EXPECT_EQ(access().networks(kFullScreen).size(), GetParam().kept ? 1u : 0u);
}

// Names are matched with case and against the list they stand in: "AdMob" is known, but only in
// "other". "KestrinFS" needs a second key because key0 is its store address and key1 its image
// address.
INSTANTIATE_TEST_SUITE_P(
    Entries, AdsFullScreenEntryTest,
    testing::Values(EntryCase{"greyStripe", entry("GreyStripe", "g"), true},
                    EntryCase{"emptyKey0", entry("GreyStripe", ""), false},
                    EntryCase{"noKey0", Dictionary{{"network", "GreyStripe"}}, false},
                    EntryCase{"otherCase", entry("greystripe", "g"), false},
                    EntryCase{"bannerNetwork", entry("AdMob", "a"), false},
                    EntryCase{"houseWithoutKey1", entry("KestrinFS", "http://store"), false},
                    EntryCase{"houseWithEmptyKey1", entry("KestrinFS", "http://store", {{"key1", ""}}), false}),
    testsupport::CaseName());

TEST_F(AdsConfigurationTest, TwoEntriesOfOneNetworkAreBothKeptAndTheLaterKeysWin) {
  Dictionary configuration = with(kEndOnly, "adwhirl_key", "roller");
  // Entries are read in order. The first sets the key to "first" and turns test mode on; the
  // second replaces the key but says nothing of "test_mode", which therefore stays on. Entries are
  // not merged by name, hence "AdMob" twice in the list.
  configuration["other"] = Array{entry("AdMob", "first", {{"test_mode", 1}}), entry("AdMob", "second"),
                                 entry("MobClixBanner", "mobclix")};
  start(configuration);
  ASSERT_TRUE(accepted());
  EXPECT_EQ(access().networks(kBanner), (std::vector<std::string>{"AdMob", "AdMob", "MobClixBanner"}));
  EXPECT_EQ(access().admobKey(), "second");
  EXPECT_TRUE(access().admobTestMode()) << "a test mode once set stays for the configuration";
  EXPECT_EQ(access().adwhirlKey(), "roller");
}

TEST_F(AdsConfigurationTest, WithoutAMediationKeyTheBannerListIsNotRead) {
  // The AdMob entry is a valid one and would be kept if "adwhirl_key" were present; here its key
  // "a" must not reach the engine.
  start(with(adstest::acceptedConfiguration(), "other", Array{entry("AdMob", "a")}));
  ASSERT_TRUE(accepted());
  EXPECT_TRUE(access().networks(kBanner).empty());
  EXPECT_EQ(access().admobKey(), "");
}

struct FlagCase {
  const char* name;
  plist::Value value;
  int flag;
};

class AdsEventFlagTest : public AdsConfigurationTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(AdsEventFlagTest, AFlagIsSetOnlyByAnIntegerReadingOfOne) {
  Dictionary configuration = adstest::acceptedConfiguration();
  // One value goes under a key of each kind, which shows that both kinds read their flags by the
  // same rule, in slots 1 and 3.
  configuration["fullscreen_show_in_mainmenu"] = GetParam().value;
  configuration["other_show_always"] = GetParam().value;
  start(configuration);
  EXPECT_EQ(access().events(kFullScreen), (std::array<int, 4>{0, GetParam().flag, 0, 0}));
  EXPECT_EQ(access().events(kBanner), (std::array<int, 4>{0, 0, 0, GetParam().flag}));
}

// Text is read as a leading integer: " +1 and more" skips the space, takes the sign and stops
// after the digit, giving 1. The number 2 is not 1 and "yes" has no digits, so both leave the flag
// at 0, although "yes" is good enough for "end_data".
INSTANTIATE_TEST_SUITE_P(Values, AdsEventFlagTest,
                         testing::Values(FlagCase{"one", 1, 1}, FlagCase{"text", " +1 and more", 1},
                                         FlagCase{"true", true, 1}, FlagCase{"two", 2, 0},
                                         FlagCase{"word", "yes", 0}, FlagCase{"false", false, 0}),
                         testsupport::CaseName());

TEST_F(AdsConfigurationTest, ARejectedStatusKeepsItsEventFlagsAndAnyOtherRejectionClearsThem) {
  // The status is what refuses this configuration, and the start-up flag it carries has been
  // stored all the same.
  start(with(with(adstest::acceptedConfiguration(), "status", 0), "fullscreen_show_in_startup", 1));
  EXPECT_EQ(access().events(kFullScreen), (std::array<int, 4>{1, 0, 0, 0}));
  // Has to be served before the show below, which starts the fetch that will read it. Without
  // "end_data" it is bound to be rejected.
  serveConfiguration(Dictionary{{"fullscreen_show_in_startup", 1}});
  EXPECT_EQ(adv->showFullScreenAd(Advertisements::kMomentStartUp), 1) << "the kept flag lets a show fetch again";
  ASSERT_TRUE(settle());
  EXPECT_EQ(access().state(), 0);
  // Four zeros: the flag kept from the first reply is gone, and the one in the second reply was
  // not taken.
  EXPECT_EQ(access().events(kFullScreen), (std::array<int, 4>{})) << "read only once end_data is found";
}

TEST_F(AdsConfigurationTest, AFetchAfterARejectionIsAcceptedWithOnlyItsOwnEntries) {
  start(with(kEndOnly, "fullscreen", Array{entry("Unknown", "u")}));
  ASSERT_EQ(access().state(), 0);
  // The same engine is set up a second time, so anything left over from the rejected fetch would
  // show in the checks below.
  start(with(adstest::acceptedConfiguration(), "adwhirl_key", "roller"));
  EXPECT_TRUE(accepted());
  EXPECT_EQ(access().networks(kFullScreen), (std::vector<std::string>{"GreyStripe"}));
  // The calls are not cleared between the two fetches, so the list holds one report from each, in
  // order.
  EXPECT_EQ(delegate->calls, (Calls{"AllNetworksFailed 0", "AdSystemInitialized"}));
}

// A user name and password in the house advertisement's image address are as secret.
TEST_F(AdsConfigurationTest, TheLogShowsEachFetchAndTheConfigurationWithItsKeysHidden) {
  Dictionary configuration = with(adstest::acceptedConfiguration(), "adwhirl_key", "secret-roller");
  configuration["analytic"] = Array{entry("FlurryAnalytic", "secret-flurry")};
  const std::string houseImage = server.url("/house.png");
  ASSERT_TRUE(houseImage.starts_with("http://"));
  configuration["fullscreen"] =
      Array{entry("GreyStripe", "grey-key"),
            entry("KestrinFS", "https://store.example/app", {{"key1", "http://zorblax:xyzzy3141@" + houseImage.substr(7)}})};
  start(configuration);
  ASSERT_TRUE(accepted());
  EXPECT_TRUE(log.contains("AppSToreMode"));
  const auto lines = log.lines();
  // The whole configuration is logged as a single line of XML, so the line holding the "end_data"
  // key is the one to examine.
  const auto configurationLine = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("<key>end_data</key>") != std::string::npos;
  });
  // Fatal because the checks below dereference the iterator.
  ASSERT_NE(configurationLine, lines.end());
  EXPECT_NE(configurationLine->find("FlurryAnalytic"), std::string::npos);
  EXPECT_NE(configurationLine->find("(hidden)"), std::string::npos);
  // The image address is not hidden as a whole: the user name and password are cut out and the
  // rest stays readable.
  EXPECT_NE(configurationLine->find("<string>" + houseImage + "</string>"), std::string::npos);
  // Goes through the complete log, since a key could also slip out in a line about a fetch. Two of
  // the keys contain "secret", so one search covers both.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("xyzzy3141"), std::string::npos) << line;
    EXPECT_EQ(line.find("zorblax"), std::string::npos) << line;
    EXPECT_EQ(line.find("grey-key"), std::string::npos) << line;
  }
}

TEST_F(AdsConfigurationTest, AReplyThatIsNoPropertyListIsLoggedAsItCame) {
  // Served directly, because serveConfiguration() would wrap the text in a valid property list.
  server.serve(adstest::kConfigurationPath, "<html>down for maintenance</html>");
  start();
  EXPECT_TRUE(log.contains("<html>down for maintenance</html>"));
  EXPECT_EQ(access().state(), 0);
}

}  // namespace
