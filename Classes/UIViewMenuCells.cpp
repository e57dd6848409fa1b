#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/CatalogueSkin.h"
#include "Classes/MindlarkAppDelegate.h"
#include "Classes/QuizIdentityIndex.h"
#include "Classes/UIImageManager.h"
#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "platform/base/log.h"
#include "platform/graphics/image.h"
#include "platform/store/environment.h"
#include "platform/ui/image_view.h"

namespace {

constexpr std::string_view kDummyIconFile = "Dummy_Icon.png";

// The rank of every quiz in one ordering list: the content position of the list's element
// that names it, -1 when none does or the list is missing. Indexed once per build, so that
// ranking a catalogue never scans a list per quiz.
class ListRanks {
 public:
  explicit ListRanks(xml::XMLNode list) : list_(std::move(list)), index_(list_) {}
  std::int32_t rankOf(std::string_view identity) const { return list_.positionOfChild(index_.find(identity)); }

 private:
  xml::XMLNode list_;
  QuizIdentityIndex index_;
};

}  // namespace

std::vector<std::shared_ptr<UIViewMenuCell>> UIViewMenu::createTableViewCells() {
  std::vector<std::shared_ptr<UIViewMenuCell>> cells;
  const xml::XMLNode quizzes = rootNodeMenu_.childNode("quizzes");
  const ListRanks popularity(rootNodeMenu_.childNode("popularity"));
  const ListRanks newest(rootNodeMenu_.childNode("newest"));
  const CatalogueEntryLook look = CatalogueSkin(rootNodeMenu_).entryLook();
  UIImageManager& images = mindlarkAppDelegate().imageManager();
  const store::UserDefaults& defaults = store::userDefaults();

  for (std::int32_t index = 0; index < countQuizzes_; ++index) {
    const xml::XMLNode quiz = quizzes.childNodeAt(index);
    auto cell = std::make_shared<UIViewMenuCell>(look.frame, *this, quiz.attributeValue(0), quiz.attributeValue(1),
                                                 quiz.attributeValue(2), quiz.attributeValue(3),
                                                 quiz.attributeValue(4), quiz.attributeValue(5),
                                                 quiz.attributeValue(6));
    if (tableViewQuizzes_) tableViewQuizzes_->setRowHeight(look.frame.height());

    cell->setPopularity(popularity.rankOf(cell->identity()));
    cell->setNewest(newest.rankOf(cell->identity()));
    base::log("Popularity: " + std::to_string(cell->getPopularity()) + ", Newest: " + std::to_string(cell->getNewest()));

    ui::ImageView& arrow = cell->applySkin(look, images);

    if (const std::optional<base::Bytes> stored = defaults.data(cell->icon())) {
      auto icon = std::make_shared<ui::ImageView>(graphics::Image::decode(*stored));
      icon->setFrame(look.iconFrame);
      cell->setIconImageView(std::move(icon));
    } else {
      auto placeholder =
          std::make_shared<ui::ImageView>(images.getImage(std::string(kDummyIconFile), std::string(KEY_IMAGE_DUMMY_ICON)));
      placeholder->setFrame(look.iconFrame);
      cell->setDummyIconImageView(std::move(placeholder));
      queueIconDownload(cell);
    }

    cell->bringSubviewToFront(arrow);
    cells.push_back(std::move(cell));
  }
  return cells;
}
