#include <cstdint>
#include <string>
#include <vector>

#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/random.h"
#include "platform/plist/property_list.h"

namespace {

bool isAdKind(int adKind) { return adKind == Advertisements::kFullScreen || adKind == Advertisements::kBanner; }

std::string networkName(const plist::Value& entry) {
  const std::string* name = plist::findString(entry, "network");
  return name == nullptr ? std::string() : *name;
}

// The entry whose window (S, S + p] holds the draw, S being the sum of the positive
// percents before it; -1 when none does. The sum is kept in 64 bits so that percents near
// the 32-bit limit cannot overflow it.
int pickByPercent(const std::vector<plist::Value>& networks, std::int64_t draw) {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < networks.size(); ++i) {
    const std::int64_t percent = plist::readInteger(networks[i], "percent").value_or(0);
    if (percent <= 0) continue;
    if (sum < draw && draw <= sum + percent) return static_cast<int>(i);
    sum += percent;
  }
  return -1;
}

}  // namespace

void Advertisements::CallNextAdNetworkByPercentage(const std::vector<plist::Value>& networks, int adKind) {
  if (!isAdKind(adKind)) return;
  // 0 to 99: draw 0 falls in no entry's window.
  const std::uint32_t draw = base::chance_random::next() % 100u;
  const int picked = pickByPercent(networks, draw);
  if (picked < 0) {
    allNetworksFailedOfKind(adKind);
    return;
  }
  CallNextAdNetwork(networks, adKind, picked);
}

void Advertisements::CallNextAdNetworkByPriority(const std::vector<plist::Value>& networks, int adKind) {
  if (!isAdKind(adKind)) return;
  if (networks.empty()) {
    allNetworksFailedOfKind(adKind);
    return;
  }
  AdKindState& state = kind(adKind);
  // Compared as unsigned, so that a negative index counts as past the end.
  const auto isInList = [&networks](int index) { return static_cast<std::uint32_t>(index) < networks.size(); };
  int index = state.currentPriorityIndex;
  if (isInList(index) && networkName(networks[static_cast<std::size_t>(index)]) == state.lastTriedNetwork) {
    index = ++state.currentPriorityIndex;
  }
  if (!isInList(index)) {
    state.currentPriorityIndex = 0;
    allNetworksFailedOfKind(adKind);
    return;
  }
  // Advanced before the start: a network that fails at once runs a nested walk, which must
  // see the next index.
  state.currentPriorityIndex = index + 1;
  CallNextAdNetwork(networks, adKind, index);
}

void Advertisements::CallNextAdNetwork(const std::vector<plist::Value>& networks, int adKind, int whichOne) {
  if (whichOne < 0 || static_cast<std::size_t>(whichOne) >= networks.size() || !isAdKind(adKind)) return;
  const std::string name = networkName(networks[static_cast<std::size_t>(whichOne)]);
  kind(adKind).lastTriedNetwork = name;
  if (adKind == kBanner) {
    CallOtherAdNetwork(false);
  } else {
    startFullScreenNetwork(name);
  }
}

void Advertisements::startFullScreenNetwork(const std::string& network) {
  if (network == "GreyStripe") {
    // No client of this network exists: it fails at once, so that the walk moves on.
    fullScreenAdFailed();
  } else if (network == "MobClix") {
    if (!adMobClixView_) return;
    if (mobClixLoaded_) {
      fullScreenAdSucceed(adMobClixView_);
      return;
    }
    fullScreenAdFailed();
    // So that a later choice of this network finds an advertisement loaded.
    mobClixLoadRectangleAd();
  } else if (network == "KestrinFS") {
    if (kestrinFSAdView_) KestrinFS_getAd();
  }
}

void Advertisements::allNetworksFailedOfKind(int adKind) {
  if (adKind == kFullScreen) {
    fullScreenAllNetworksFailed();
  } else {
    otherAllNetworksFailed();
  }
}
