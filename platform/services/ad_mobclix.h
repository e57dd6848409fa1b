#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/geometry.h"
#include "platform/services/ad_client.h"

namespace services {

class MobclixAdView;

// What a Mobclix view asks and tells its delegate, on the main thread; all optional.
class MobclixAdViewDelegate {
 public:
  virtual ~MobclixAdViewDelegate() = default;
  virtual void adViewDidFinishLoad(MobclixAdView& view) { (void)view; }
  virtual void adViewDidFailLoad(MobclixAdView& view) { (void)view; }
  // A touch opens the advertisement's own content only when this answers true.
  virtual bool adViewShouldTouchThrough(MobclixAdView& view) {
    (void)view;
    return true;
  }
  // That content has closed.
  virtual void adViewDidFinishTouchThrough(MobclixAdView& view) { (void)view; }
};

// What the Mobclix client reads when it starts.
struct MobclixSettings {
  std::string applicationId;
  bool usesLocation = false;
  bool notifiesUser = false;
  int logLevel = 0;
};

// The Mobclix network behind the client: told of the client's start, it answers each
// request of a view through the view's report operations, at once or on a later turn. This
// build reaches no Mobclix service: the one in place by default answers every request, on a
// later turn, that no advertisement came. Tests install their own. Main thread only.
class MobclixService : public InstalledService<MobclixService> {
 public:
  virtual ~MobclixService() = default;
  virtual void started(const MobclixSettings& settings) { (void)settings; }
  virtual void fetch(MobclixAdView& view);
};

// The Mobclix client, started once for the process before its views serve.
class Mobclix {
 public:
  Mobclix() = delete;
  // The settings' application id is the client's key; it is not logged.
  static void start(const MobclixSettings& settings);
};

// A view of the Mobclix client: a 320 by 50 banner, or a 300 by 250 rectangle. It requests
// an advertisement only when asked. Made with makeBanner() or makeRectangle(); main
// thread only.
class MobclixAdView : public AdClientView<MobclixAdViewDelegate> {
  struct Token {
    explicit Token() = default;
  };

 public:
  enum class Format { banner, rectangle };

  // Without a frame: whoever shows it gives it one.
  static std::shared_ptr<MobclixAdView> makeBanner();
  static std::shared_ptr<MobclixAdView> makeRectangle(base::Rect frame);
  MobclixAdView(Token, Format format, base::Rect frame);

  Format format() const { return format_; }

  // Held weakly.
  using AdClientView::setDelegate;
  void fetchAd();

  // The network's answers, each told to the delegate at once.
  void reportAdLoaded();
  void reportAdFailed();
  // A touch on the advertisement; returns whether its content opened.
  bool reportTouchThrough();
  void reportTouchThroughFinished();

 private:
  Format format_;
};

}  // namespace services
