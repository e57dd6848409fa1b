/*
 * Loads the ad configuration in two requests and turns it into running networks. fetchConfigData
 * asks the ad server for an address; the reply reaches requestDidLoad, which sends the second
 * request to that address, and the second body is parsed, checked and handed to startNetworks.
 * isNetworksInitialized_ becomes 1 at the fetch, 2 in acceptConfiguration and 0 in
 * rejectConfiguration, and showAd looks at it before it acts. The add methods fill the network
 * lists that the network choice later draws from, so those lists are emptied before a new
 * configuration is read.
 */
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "KestrinAdLibrary/AdUtilities.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/log.h"
#include "platform/net/reachability.h"
#include "platform/net/url.h"
#include "platform/plist/property_list.h"
#include "platform/store/device_identity.h"
#include "platform/store/environment.h"

namespace {

constexpr std::string_view kConfigurationAddressPath = "/stackwell/adserver.php";
constexpr std::string_view kAdLibraryVersion = "7";

// In the order of the event flags: full screen by moment, then the banner by moment.
constexpr std::array<std::string_view, 4> kFullScreenEventKeys = {
    "fullscreen_show_in_startup", "fullscreen_show_in_mainmenu", "fullscreen_show_in_between_level",
    "fullscreen_show_always"};
constexpr std::array<std::string_view, 4> kBannerEventKeys = {"other_show_in_startup", "other_show_in_mainmenu",
                                                              "other_show_in_between_level", "other_show_always"};

// What the log shows in place of a key.
constexpr std::string_view kHidden = "(hidden)";
constexpr std::array<std::string_view, 3> kNetworkLists = {"fullscreen", "other", "analytic"};

// At namespace scope because entriesOf returns a reference to it, which a local array would not
// outlive.
const plist::Array kNoEntries;

// A list that is missing or is not an array reads as an empty one. The result otherwise refers
// into the configuration, which must stay unchanged while the list is walked.
const plist::Array& entriesOf(const plist::Value& configuration, std::string_view list) {
  const plist::Array* entries = plist::findArray(configuration, list);
  return entries != nullptr ? *entries : kNoEntries;
}

// A key counts when it is present and not empty.
const std::string* keyOf(const plist::Value& entry, std::string_view name) {
  const std::string* key = plist::findString(entry, name);
  return key != nullptr && !key->empty() ? key : nullptr;
}

// An entry without a network name gives an empty view, which matches none of the names the add
// methods compare with. The view points into the entry's own string.
std::string_view networkOf(const plist::Value& entry) {
  const std::string* network = plist::findString(entry, "network");
  return network != nullptr ? std::string_view(*network) : std::string_view();
}

// Runs add(entry, network, key0) for each entry of the list that has a "key0", in list
// order; an entry without one names no account and is passed over.
template <typename Add>
void forEachKeyedEntry(const plist::Array& entries, Add add) {
  for (const plist::Value& entry : entries) {
    if (const std::string* key0 = keyOf(entry, "key0")) add(entry, networkOf(entry), *key0);
  }
}

// Only the number 1 switches a setting on: 2 leaves it off just as 0 does.
bool readsAsOne(const plist::Value& dictionary, std::string_view key) {
  return plist::readInteger(dictionary, key) == 1;
}

// A copy of the dictionary, which holds the key, with another value under it.
plist::Value withReplaced(const plist::Value& dictionary, std::string_view key, plist::Value value) {
  plist::Dictionary replaced = *dictionary.as<plist::Dictionary>();
  replaced.find(key)->second = std::move(value);
  return replaced;
}

// Also accepts list entries that are not dictionaries, and returns them unchanged.
plist::Value withHidden(const plist::Value& dictionary, std::string_view key) {
  const auto* values = dictionary.as<plist::Dictionary>();
  if (values == nullptr || !values->contains(key)) return dictionary;
  return withReplaced(dictionary, key, std::string(kHidden));
}

plist::Value withoutCredentialsIn(const plist::Value& dictionary, std::string_view key) {
  const std::string* address = plist::findString(dictionary, key);
  if (address == nullptr) return dictionary;
  return withReplaced(dictionary, key, net::withoutCredentials(*address));
}

// The network keys and the mediation key name the maker's accounts: the log does not show
// them, nor a user name and password in the house advertisement's image address.
std::string loggableText(const plist::Value& configuration) {
  // Works on copies throughout, since startNetworks still needs the real keys after the log line
  // is written. The configuration must be a dictionary; configurationLoaded checks that first.
  plist::Value hidden = withHidden(configuration, "adwhirl_key");
  plist::Dictionary root = *hidden.as<plist::Dictionary>();
  for (std::string_view list : kNetworkLists) {
    auto found = root.find(list);
    if (found == root.end() || found->second.as<plist::Array>() == nullptr) continue;
    plist::Array entries;
    for (const plist::Value& entry : *found->second.as<plist::Array>()) {
      entries.push_back(withoutCredentialsIn(withHidden(entry, "key0"), "key1"));
    }
    found->second = std::move(entries);
  }
  return plist::toXml(root);
}

}  // namespace

