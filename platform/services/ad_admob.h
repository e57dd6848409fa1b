#pragma once

#include <memory>
#include <string>

#include "platform/services/ad_client.h"

namespace services {

class AdMobBannerView;

// What the AdMob banner view asks and tells its delegate, on the main thread; all optional.
class AdMobDelegate {
 public:
  virtual ~AdMobDelegate() = default;
  // Asked for every request.
  virtual std::string publisherId() { return {}; }
  virtual bool useTestAd() { return false; }
  virtual bool mayAskForLocation() { return false; }

  virtual void didReceiveAd(AdMobBannerView& view) { (void)view; }
  virtual void didFailToReceiveAd(AdMobBannerView& view) { (void)view; }
  // A touched banner opens the network's own full-screen content, and closes it.
  virtual void willPresentFullScreenModal() {}
  virtual void didDismissFullScreenModal() {}
};

// What a request carries: the delegate's answers.
struct AdMobAdRequest {
  std::string publisherId;
  bool testAd = false;
  bool mayAskForLocation = false;
};

// The AdMob network behind every AdMob banner view: it answers each request through the
// view's report operations, at once or on a later turn. This build reaches no AdMob
// service: the one in place by default answers every request, on a later turn, that no
// advertisement came. Tests install their own. Main thread only.
class AdMobService : public InstalledService<AdMobService> {
 public:
  virtual ~AdMobService() = default;
  virtual void fetch(AdMobBannerView& view, const AdMobAdRequest& request);
};

// The AdMob client's banner view. It requests its first advertisement as soon as it is
// made, and a fresh one when asked. Made with make(); main thread only.
class AdMobBannerView : public AdClientView<AdMobDelegate> {
  struct Token {
    explicit Token() = default;
  };

 public:
  // Holds the delegate weakly.
  static std::shared_ptr<AdMobBannerView> make(std::weak_ptr<AdMobDelegate> delegate);
  AdMobBannerView(Token, std::weak_ptr<AdMobDelegate> delegate);

  void fetchFreshAd();

  // The network's answers, each told to the delegate at once.
  void reportAdReceived();
  void reportAdFailed();
  void reportFullScreenOpened();
  void reportFullScreenClosed();
};

}  // namespace services
