/*
 * Shows the stored menu document as a sort control in a toolbar and a table with one row per quiz
 * entry. loadMenu parses the document, has reloadTableViewCells make or refresh the views, then
 * fades them in with touches off until the fade ends. The views and the entries are made when
 * absent and then kept, so a new sort order just reorders the entries and reloads the table.
 * Drawing and selection read the same entry vector, so a row number means the same entry in both.
 */
#include <algorithm>
#include <string>

#include "Classes/CatalogueSkin.h"
#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/store/environment.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/segmented_control.h"

namespace {

// Lives as long as the program, so the accessor can return a reference even before the entries are
// made.
const std::vector<std::shared_ptr<UIViewMenuCell>> kNoEntries;

}  // namespace

const std::vector<std::shared_ptr<UIViewMenuCell>>& UIViewMenu::arrayViewMenuCells() const {
  return arrayViewMenuCells_ ? *arrayViewMenuCells_ : kNoEntries;
}

void UIViewMenu::loadMenu() {
  // The parsed tree keeps a copy of its own.
  const std::shared_ptr<const base::Bytes> stored = store::userDefaults().sharedData(KEY_MENU);
  rootNodeMenu_ = xml::XMLNode::parseString(stored ? base::viewOf(*stored) : "", TAG_MENU, &resultMenu_);
  countQuizzes_ = rootNodeMenu_.childNode("quizzes").childCount();

  // Has to come before the fade: it makes the toolbar and the table when they are absent, and
  // their skin is read from the tree just parsed.
  reloadTableViewCells();

  toolbarCatagories_->setUserInteractionEnabled(false);
  tableViewQuizzes_->setUserInteractionEnabled(false);
  ui::Animation::begin("loadMenu");
  ui::Animation::setDuration(kFadeSeconds);
  ui::Animation::setDidStop(lifetime_, [this](const std::string&, bool) { loadMenuAnimationDidStop(); });
  tableViewQuizzes_->setAlpha(1);
  toolbarCatagories_->setAlpha(1);
  ui::Animation::commit();
}

void UIViewMenu::loadMenuAnimationDidStop() {
  toolbarCatagories_->setUserInteractionEnabled(true);
  tableViewQuizzes_->setUserInteractionEnabled(true);
  // Icon downloads wait for the end of the fade, and start only when some are queued.
  if (!arrayDownloadIcons_.empty()) downloadNextIcon();
  base::log("Menu loaded.");
}

void UIViewMenu::reloadTableViewCells() {
  if (!toolbarCatagories_) {
    toolbarCatagories_ = createToolbar();
    toolbarCatagories_->setAlpha(0);
    addSubview(toolbarCatagories_);
  }
  if (!tableViewQuizzes_) {
    tableViewQuizzes_ = createTableView();
    tableViewQuizzes_->setAlpha(0);
    tableViewQuizzes_->setDelegate(weakSelf());
    tableViewQuizzes_->setDataSource(weakSelf());
    addSubview(tableViewQuizzes_);
  }
  if (arrayViewMenuCells_) {
    // Takes each entry out of the row cell that held it. After the sort it may belong to another
    // row, and a reused row cell would otherwise still show its former entry beside the new one.
    for (const std::shared_ptr<UIViewMenuCell>& cell : *arrayViewMenuCells_) cell->removeFromSuperview();
  } else {
    arrayViewMenuCells_ = createTableViewCells();
  }
  if (!arrayViewMenuCells_->empty()) sortEntries();
  // A plain reload: the data source keeps reporting every row, so none is deleted.
  tableViewQuizzes_->reloadData();
}

// Sorts in place, lowest rank first, so the entries must exist. Entries A, B, C ranked 2, 1, 2
// become B, A, C. Ties follow the order left by the previous sort, not the document's order.
void UIViewMenu::sortEntries() {
  std::vector<std::shared_ptr<UIViewMenuCell>>& cells = *arrayViewMenuCells_;
  // Entries of the same rank (those a list does not name) keep the order they had.
  if (menuSort_ == kSortNewest) {
    std::ranges::stable_sort(cells, std::less{}, &UIViewMenuCell::getNewest);
    base::log("Sort: Newest.");
  } else {
    std::ranges::stable_sort(cells, std::less{}, &UIViewMenuCell::getPopularity);
    base::log("Sort: Popularity.");
  }
}

