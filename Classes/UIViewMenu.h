#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/UIViewQuizBase.h"
#include "platform/base/bytes.h"
#include "platform/net/connection.h"
#include "platform/runloop/timer.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/toolbar.h"
#include "platform/xml/XMLNode.h"

class UIViewMenuCell;
namespace graphics {
class Image;
}
namespace store {
class DefaultsChanges;
}
namespace ui {
class ActivityIndicator;
class SegmentedControl;
}  // namespace ui

constexpr std::string_view KEY_QUIZ_POPULARITY = "quiz_popularity_";
constexpr std::string_view KEY_IMAGE_DUMMY_ICON = "dummy_icon";

// The catalogue screen: decides between the stored catalogue and a fresh download, merges an
// accepted download into the stored catalogue, shows one entry per quiz in a table under a
// toolbar whose switch orders them by popularity or newest, and fetches missing icons one at
// a time. Built once by the shell (std::make_shared<UIViewMenu>(frame, appDelegate, link))
// and kept for the whole run. Main thread only.
class UIViewMenu : public UIViewQuizBase,
                   public ui::TableViewDataSource,
                   public ui::TableViewDelegate,
                   public net::ConnectionDelegate,
                   public ui::AlertViewDelegate {
 public:
  static constexpr std::int32_t kSortPopularity = 0;
  static constexpr std::int32_t kSortNewest = 1;
  static constexpr runloop::Seconds kFadeSeconds = 0.65;
  static constexpr runloop::Seconds kIconTimerSeconds = 2.0;
  // An icon read that takes longer counts as failed; the queue then moves on.
  static constexpr double kIconReadTimeoutSeconds = 30;

  // link: the content-server link followed by "/menu.php?version=". Shows the stored
  // catalogue at once, or sends the catalogue request.
  UIViewMenu(base::Rect frame, MindlarkAppDelegate& appDelegate, std::string link);
  ~UIViewMenu() override;

  // Null until the catalogue is first shown.
  ui::TableView* getTableView() const { return tableViewQuizzes_.get(); }

  // Parses the stored catalogue, builds or reorders the entries and fades the table and the
  // toolbar in; the icon queue starts when the fade ends.
  void loadMenu();
  // Creates the toolbar and the table on first use, builds the entries on first use, orders
  // them by menuSort and reloads the table.
  void reloadTableViewCells();
  void segmentControlTapped(ui::SegmentedControl& control);

  // Both read the skin of rootNodeMenu; the caller owns the result and adds it to the screen.
  std::shared_ptr<ui::TableView> createTableView();
  // Also keeps the order switch in segmentalControlCatagories, with the screen as its target.
  std::shared_ptr<ui::Toolbar> createToolbar();
  // One entry per child element of the catalogue's `quizzes`, in document order, styled by
  // the skin, each with its icon or the placeholder (and then a place in the icon queue).
  // Once the entries have their values it lets rootNodeMenu go: nothing reads it again, and
  // a large catalogue's tree would double what the shown catalogue holds.
  // Written with the entries (UIViewMenuCells.cpp).
  std::vector<std::shared_ptr<UIViewMenuCell>> createTableViewCells();

  // The icon queue: started once the catalogue has faded in, served by a 2-second timer,
  // one background read at a time.
  void downloadNextIcon();
  void callDownloadIcon(runloop::Timer& timer);
  // Appends the entry to the icon queue unless it is queued already.
  void queueIconDownload(const std::shared_ptr<UIViewMenuCell>& cell);

  // The table's data source and delegate.
  int numberOfRows(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

  // The catalogue request's callbacks.
  void connectionDidReceiveData(const net::Connection& connection, const base::Bytes& chunk) override;
  void connectionDidFinishLoading(const net::Connection& connection) override;
  void connectionDidFail(const net::Connection& connection, const net::Error& error) override;

  // The load-failure alert's callbacks (the row-tap alert only logs).
  void alertViewClicked(ui::AlertView& alert, int buttonIndex) override;
  void alertViewDidDismiss(ui::AlertView& alert, int buttonIndex) override;

  // The screen's state, as benchmarks and tests see it.
  std::int32_t countQuizzes() const { return countQuizzes_; }
  std::int32_t menuSort() const { return menuSort_; }
  const std::string& linkMenu() const { return linkMenu_; }
  // Empty until the entries are built.
  const std::vector<std::shared_ptr<UIViewMenuCell>>& arrayViewMenuCells() const;
  const std::deque<std::shared_ptr<UIViewMenuCell>>& arrayDownloadIcons() const { return arrayDownloadIcons_; }
  ui::Toolbar* toolbarCatagories() const { return toolbarCatagories_.get(); }
  ui::SegmentedControl* segmentalControlCatagories() const { return segmentalControlCatagories_; }
  ui::ActivityIndicator* activityIndicatorViewDownload() const { return activityIndicatorViewDownload_; }
  // From the start of the icon queue until a tick stops it.
  bool isIconTimerRunning() const { return callDownloadIconTimer_ && callDownloadIconTimer_->isValid(); }

  // How the screen starts, from what is stored and the moment's network.
  enum class MenuStart {
    showStored,         // a catalogue of today, or no link to ask: no request
    showStoredOffline,  // the network is down and a catalogue is stored
    sendRequest,
  };
  static MenuStart menuStart(bool catalogueStored, bool storedToday, bool linkEmpty, bool online);

  // The root of a catalogue reply: a reply counts only when it is valid UTF-8, holds "<menu"
  // and parses to a `menu` element; the empty node otherwise.
  static xml::XMLNode receivedMenuRoot(const base::Bytes& reply, xml::XMLResults* results = nullptr);

  struct MergedMenu {
    // The merged `menu` element as indented XML, UTF-8, as it is stored.
    base::Bytes text;
    // The version to store; none when the reply names no version, so the stored one stays.
    std::optional<std::string> version;
  };
  // Merges the received catalogue into the stored one, section by section (stored is changed;
  // the sections that move over leave received), and adds to the changes the removal of the
  // resources of every stored quiz that the reply drops or changes, and of the ping day of
  // every dropped one. Sections move without a copy when the two documents share a tree
  // (XMLNode::parseAlongside).
  static MergedMenu mergeMenu(xml::XMLNode stored, const xml::XMLNode& received, store::DefaultsChanges& changes);

  static ui::BarStyle barStyleNamed(std::string_view name);

 private:
  // Callbacks are handed out while the screen is still being built (make_shared has not yet
  // set up shared_from_this), so the screen hands out weak handles that share the life of
  // lifetime_, which ends first when the screen is destroyed.
  std::weak_ptr<UIViewMenu> weakSelf() { return std::shared_ptr<UIViewMenu>(lifetime_, this); }

  void sendCatalogueRequest();
  void showLoadFailureAlert();
  // Stores the reply that rootNodeMenuReceived_ holds, merged into the stored catalogue when
  // there is one, and lets both trees go.
  void acceptCatalogue();
  void loadMenuAnimationDidStop();
  void sortEntries();
  void loadIconInBackground(std::shared_ptr<UIViewMenuCell> cell);
  void iconDidLoad(const std::shared_ptr<UIViewMenuCell>& cell, const graphics::Image& image);
  void popIconQueue();
  void clearIconQueue();

  std::string linkMenu_;
  xml::XMLResults resultMenu_;
  xml::XMLNode rootNodeMenu_;
  xml::XMLResults resultMenuReceived_;
  xml::XMLNode rootNodeMenuReceived_;
  std::optional<std::vector<std::shared_ptr<UIViewMenuCell>>> arrayViewMenuCells_;
  std::shared_ptr<ui::Toolbar> toolbarCatagories_;
  ui::SegmentedControl* segmentalControlCatagories_ = nullptr;
  std::shared_ptr<ui::TableView> tableViewQuizzes_;
  base::Bytes dataMenu_;
  net::Connection connectionMenu_;
  ui::ActivityIndicator* activityIndicatorViewDownload_ = nullptr;
  std::int32_t countQuizzes_ = 0;
  std::int32_t menuSort_ = kSortPopularity;
  // The serial of the last load-failure alert: serials are never reused, pointers may be.
  std::optional<std::uint64_t> alertViewMenu_;
  // True while no icon thread runs (and one may start); false while one runs, and until the
  // queue starts. Shared with the icon thread, which sets it as its last act.
  std::shared_ptr<std::atomic<bool>> flagDownloadIcon_ = std::make_shared<std::atomic<bool>>(false);
  std::deque<std::shared_ptr<UIViewMenuCell>> arrayDownloadIcons_;
  std::shared_ptr<runloop::Timer> callDownloadIconTimer_;

  // Last, so that it is destroyed first.
  std::shared_ptr<void> lifetime_ = std::make_shared<char>();
};
