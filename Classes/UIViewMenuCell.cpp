/*
 * Downloads one quiz's settings and quiz documents side by side, stores each in user defaults
 * under its own address and opens the quiz once both are in. The two requests share one set of
 * callbacks, which tell them apart by connection handle; an emptied handle means that request has
 * ended, and the second ending leads to finishDownload. The spinner, the status text and the
 * table's touches are switched together at the start and at the end. The entry also cross-fades
 * its placeholder into the icon when one arrives.
 */
#include "Classes/UIViewMenuCell.h"

#include <optional>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/UIViewQuiz.h"
#include "Classes/Utility.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/store/environment.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace {

constexpr runloop::Seconds kFadeSeconds = 0.65;
// The tag is left open so that a root element with attributes matches too, as in `<settings
// a="1">`.
constexpr std::string_view kSettingsRoot = "<settings";
constexpr std::string_view kQuizRoot = "<quiz";

// A reply counts when its text holds the document's root element; a reply that is not
// UTF-8 has no text and so never counts.
bool holdsRoot(const base::Bytes& reply, std::string_view root) {
  const std::optional<std::string> text = base::decodeUtf8(reply);
  return text && base::contains(*text, root);
}

}  // namespace

UIViewMenuCell::UIViewMenuCell(base::Rect frame, UIViewMenu& menu, std::string identity, std::string version,
                               std::string name, std::string description, std::string icon, std::string settings,
                               std::string quiz)
    : ui::View(frame), viewMenu_(&menu) {
  setIdentity(std::move(identity));
  setVersion(std::move(version));
  setName(std::move(name));
  setDescription(std::move(description));
  setIcon(std::move(icon));
  setSettings(std::move(settings));
  setQuiz(std::move(quiz));

  auto spinner = std::make_shared<ui::ActivityIndicator>(base::Rect{150, 29, 20, 20}, ui::ActivityIndicatorStyle::gray);
  spinner->setHidesWhenStopped(true);
  // The pointer is taken before the move; from then on the view tree is what keeps the spinner
  // alive.
  activityIndicatorViewDownload_ = spinner.get();
  addSubview(std::move(spinner));
}

UIViewMenuCell::~UIViewMenuCell() { base::log("Dealloc UIViewMenuCell."); }

// Works only once a shared_ptr owns the entry, so the constructor must not call it.
std::weak_ptr<UIViewMenuCell> UIViewMenuCell::weakSelf() {
  return std::static_pointer_cast<UIViewMenuCell>(shared_from_this());
}

bool UIViewMenuCell::isReadyToPlay() const {
  const store::UserDefaults& defaults = store::userDefaults();
  // The two key lookups come first, so the costly parse in canOpen runs only when both documents
  // are stored.
  return defaults.contains(settings_) && defaults.contains(quiz_) && UIViewQuiz::canOpen(*this);
}

void UIViewMenuCell::downloadQuizResources() {
  // The spinner doubles as the "download running" flag. A second start would overwrite both
  // handles, and the callbacks of the first pair would then match nothing.
  if (activityIndicatorViewDownload_->isAnimating()) return;
  bringSubviewToFront(*activityIndicatorViewDownload_);
  activityIndicatorViewDownload_->startAnimating();
  // Chunks are appended, so bytes left from an earlier download would end up in front of the new
  // reply.
  dataSettings_.clear();
  dataQuiz_.clear();
  // Both handles must be set before either request ends: requestEnded would take a handle that is
  // still empty for a finished request and close the download early.
  connectionSettings_ = Utility::sendQuery(weakSelf(), settings_, "", net::kMaxDocumentReplyBytes);
  connectionQuiz_ = Utility::sendQuery(weakSelf(), quiz_, "", net::kMaxDocumentReplyBytes);
  setStatusText(kStatusDownloading);
  setTableTouches(false);
  base::log("Download Quiz Resources");
}

void UIViewMenuCell::connectionDidReceiveData(const net::Connection& connection, const base::Bytes& chunk) {
  base::Bytes* buffer = connection == connectionSettings_ ? &dataSettings_
                        : connection == connectionQuiz_   ? &dataQuiz_
                                                          : nullptr;
  if (buffer != nullptr) buffer->insert(buffer->end(), chunk.begin(), chunk.end());
  setStatusText(kStatusDownloading);
  base::log("Connection Did Receive Data.");
}