void UIViewMenu::segmentControlTapped(ui::SegmentedControl& control) {
  const int index = control.selectedSegmentIndex();
  // A tap on the segment already in force, or an index that is neither order, is just logged.
  if ((index == kSortPopularity || index == kSortNewest) && index != menuSort_) {
    menuSort_ = index;
    reloadTableViewCells();
  }
  base::log("Segment Control Tapped: " + std::to_string(index) + ".");
}

int UIViewMenu::numberOfRows(ui::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(arrayViewMenuCells().size());
}

std::shared_ptr<ui::TableViewCell> UIViewMenu::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
  // Every row has cells of its own.
  const std::string identifier = std::to_string(indexPath.row);
  // Asking by row number means a reused cell is one made for this same row.
  std::shared_ptr<ui::TableViewCell> cell = table.dequeueReusableCell(identifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(base::Rect{}, identifier);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  const auto& cells = arrayViewMenuCells();
  // A row outside the entries gets an empty cell instead of reading past the vector.
  if (indexPath.row >= 0 && indexPath.row < std::ssize(cells)) cell->contentView().addSubview(cells[indexPath.row]);
  return cell;
}

void UIViewMenu::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
  (void)table;
  const auto& cells = arrayViewMenuCells();
  if (indexPath.row < 0 || indexPath.row >= std::ssize(cells)) return;
  UIViewMenuCell& cell = *cells[indexPath.row];
  // A ready quiz opens even when offline; the network matters only when its resources must still
  // be fetched.
  if (cell.isReadyToPlay()) {
    mindlarkAppDelegate().gotoQuiz(cell);
  } else if (Utility::isOnline()) {
    cell.downloadQuizResources();
  } else {
    Utility::showAlert("", "Internet is not available.", weakSelf(), "Ok", "");
  }
}

std::shared_ptr<ui::TableView> UIViewMenu::createTableView() {
  auto table = std::make_shared<ui::TableView>(base::Rect{}, ui::TableViewStyle::plain);
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  const CatalogueSkin skin = CatalogueSkin::belowUi(rootNodeMenu_);
  table->setFrame(skin.coordinates({"table", "coordinates"}));
  table->setBackgroundColor(skin.color({"table", "color"}));
  return table;
}

// Surrounding blanks are ignored but case counts: " black_opaque " matches, "Black_Opaque" gives
// the standard style, as does any other name.
ui::BarStyle UIViewMenu::barStyleNamed(std::string_view name) {
  const std::string_view trimmed = base::trim(name);
  if (trimmed == "black_opaque") return ui::BarStyle::blackOpaque;
  if (trimmed == "black_translucent") return ui::BarStyle::blackTranslucent;
  return ui::BarStyle::standard;
}

std::shared_ptr<ui::Toolbar> UIViewMenu::createToolbar() {
  const CatalogueSkin skin = CatalogueSkin::belowUi(rootNodeMenu_);
  auto toolbar = std::make_shared<ui::Toolbar>(skin.coordinates({"toolbar", "coordinates"}));
  std::vector<ui::BarButtonItem> items;
  toolbar->setBarStyle(barStyleNamed(skin.text({"toolbar", "bar_style"}, 0)));
  toolbar->setTintColor(skin.color({"toolbar", "tint_color"}));

  auto control = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Most Popular", "Newest"});
  // The raw pointer and the reference captured below are taken before the control is moved into
  // its bar item. Both stay valid because the move hands over ownership, not the object. Capturing
  // the shared_ptr instead would let the control keep itself alive through its own target.
  segmentalControlCatagories_ = control.get();
  control->addTarget(
      lifetime_, [this, &sender = *control] { segmentControlTapped(sender); }, ui::ControlEvent::valueChanged);
  control->setStyle(ui::SegmentedControlStyle::bar);
  control->setSelectedSegmentIndex(0);

  items.push_back(ui::BarButtonItem::flexibleSpace());
  items.push_back(ui::BarButtonItem::customView(std::move(control)));
  items.push_back(ui::BarButtonItem::flexibleSpace());
  toolbar->setItems(std::move(items));
  return toolbar;
}
