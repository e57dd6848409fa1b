#include <algorithm>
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
#include "platform/graphics/text_layout.h"
#include "platform/store/environment.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace {

constexpr std::string_view kDummyIconFile = "Dummy_Icon.png";

struct EntryRanks {
  std::int32_t popularity = -1;
  std::int32_t newest = -1;
};

// Every quiz's ranks in the two ordering lists: the content position of the list's element
// that names it, -1 when none does or the list is missing. Read before any entry is made,
// so that the lists' indexes are gone when the entries take their memory.
std::vector<EntryRanks> ranksOfQuizzes(const xml::XMLNode& root, const xml::XMLNode& quizzes, std::int32_t count) {
  const QuizIdentityIndex popularity(root.childNode("popularity"));
  const QuizIdentityIndex newest(root.childNode("newest"));
  std::vector<EntryRanks> ranks(static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string_view identity = quizzes.childNodeAt(index).attributeValueView(0);
    ranks[static_cast<std::size_t>(index)] = {popularity.find(identity).position, newest.find(identity).position};
  }
  return ranks;
}

// The height every quiz's name takes in the name label: its text in its font, within its
// frame, under its break mode (the skin never sets it). Measured before any entry is made,
// all at once, so that a long catalogue's names are measured on several threads: the fit
// is most of what building an entry costs.
std::vector<float> fittedNameHeights(const xml::XMLNode& quizzes, std::int32_t count, const CatalogueLabelLook& name) {
  std::vector<std::string_view> names;
  names.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t index = 0; index < count; ++index) names.push_back(quizzes.childNodeAt(index).attributeValueView(2));
  const std::vector<base::Size> sizes =
      graphics::measureTexts(names, name.style.font, name.frame.size, ui::Label::kDefaultLineBreakMode);
  std::vector<float> heights;
  heights.reserve(sizes.size());
  for (const base::Size& size : sizes) heights.push_back(size.height);
  return heights;
}

}  // namespace

std::vector<std::shared_ptr<UIViewMenuCell>> UIViewMenu::createTableViewCells() {
  const CatalogueEntryLook look = CatalogueSkin(rootNodeMenu_).entryLook();
  std::vector<std::shared_ptr<UIViewMenuCell>> cells;
  cells.reserve(static_cast<std::size_t>(std::max(countQuizzes_, 0)));
  std::vector<EntryRanks> ranks;
  std::vector<float> nameHeights;
  {
    const xml::XMLNode quizzes = rootNodeMenu_.childNode("quizzes");
    ranks = ranksOfQuizzes(rootNodeMenu_, quizzes, countQuizzes_);
    nameHeights = fittedNameHeights(quizzes, countQuizzes_, look.name);
    for (std::int32_t index = 0; index < countQuizzes_; ++index) {
      const xml::XMLNode quiz = quizzes.childNodeAt(index);
      cells.push_back(std::make_shared<UIViewMenuCell>(look.frame, *this, quiz.attributeValue(0), quiz.attributeValue(1),
                                                       quiz.attributeValue(2), quiz.attributeValue(3),
                                                       quiz.attributeValue(4), quiz.attributeValue(5),
                                                       quiz.attributeValue(6)));
    }
  }
  // The entries hold all they take from the catalogue now: its tree, two and a half times the
  // size of its text, goes before their views are made, and nothing reads it again.
  rootNodeMenu_.release();

  UIImageManager& images = mindlarkAppDelegate().imageManager();
  const store::UserDefaults& defaults = store::userDefaults();
  for (std::int32_t index = 0; index < countQuizzes_; ++index) {
    const std::shared_ptr<UIViewMenuCell>& cell = cells[static_cast<std::size_t>(index)];
    if (tableViewQuizzes_) tableViewQuizzes_->setRowHeight(look.frame.height());

    cell->setPopularity(ranks[static_cast<std::size_t>(index)].popularity);
    cell->setNewest(ranks[static_cast<std::size_t>(index)].newest);
    base::log("Popularity: " + std::to_string(cell->getPopularity()) + ", Newest: " + std::to_string(cell->getNewest()));

    ui::ImageView& arrow = cell->applySkin(look, images, nameHeights[static_cast<std::size_t>(index)]);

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
  }
  return cells;
}