void Advertisements::fetchConfigData() {
  if (net::Reachability::shared().status() == net::NetworkStatus::notReachable) {
    connectionFailed();
    return;
  }
  // Set before the request goes out, because a show that finds 0 here starts a fetch of its own.
  isNetworksInitialized_ = 1;
  base::log("AppSToreMode");
  urlreq_->getRequest("preurl", store::settings().adServer() + std::string(kConfigurationAddressPath), {});
}

void Advertisements::requestDidFailWithError(Request&, const net::Error&) { connectionFailed(); }

void Advertisements::requestDidLoad(Request& request, const base::Bytes& body) {
  resetState();
  // Both stages answer here, and only the identity of the request tells them apart.
  if (&request == urlreq_.get()) {
    configurationAddressLoaded(body);
  } else {
    configurationLoaded(body);
  }
}

void Advertisements::configurationAddressLoaded(const base::Bytes& body) {
  // A reply that does not parse and one without a "url" string both leave url null and end the
  // attempt as a refused configuration.
  const std::optional<plist::Value> reply = plist::parse(body);
  const std::string* url = reply ? plist::findString(*reply, "url") : nullptr;
  if (url == nullptr || !url->starts_with("http://")) {
    rejectConfiguration();
    return;
  }
  req_->getRequest("preconfig", *url,
                   {{"app_id", appId_},
                    {"adlibrary_version", std::string(kAdLibraryVersion)},
                    {"app_version", appVersion_},
                    {"device_id", store::deviceIdentity(store::userDefaults())}});
}

void Advertisements::configurationLoaded(const base::Bytes& body) {
  // The add methods report success when their list is not empty, so entries left from an earlier
  // configuration would count as networks of this one.
  fullScreen_.networks.clear();
  banner_.networks.clear();
  analyticData_.clear();
  std::optional<plist::Value> configuration = plist::parse(body);
  const bool isDictionary = configuration && configuration->as<plist::Dictionary>() != nullptr;
  base::log(isDictionary ? loggableText(*configuration) : std::string(base::viewOf(body)));
  // Moved only after the log line above has read it.
  preConfigData_ = isDictionary ? std::move(*configuration) : plist::Value();
  // Only the presence of "end_data" matters; its value is not read.
  if (!isDictionary || plist::find(preConfigData_, "end_data") == nullptr) {
    rejectConfiguration();
    return;
  }
  readEventFlags();
  if (plist::readYesNo(preConfigData_, "status") == false) {
    rejectConfiguration();
    return;
  }
  // No full-screen network, no mediation key and no analytics: nothing was started.
  if (startNetworks() > 2) {
    rejectConfiguration();
    return;
  }
  acceptConfiguration();
}

