#pragma once

#include <memory>
#include <utility>

#include "platform/runloop/run_loop.h"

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
