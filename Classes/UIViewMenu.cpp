#include "Classes/UIViewMenu.h"

#include <utility>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/url.h"
#include "platform/store/environment.h"
#include "platform/ui/activity_indicator.h"

namespace {

constexpr std::string_view kMenuRootMarker = "<menu";

// Stored bytes as text, for the parser (which checks the encoding itself) and the address.
std::string_view textOf(const std::optional<base::Bytes>& bytes) { return bytes ? base::viewOf(*bytes) : ""; }

}  // namespace

UIViewMenu::UIViewMenu(base::Rect frame, MindlarkAppDelegate& appDelegate, std::string link)
    : UIViewQuizBase(frame, appDelegate), linkMenu_(std::move(link)) {
  auto spinner =
      std::make_shared<ui::ActivityIndicator>(base::Rect{145, 315, 30, 30}, ui::ActivityIndicatorStyle::white);
  spinner->setHidesWhenStopped(true);
  activityIndicatorViewDownload_ = spinner.get();
  addSubview(std::move(spinner));

  store::UserDefaults& defaults = store::userDefaults();
  if (!defaults.contains(KEY_MENU_VERSION)) {
    defaults.setData(KEY_MENU_VERSION, base::bytesFromString(INITIAL_MENU_VERSION));
    defaults.synchronise();
  }
  if (!defaults.contains(KEY_MENU_DATE)) {
    defaults.setText(KEY_MENU_DATE, "");
    defaults.synchronise();
  }
  const std::string menuDate = defaults.text(KEY_MENU_DATE).value_or("");
  const bool catalogueStored = defaults.contains(KEY_MENU);

  const MenuStart start = menuStart(catalogueStored, menuDate == Utility::getDate(),
                                    mindlarkAppDelegate().getServerLink().empty(), Utility::isOnline());
  if (start == MenuStart::showStored) {
    loadMenu();
    return;
  }
  linkMenu_ += textOf(defaults.data(KEY_MENU_VERSION));
  // The link is the server's to give, and may carry a user name and password.
  base::log(net::withoutCredentials(linkMenu_));
  if (start == MenuStart::sendRequest) {
    sendCatalogueRequest();
  } else {
    loadMenu();
  }
}

UIViewMenu::~UIViewMenu() {
  if (callDownloadIconTimer_) callDownloadIconTimer_->invalidate();
  connectionMenu_.cancel();
  base::log("Dealloc UIViewMenu.");
}

UIViewMenu::MenuStart UIViewMenu::menuStart(bool catalogueStored, bool storedToday, bool linkEmpty, bool online) {
  if (catalogueStored && (storedToday || linkEmpty)) return MenuStart::showStored;
  if (online || !catalogueStored) return MenuStart::sendRequest;
  return MenuStart::showStoredOffline;
}

// An address that cannot be used still gives a connection, which then fails on a later
// turn: the alert comes, and with it the way to try again.
void UIViewMenu::sendCatalogueRequest() {
  dataMenu_.clear();
  connectionMenu_ = Utility::sendQuery(weakSelf(), linkMenu_, "", net::kMaxDocumentReplyBytes);
  activityIndicatorViewDownload_->startAnimating();
}

void UIViewMenu::connectionDidReceiveData(const net::Connection& connection, const base::Bytes& chunk) {
  if (connection == connectionMenu_) dataMenu_.insert(dataMenu_.end(), chunk.begin(), chunk.end());
  base::log("Connection Did Receive Data.");
}

xml::XMLNode UIViewMenu::receivedMenuRoot(const base::Bytes& reply, xml::XMLResults* results) {
  // The parse refuses text that is not UTF-8, so the bytes need no decoding of their own.
  const std::string_view text = base::viewOf(reply);
  if (!base::contains(text, kMenuRootMarker)) return {};
  return xml::XMLNode::parseString(text, TAG_MENU, results);
}