// Example: a configuration with just a mediation key gives 1 for full screen and 1 for analytics,
// so 2, and is accepted; without that key the count is 3 and it is refused. An empty "other" list
// adds nothing to the count.
int Advertisements::startNetworks() {
  int failures = 0;
  if (!addFullScreenNetworks(entriesOf(preConfigData_, "fullscreen"))) {
    // The delegate hears of this failure even when the configuration is accepted afterwards.
    fullScreenAllNetworksFailed();
    ++failures;
  }
  if (const std::string* key = plist::findString(preConfigData_, "adwhirl_key")) {
    // Stored before the mediation view is made, because the view's delegate method
    // adWhirlApplicationKey answers with this field.
    adwhirlKey_ = *key;
    initAdWhirl();
    // Own banner networks are added only beside a mediation key: they are called on when the
    // mediation view asks the engine to fill a slot.
    addBannerNetworks(entriesOf(preConfigData_, "other"));
  } else {
    ++failures;
    // Does nothing unless a mediation view exists.
    otherAllNetworksFailed();
  }
  if (!addAnalyticNetworks(entriesOf(preConfigData_, "analytic"))) {
    ++failures;
    analyticAllNetworksFailed();
  }
  return failures;
}

void Advertisements::readEventFlags() {
  for (std::size_t moment = 0; moment < kFullScreenEventKeys.size(); ++moment) {
    // The key's position is the moment: "other_show_in_mainmenu" set to 1 sets banner_.events[1],
    // which is kMomentMainMenu.
    fullScreen_.events[moment] = readsAsOne(preConfigData_, kFullScreenEventKeys[moment]) ? 1 : 0;
    banner_.events[moment] = readsAsOne(preConfigData_, kBannerEventKeys[moment]) ? 1 : 0;
  }
}

bool Advertisements::addFullScreenNetworks(const plist::Array& entries) {
  forEachKeyedEntry(entries, [this](const plist::Value& entry, std::string_view network, const std::string& key0) {
    if (network == "GreyStripe") {
      fullScreen_.networks.push_back(entry);
      initGreyStripe(key0);
    } else if (network == "MobClix") {
      fullScreen_.networks.push_back(entry);
      initMobclix(key0);
    } else if (const std::string* key1 = keyOf(entry, "key1"); network == "KestrinFS" && key1 != nullptr) {
      fullScreen_.networks.push_back(entry);
      // Both addresses are stored before initKestrinFS, which asks the image cache for the image
      // at once and may get its answer before it returns.
      FScustomAdAppStoreUrl_ = key0;
      FScustomAdImageURL_ = *key1;
      initKestrinFS();
    }
  });
  return !fullScreen_.networks.empty();
}

void Advertisements::addBannerNetworks(const plist::Array& entries) {
  forEachKeyedEntry(entries, [this](const plist::Value& entry, std::string_view network, const std::string& key0) {
    if (network == "AdMob") {
      banner_.networks.push_back(entry);
      // Test mode and key are set before initAdMob, whose new view starts loading immediately.
      if (readsAsOne(entry, "test_mode")) admobTestMode_ = true;
      admobKey_ = key0;
      // initAdMob keeps an existing view, so the old one is dropped to let this entry's key take
      // effect.
      adMobBannerView_.reset();
      initAdMob();
    } else if (network == "MobClixBanner") {
      banner_.networks.push_back(entry);
      mobClixViewBanner_.reset();
      mobClixBanner_init(key0);
    }
  });
}

bool Advertisements::addAnalyticNetworks(const plist::Array& entries) {
  forEachKeyedEntry(entries, [this](const plist::Value& entry, std::string_view network, const std::string& key0) {
    if (network == "FlurryAnalytic") {
      analyticData_.push_back(entry);
      initFlurryAnalytic(key0);
    } else if (network == "AdMobAnalytic") {
      analyticData_.push_back(entry);
      if (readsAsOne(entry, "appstore_mode")) admobAnalyticAppStore_ = true;
      initAdmobAnalytic(key0);
    }
  });
  return !analyticData_.empty();
}

void Advertisements::acceptConfiguration() {
  // Set before the delegate is told: a show called from within AdSystemInitialized would otherwise
  // be refused as not ready.
  isNetworksInitialized_ = 2;
  // The accepted configuration stays for the run: no image it does not name is asked for.
  AdUtilities::removeImagesOtherThan(houseAdImageUrls());
  if (auto delegate = delegate_.lock()) delegate->AdSystemInitialized();
  FullScreenAdLoaded(true);
  OtherAdLoaded(true);
}

void Advertisements::rejectConfiguration() {
  // Back to 0, so that the next banner show with its moment enabled and the network up fetches
  // again.
  isNetworksInitialized_ = 0;
  AllNetworksFailed();
}
