#include <string>

#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/log.h"

bool Advertisements::isMomentEnabled(int adKind, int moment) const {
  const AdKindState& state = kind(adKind);
  if (state.showsAlways()) return true;
  if (moment < 0 || moment >= static_cast<int>(state.events.size())) {
    base::log(std::string("Unknown ") + (adKind == kFullScreen ? "full-screen" : "banner") +
              " ad moment: " + std::to_string(moment));
    return false;
  }
  return state.events[static_cast<std::size_t>(moment)] != 0;
}

void Advertisements::adOfKindLoaded(int adKind, bool initial) {
  AdKindState& state = kind(adKind);
  if (state.isFirstAd) {
    // The call at acceptance reports only an advertisement that came while the
    // configuration was being read.
    if (initial) return;
    state.isFirstAd = false;
  }
  if (isNetworksInitialized_ != 2 || state.isFirstAdDelegateCalled) return;
  const std::shared_ptr<AdvertisementsDelegate> delegate = delegate_.lock();
  if (!delegate) return;
  // Set before the report: the delegate shows the advertisement from inside it.
  state.isFirstAdDelegateCalled = true;
  delegate->firstAdLoaded(adKind == kFullScreen);
}
