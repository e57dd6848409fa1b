#pragma once

#include <memory>
#include <string>

#include "platform/runloop/clock.h"
#include "platform/runloop/timer.h"
#include "platform/services/ad_client.h"
#include "platform/ui/view.h"

namespace services {

class AdMediationView;

// What the mediation banner view tells its delegate, on the main thread; all optional.
class AdMediationDelegate {
 public:
  virtual ~AdMediationDelegate() = default;
  // The application's key on the mediation service, asked once when the view is made.
  virtual std::string adWhirlApplicationKey() { return {}; }
  virtual void rollerDidReceiveAd(AdMediationView& view) { (void)view; }
  // usingBackup: the view goes on to a backup network by itself.
  virtual void rollerDidFailToReceiveAd(AdMediationView& view, bool usingBackup) {
    (void)view;
    (void)usingBackup;
  }
  // The service picked the slot it leaves to the application: the application may show a
  // banner of its own through showOwnBanner, or hand the slot back with rollOverToBackup.
  virtual void rollerReceivedRequestForDeveloperToFulfill(AdMediationView& view) { (void)view; }
  // The full-screen web canvas of a touched banner opens and closes.
  virtual void willDisplayWebViewCanvas() {}
  virtual void didDismissWebViewCanvas() {}
};

// Why the view asks the mediation service for an advertisement.
enum class MediationFetch { start, asked, refreshTimer, rollOver };

// The mediation service behind every mediation view: it answers each fetch through the
// view's report operations, at once or on a later turn. This build reaches no mediation
// service: the one in place by default answers every fetch, on a later turn, that no
// advertisement came and no backup is left. Tests install their own. Main thread only.
class AdMediationService : public InstalledService<AdMediationService> {
 public:
  virtual ~AdMediationService() = default;
  virtual void fetch(AdMediationView& view, MediationFetch why);
};

// The 320 by 50 banner view of the ad-mediation service, which rotates the service's ad
// networks and shows the banner of whichever answered. It starts working as soon as it is
// made. While it obeys its refresh timer it fetches a new advertisement every
// kRefreshInterval on its own. Made with make(); main thread only.
class AdMediationView : public AdClientView<AdMediationDelegate> {
  struct Token {
    explicit Token() = default;
  };

 public:
  static constexpr runloop::Seconds kRefreshInterval = 30;

  // Holds the delegate weakly; asks it for the key, then fetches the first advertisement.
  static std::shared_ptr<AdMediationView> make(std::weak_ptr<AdMediationDelegate> delegate);
  AdMediationView(Token, std::weak_ptr<AdMediationDelegate> delegate);
  ~AdMediationView() override;

  const std::string& applicationKey() const { return applicationKey_; }
  // A new view obeys its refresh timer.
  void setRefreshTimerIgnored(bool ignored);
  bool isRefreshTimerIgnored() const { return refreshTimer_ == nullptr; }
  void fetchNextAd();
  // After the application's own slot failed: the service's next backup network.
  void rollOverToBackup();
  // Shows a view of the application's own as the banner, in place of what it shows.
  void showOwnBanner(std::shared_ptr<ui::View> banner);
  // What it shows now, or null.
  ui::View* banner() const { return banner_.lock().get(); }
  // The network that answered last; empty before any answered.
  const std::string& lastNetworkName() const { return lastNetworkName_; }

  // The service's answers, each told to the delegate at once.
  // banner: the network's advertisement, shown in place of what the view shows.
  void reportAdReceived(std::string network, std::shared_ptr<ui::View> banner);
  void reportAdFailed(std::string network, bool usingBackup);
  void reportDeveloperSlot();
  void reportCanvasOpened();
  void reportCanvasClosed();

 private:
  void fetch(MediationFetch why);

  std::string applicationKey_;
  std::string lastNetworkName_;
  std::weak_ptr<ui::View> banner_;
  std::shared_ptr<runloop::Timer> refreshTimer_;
};

}  // namespace services