void UIViewMenu::connectionDidFinishLoading(const net::Connection& connection) {
  if (connection == connectionMenu_) {
    connectionMenu_ = {};
    rootNodeMenuReceived_ = receivedMenuRoot(dataMenu_, &resultMenuReceived_);
    if (rootNodeMenuReceived_.isEmpty()) {
      // No catalogue, though it may name one: judged like a reply without "<menu".
      showLoadFailureAlert();
      activityIndicatorViewDownload_->stopAnimating();
    } else {
      acceptCatalogue();
      loadMenu();
      activityIndicatorViewDownload_->stopAnimating();
    }
  }
  base::log("Connection Did Finish Loading.");
}

// The day, the catalogue, its version and the removals of the merge reach the file together,
// so that no stop halfway leaves today's day with the old catalogue.
void UIViewMenu::acceptCatalogue() {
  store::UserDefaults& defaults = store::userDefaults();
  store::DefaultsChanges changes;
  changes.setText(KEY_MENU_DATE, Utility::getDate());

  // A catalogue may run to tens of megabytes: each form of it is let go as soon as the next
  // is made, and the reply's bytes, parsed already, are kept only to be stored as received.
  base::Bytes catalogue = std::exchange(dataMenu_, {});
  std::optional<std::string> version = std::string(INITIAL_MENU_VERSION);
  if (std::shared_ptr<const base::Bytes> stored = defaults.sharedData(KEY_MENU)) {
    // In the reply's tree, so that the sections the merge takes over move instead of being
    // copied; the tree keeps a copy of the text of its own.
    rootNodeMenu_ = rootNodeMenuReceived_.parseAlongside(base::viewOf(*stored), TAG_MENU, &resultMenu_);
    stored.reset();
    // A stored catalogue that no longer parses has nothing to merge into: the reply takes
    // its place as if none were stored.
    if (!rootNodeMenu_.isEmpty()) {
      // Not catalogue = {}, which would keep the buffer.
      catalogue = base::Bytes();
      MergedMenu merged = mergeMenu(rootNodeMenu_, rootNodeMenuReceived_, changes);
      catalogue = std::move(merged.text);
      version = std::move(merged.version);
    }
    rootNodeMenu_.release();
  }
  rootNodeMenuReceived_.release();
  changes.setData(KEY_MENU, std::move(catalogue));
  if (version) changes.setData(KEY_MENU_VERSION, base::bytesFromString(*version));
  defaults.apply(std::move(changes));
  defaults.synchronise();
}

void UIViewMenu::connectionDidFail(const net::Connection& connection, const net::Error& error) {
  (void)error;
  if (connection == connectionMenu_) {
    connectionMenu_ = {};
    activityIndicatorViewDownload_->stopAnimating();
    showLoadFailureAlert();
  }
  base::log("Connection Did Fail With Error.");
}

void UIViewMenu::showLoadFailureAlert() {
  const char* message = Utility::isOnline() ? " Failed to load." : " Internet is not available.";
  const std::shared_ptr<ui::AlertView> alert = Utility::showAlert("", message, weakSelf(), "Try Again", "Cancel");
  alertViewMenu_ = alert ? std::optional(alert->serial()) : std::nullopt;
}

void UIViewMenu::alertViewClicked(ui::AlertView& alert, int buttonIndex) {
  (void)alert;
  base::log("Clicked Button At Index: " + std::to_string(buttonIndex) + ".");
}

void UIViewMenu::alertViewDidDismiss(ui::AlertView& alert, int buttonIndex) {
  if (alertViewMenu_ == alert.serial()) {
    alertViewMenu_.reset();
    if (buttonIndex == 0) {
      sendCatalogueRequest();
    } else if (buttonIndex == 1 && store::userDefaults().contains(KEY_MENU)) {
      loadMenu();
    }
  }
  base::log("Did Dismiss With Button Index: " + std::to_string(buttonIndex) + ".");
}
