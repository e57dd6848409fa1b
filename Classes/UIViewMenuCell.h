#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/base/geometry.h"
#include "platform/net/connection.h"
#include "platform/ui/view.h"

struct CatalogueEntryLook;
class UIImageManager;
class UIViewMenu;
namespace ui {
class ActivityIndicator;
class ImageView;
class Label;
}  // namespace ui

// One catalogue entry: the view that stands for one quiz in the catalogue table, with the
// quiz's catalogue values, its two ranks, its icon views and the download of its settings
// and quiz documents. The catalogue screen owns it (make it with std::make_shared); the
// views inside it belong to its view tree, and the fields that name them do not own them.
// Main thread only.
class UIViewMenuCell : public ui::View, public net::ConnectionDelegate {
 public:
  static constexpr std::string_view kStatusDownloading = "Downloading...";

  UIViewMenuCell(base::Rect frame, UIViewMenu& menu, std::string identity, std::string version, std::string name,
                 std::string description, std::string icon, std::string settings, std::string quiz);
  ~UIViewMenuCell() override;

  // The two documents' requests.
  void connectionDidReceiveData(const net::Connection& connection, const base::Bytes& chunk) override;
  void connectionDidFinishLoading(const net::Connection& connection) override;
  void connectionDidFail(const net::Connection& connection, const net::Error& error) override;

  // Both documents are stored and make a quiz that opens (UIViewQuiz::canOpen). Stored
  // documents that do not open count as not stored: the row shows no arrow and a tap fetches
  // them again. It parses both documents (about 10 microseconds for a quiz of the first-run
  // catalogue), so it is asked when the entry is built and when it is tapped, never per draw.
  bool isReadyToPlay() const;
  // Requests both documents at once; does nothing while a download of this entry runs. The
  // catalogue table takes no touches until both requests have ended.
  void downloadQuizResources();

  // The quiz icon. Handed over without a placeholder it shows at once as it comes; with a
  // placeholder it takes the placeholder's frame and cross-fades in over it.
  ui::ImageView* getIconImageView() const { return imageViewIcon_; }
  void setIconImageView(std::shared_ptr<ui::ImageView> view);
  void iconAnimationDidStop(const std::string& context, bool finished);
  // The placeholder shown until the icon arrives; null once the icon has replaced it.
  ui::ImageView* getDummyIconImageView() const { return imageViewDummyIcon_; }
  void setDummyIconImageView(std::shared_ptr<ui::ImageView> view);

  // The status label and the arrow are made, and added to the entry, by the skin.
  ui::Label* getStatus() const { return labelStatus_; }
  void setStatus(ui::Label* label) { labelStatus_ = label; }
  ui::ImageView* getArrow() const { return imageViewArrow_; }
  void setArrow(ui::ImageView* arrow) { imageViewArrow_ = arrow; }

  // The ranks in the catalogue's two orders; -1 (unlisted) sorts first.
  std::int32_t getPopularity() const { return popularity_; }
  void setPopularity(std::int32_t popularity) { popularity_ = popularity; }
  std::int32_t getNewest() const { return newest_; }
  void setNewest(std::int32_t newest) { newest_ = newest; }

  // Kept by the catalogue screen: whether the entry stands in its icon queue.
  bool isInIconQueue() const { return inIconQueue_; }
  void setInIconQueue(bool queued) { inIconQueue_ = queued; }

  // Dresses the entry in the catalogue's look: background, name, row colour, description,
  // arrow and status, in that order, bottom to top. Right after the row colour the name
  // label takes nameHeight: the height its text needs within its frame, in its font and
  // break mode (graphics::measureText), which the build measures for every entry at once.
  // Returns the arrow it made, which the entry also keeps (getArrow).
  ui::ImageView& applySkin(const CatalogueEntryLook& look, UIImageManager& images, float nameHeight);

  const std::string& identity() const { return identity_; }
  void setIdentity(std::string identity) { identity_ = std::move(identity); }
  const std::string& version() const { return version_; }
  void setVersion(std::string version) { version_ = std::move(version); }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& description() const { return description_; }
  void setDescription(std::string description) { description_ = std::move(description); }
  // The addresses, which are also the user-defaults keys of what is stored of them.
  const std::string& icon() const { return icon_; }
  void setIcon(std::string icon) { icon_ = std::move(icon); }
  const std::string& settings() const { return settings_; }
  void setSettings(std::string settings) { settings_ = std::move(settings); }
  const std::string& quiz() const { return quiz_; }
  void setQuiz(std::string quiz) { quiz_ = std::move(quiz); }

  UIViewMenu& viewMenu() const { return *viewMenu_; }

 private:
  void requestEnded(const net::Connection& connection, bool completed);
  void finishDownload(bool lastCompleted);
  void setStatusText(std::string_view text);
  void setTableTouches(bool enabled);
  std::weak_ptr<UIViewMenuCell> weakSelf();

  std::string identity_;
  std::string version_;
  std::string name_;
  std::string description_;
  std::string icon_;
  std::string settings_;
  std::string quiz_;
  UIViewMenu* viewMenu_;
  ui::ImageView* imageViewIcon_ = nullptr;
  ui::ImageView* imageViewDummyIcon_ = nullptr;
  ui::ActivityIndicator* activityIndicatorViewDownload_ = nullptr;
  base::Bytes dataSettings_;
  base::Bytes dataQuiz_;
  // Each set while its request runs. A request that cannot be started still gives a handle
  // and ends in connectionDidFail on a later turn, so the table's touches always come back.
  net::Connection connectionSettings_;
  net::Connection connectionQuiz_;
  ui::Label* labelStatus_ = nullptr;
  ui::ImageView* imageViewArrow_ = nullptr;
  std::int32_t popularity_ = 0;
  std::int32_t newest_ = 0;
  bool inIconQueue_ = false;
};