void UIViewMenuCell::connectionDidFinishLoading(const net::Connection& connection) {
  if (connection == connectionSettings_) {
    // Storing has to precede requestEnded, because finishDownload reads the documents back from
    // the store. A reply without its root leaves what is stored under the address as it was.
    if (holdsRoot(dataSettings_, kSettingsRoot)) store::userDefaults().setData(settings_, dataSettings_);
  } else if (connection == connectionQuiz_) {
    if (holdsRoot(dataQuiz_, kQuizRoot)) store::userDefaults().setData(quiz_, dataQuiz_);
  }
  requestEnded(connection, true);
  base::log("Connection Did Finish Loading.");
}

void UIViewMenuCell::connectionDidFail(const net::Connection& connection, const net::Error& error) {
  (void)error;
  requestEnded(connection, false);
  base::log("Connection Did Fail With Error.");
}

void UIViewMenuCell::requestEnded(const net::Connection& connection, bool completed) {
  if (connection == connectionSettings_) {
    connectionSettings_ = {};
  } else if (connection == connectionQuiz_) {
    connectionQuiz_ = {};
  } else {
    // A connection that is neither current request changes nothing, so it cannot finish the
    // download a second time.
    return;
  }
  // Only the later ending decides `completed`. If settings fails and quiz then completes,
  // finishDownload gets true, and isReadyToPlay still turns it down when no settings are stored.
  if (connectionSettings_.isEmpty() && connectionQuiz_.isEmpty()) finishDownload(completed);
}

void UIViewMenuCell::finishDownload(bool lastCompleted) {
  activityIndicatorViewDownload_->stopAnimating();
  setStatusText("");
  // Touches return before the branch, so success and failure both leave the table usable.
  setTableTouches(true);
  // Documents that hold their root element but do not open are stored all the same; they
  // count as a failed download, so that the person hears of it and the next tap fetches
  // them again.
  if (lastCompleted && isReadyToPlay()) {
    ui::Animation::begin();
    ui::Animation::setDuration(kFadeSeconds);
    if (imageViewArrow_ != nullptr) imageViewArrow_->setAlpha(1);
    ui::Animation::commit();
    viewMenu_->mindlarkAppDelegate().gotoQuiz(*this);
  } else {
    // Closing it does nothing further, so no one listens to it.
    Utility::showAlert("", "Failed to download.", {}, "Ok", "");
  }
}

void UIViewMenuCell::setStatusText(std::string_view text) {
  if (labelStatus_ != nullptr) labelStatus_->setText(std::string(text));
}

void UIViewMenuCell::setTableTouches(bool enabled) {
  // The table is null until the catalogue is first shown. Switching off the whole table keeps
  // other rows from being tapped during the download.
  if (ui::TableView* table = viewMenu_->getTableView()) table->setUserInteractionEnabled(enabled);
}

void UIViewMenuCell::setIconImageView(std::shared_ptr<ui::ImageView> view) {
  if (!view) return;
  imageViewIcon_ = view.get();
  addSubview(view);
  if (imageViewDummyIcon_ == nullptr) return;
  // Start values are set before the animation begins, so only the two alpha changes below are
  // animated.
  view->setAlpha(0);
  view->setFrame(imageViewDummyIcon_->frame());
  ui::Animation::begin();
  ui::Animation::setDuration(kFadeSeconds);
  ui::Animation::setDidStop(weak_from_this(), [this](const std::string& context, bool finished) {
    iconAnimationDidStop(context, finished);
  });
  view->setAlpha(1);
  imageViewDummyIcon_->setAlpha(0);
  ui::Animation::commit();
}

void UIViewMenuCell::iconAnimationDidStop(const std::string& context, bool finished) {
  (void)context;
  (void)finished;
  if (imageViewDummyIcon_ == nullptr) return;
  // The field is cleared before the view leaves the tree, since removal may destroy the
  // placeholder; a repeated call then returns early.
  ui::ImageView* placeholder = imageViewDummyIcon_;
  imageViewDummyIcon_ = nullptr;
  placeholder->removeFromSuperview();
}

void UIViewMenuCell::setDummyIconImageView(std::shared_ptr<ui::ImageView> view) {
  if (!view) return;
  imageViewDummyIcon_ = view.get();
  addSubview(std::move(view));
}
