/*
 * Fills in missing quiz icons from a first-in, first-out queue, with a repeating timer that starts
 * at most one background read per tick. The icon thread fetches and decodes, then hands the image
 * to the main thread, which stores it, shows it and takes the entry off the queue. An entry stays
 * at the front while its icon is being read.
 */
#include <string>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "platform/base/log.h"
#include "platform/graphics/image.h"
#include "platform/net/fetch.h"
#include "platform/runloop/run_loop.h"
#include "platform/store/environment.h"
#include "platform/ui/image_view.h"

void UIViewMenu::queueIconDownload(const std::shared_ptr<UIViewMenuCell>& cell) {
  // The entry's own flag spares a search of the queue; each push, pop and clear must keep it in
  // step.
  if (cell->isInIconQueue()) return;
  cell->setInIconQueue(true);
  arrayDownloadIcons_.push_back(cell);
}

void UIViewMenu::popIconQueue() {
  // The queue can be empty here: a tick may clear it while a read is still running, and
  // iconDidLoad pops afterwards.
  if (arrayDownloadIcons_.empty()) return;
  arrayDownloadIcons_.front()->setInIconQueue(false);
  arrayDownloadIcons_.pop_front();
}

void UIViewMenu::clearIconQueue() {
  for (const std::shared_ptr<UIViewMenuCell>& cell : arrayDownloadIcons_) cell->setInIconQueue(false);
  arrayDownloadIcons_.clear();
}

void UIViewMenu::downloadNextIcon() {
  // Lets the first tick start a read; the flag is false until now.
  flagDownloadIcon_->store(true);
  callDownloadIconTimer_ = runloop::RunLoop::main().scheduleTimer(kIconTimerSeconds, runloop::Repeat::repeating,
                                                                  [weak = weakSelf()](runloop::Timer& timer) {
                                                                    if (auto self = weak.lock())
                                                                      self->callDownloadIcon(timer);
                                                                  });
  base::log("Download Next Icon.");
}

void UIViewMenu::callDownloadIcon(runloop::Timer& timer) {
  // Going offline, an empty queue or a memory warning ends the timer, and the entries dropped keep
  // their placeholders.
  if (Utility::isOnline() && !arrayDownloadIcons_.empty() && !mindlarkAppDelegate().isDidReceiveMemoryWarning()) {
    // Cleared here and set again by the icon thread as its last act: one read at a time.
    bool idle = true;
    // If a read starts at 2 seconds and takes 5, the ticks at 4 and 6 return here and the one at 8
    // starts the next.
    if (!flagDownloadIcon_->compare_exchange_strong(idle, false)) return;
    loadIconInBackground(arrayDownloadIcons_.front());
    base::log("Call Download Icon.");
  } else {
    clearIconQueue();
    timer.invalidate();
    base::log("Call Download Icon Timer Invalidate.");
  }
}

void UIViewMenu::loadIconInBackground(std::shared_ptr<UIViewMenuCell> cell) {
  // The thread only reads and decodes; the entry, the queue and the store are the main
  // thread's, so it carries the entry only to hand it back there.
  net::Request request;
  request.url = cell->icon();
  request.timeoutSeconds = kIconReadTimeoutSeconds;
  request.maxReplyBytes = net::kMaxImageReplyBytes;
  runloop::RunLoop::main().startThread(
      [request = std::move(request), weakCell = std::weak_ptr(cell), weak = weakSelf(), flag = flagDownloadIcon_] {
        const net::FetchResult read = net::fetch(request);
        // A failed read becomes an empty image, so it takes the same path back and still leaves
        // the queue.
        const graphics::Image image = read.error ? graphics::Image() : graphics::Image::decode(read.body);
        // Capturing by reference works because this call waits until the block has run, so `image`
        // outlives its use.
        runloop::RunLoop::main().postAndWait([&] {
          if (auto self = weak.lock()) self->iconDidLoad(weakCell.lock(), image);
        });
        // Set after the pop, so the next tick finds a new front entry. The flag is shared, so it
        // outlives the screen if need be.
        flag->store(true);
        base::log("Download Icon In Background.");
      });
}

void UIViewMenu::iconDidLoad(const std::shared_ptr<UIViewMenuCell>& cell, const graphics::Image& image) {
  if (cell && !image.isEmpty()) {
    base::Bytes png = image.encodePng();
    store::UserDefaults& defaults = store::userDefaults();
    // The icon's address is the key under which createTableViewCells looks for a stored icon.
    defaults.setData(cell->icon(), png);
    defaults.synchronise();
    cell->setIconImageView(std::make_shared<ui::ImageView>(graphics::Image::decode(png)));
  }
  popIconQueue();
}
