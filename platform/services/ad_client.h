#pragma once

#include <memory>
#include <utility>

#include "platform/base/geometry.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/view.h"

namespace services {

// Runs report(view) on a later turn of the main run loop, as an ad client answers once its
// network has replied; nothing runs when the view is gone by then.
template <typename ClientView, typename Report>
void reportLater(ClientView& view, Report report) {
  std::weak_ptr<ClientView> weak = std::static_pointer_cast<ClientView>(view.shared_from_this());
  runloop::RunLoop::main().post([weak = std::move(weak), report = std::move(report)] {
    if (auto self = weak.lock()) report(*self);
  });
}

// A client's view and the one delegate it reports to, held weakly. Main thread only.
template <typename Delegate>
class AdClientView : public ui::View {
 protected:
  AdClientView(base::Rect frame, std::weak_ptr<Delegate> delegate) : ui::View(frame), delegate_(std::move(delegate)) {}

  void setDelegate(std::weak_ptr<Delegate> delegate) { delegate_ = std::move(delegate); }

  // Runs tell(delegate) when the delegate is still there. The view stays alive through the
  // call: the delegate may give it up from inside.
  template <typename Tell>
  void callDelegate(Tell tell) {
    const std::shared_ptr<ui::View> keepAlive = shared_from_this();
    if (const std::shared_ptr<Delegate> delegate = delegate_.lock()) tell(*delegate);
  }

  // Runs ask(), a request to the network behind the view. The network may answer before
  // this returns, and its answer may give the view up.
  template <typename Ask>
  void askNetwork(Ask ask) {
    const std::shared_ptr<ui::View> keepAlive = shared_from_this();
    ask();
  }

 private:
  std::weak_ptr<Delegate> delegate_;
};

// The ad network behind a client, one per process: Service itself by default (its own
// operations say what it answers), or one that install() put in its place. Main thread only.
template <typename Service>
class InstalledService {
 public:
  // Null puts the default back.
  static void install(std::shared_ptr<Service> service) { installed() = std::move(service); }
  static Service& current() {
    static Service fallback;
    return installed() ? *installed() : fallback;
  }

 private:
  static std::shared_ptr<Service>& installed() {
    static std::shared_ptr<Service> service;
    return service;
  }
};

}  // namespace services
