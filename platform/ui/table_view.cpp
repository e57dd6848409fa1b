/*
 * Keeps cells for the rows in sight and moves them between visibleCells_, keyed by row, and
 * reusePool_, keyed by reuse identifier. reloadData takes the row count and empties visibleCells_;
 * layoutSubviews then derives the range in sight from the content offset, recycles the cells
 * outside it and fills the gaps through showCell. A tap goes through indexPathForRow to selectRow.
 * The selection is held as a row number, not a cell, so it outlasts the cell's recycling and is
 * put back when the row is shown again.
 */
#include "platform/ui/table_view.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/touch.h"

namespace ui {
namespace {

constexpr base::Color kSeparatorColor{0.88f, 0.88f, 0.88f, 1};

}  // namespace

TableView::TableView(base::Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  setBackgroundColor(base::Color::white());
  // Like the phone's tables: a short list still gives under the finger.
  setVerticalBounce(VerticalBounce::always);
}

void TableView::setRowHeight(float height) {
  rowHeight_ = height;
  updateContentSize();
  setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
  separatorStyle_ = style;
  setNeedsRender();
}

base::Rect TableView::rectForRow(int row) const {
  return {0, static_cast<float>(row) * rowHeight_, bounds().width(), rowHeight_};
}

void TableView::updateContentSize() {
  // A negative row height counts as zero here, so the content is never given a negative height.
  setContentSize({bounds().width(), static_cast<float>(rowCount_) * std::max(0.0f, rowHeight_)});
}

void TableView::reloadData() {
  loaded_ = true;
  const std::shared_ptr<TableViewDataSource> dataSource = dataSource_.lock();
  rowCount_ = dataSource ? std::max(0, dataSource->numberOfRows(*this, 0)) : 0;
  selectedRow_.reset();
  // The row numbers are copied first because recycle erases from visibleCells_, which would
  // invalidate the iterator of a loop running over it.
  std::vector<int> shown;
  for (const auto& [row, cell] : visibleCells_) {
    shown.push_back(row);
  }
  for (int row : shown) {
    recycle(row);
  }
  updateContentSize();
  // A glide or a spring back keeps going and finds the new ends itself.
  if (!isDragging() && !isMovingOnItsOwn()) {
    // A table at rest may now lie beyond its shorter content: with a largest offset of 88, an
    // offset of 440 becomes 88.
    const base::Point offset = contentOffset();
    setContentOffset({offset.x, std::clamp(offset.y, 0.0f, maximumContentOffset().y)});
  }
  setNeedsLayout();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  const auto found = reusePool_.find(identifier);
  if (found == reusePool_.end() || found->second.empty()) {
    return nullptr;
  }
  // The cell kept last goes out first. An emptied list stays in the map, hence the empty check
  // above.
  std::shared_ptr<TableViewCell> cell = std::move(found->second.back());
  found->second.pop_back();
  return cell;
}

void TableView::recycle(int row) {
  const auto found = visibleCells_.find(row);
  if (found == visibleCells_.end()) {
    return;
  }
  std::shared_ptr<TableViewCell> cell = std::move(found->second);
  visibleCells_.erase(found);
  // Cleared here so that a pooled cell does not carry the old row's selection to its next one.
  cell->setSelected(false);
  // A cell that has meanwhile been put into another view is left there.
  if (cell->superview() == this) {
    cell->removeFromSuperview();
  }
  // Without an identifier the table just drops its reference to the cell.
  if (!cell->reuseIdentifier().empty()) {
    reusePool_[cell->reuseIdentifier()].push_back(std::move(cell));
  }
}

void TableView::showCell(int row) {
  const std::shared_ptr<TableViewDataSource> dataSource = dataSource_.lock();
  std::shared_ptr<TableViewCell> cell = dataSource ? dataSource->cellForRow(*this, {0, row}) : nullptr;
  if (!cell) {
    // The row gets no entry in visibleCells_, so each later layout pass with the row in sight asks
    // for it again.
    base::log("TableView: no cell for row " + std::to_string(row) + ".");
    return;
  }
  // A data source that hands out a cell shown for another row moves it here.
  std::erase_if(visibleCells_, [&](const auto& entry) { return entry.second == cell; });
  cell->setFrame(rectForRow(row));
  cell->setSelected(selectedRow_ == row);
  if (cell->superview() != this) {
    insertSubview(cell, 0);
  }
  visibleCells_[row] = std::move(cell);
}

void TableView::layoutSubviews() {
  if (!loaded_) {
    reloadData();
  }
  updateContentSize();
  // This range is empty. If no row can show, every cell counts as leaving and the loop that shows
  // cells does not run.
  int first = 0;
  int last = -1;
  const float height = bounds().height();
  if (rowHeight_ > 0 && height > 0 && rowCount_ > 0) {
    const float top = contentOffset().y;
    // With rows of 44, an offset of 100 and a height of 200, first is floor(2.27) = 2 and last is
    // ceil(6.82) - 1 = 6. Taking the ceiling less one leaves out a row that only starts at the
    // bottom edge: a bottom of 308 still gives 6, as row 7 begins there.
    first = std::max(0, static_cast<int>(std::floor(top / rowHeight_)));
    last = std::min(rowCount_ - 1, static_cast<int>(std::ceil((top + height) / rowHeight_)) - 1);
  }
  std::vector<int> leaving;
  for (const auto& [row, cell] : visibleCells_) {
    if (row < first || row > last) {
      leaving.push_back(row);
    }
  }
  // Recycling comes before showing, so that the data source can dequeue these cells for the rows
  // coming in during the same pass.
  for (int row : leaving) {
    recycle(row);
  }
  for (int row = first; row <= last; ++row) {
    if (!visibleCells_.contains(row)) {
      showCell(row);
    }
  }
  // Cells that stayed need new frames too, since the row height or the width may have changed.
  for (const auto& [row, cell] : visibleCells_) {
    cell->setFrame(rectForRow(row));
  }
}

TableViewCell* TableView::cellForRow(IndexPath indexPath) const {
  if (indexPath.section != 0) {
    return nullptr;
  }
  const auto found = visibleCells_.find(indexPath.row);
  return found == visibleCells_.end() ? nullptr : found->second.get();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> rows;
  for (const auto& [row, cell] : visibleCells_) {
    rows.push_back({0, row});
  }
  return rows;
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (!selectedRow_) {
    return std::nullopt;
  }
  return IndexPath{0, *selectedRow_};
}

std::optional<IndexPath> TableView::indexPathForRow(base::Point point) const {
  // The row height check also guards the division below. A point on the border of two rows belongs
  // to the lower one: with rows of 44, y = 44 is row 1.
  if (rowHeight_ <= 0 || point.y < 0 || point.x < 0 || point.x >= bounds().width()) {
    return std::nullopt;
  }
  const int row = static_cast<int>(std::floor(point.y / rowHeight_));
  if (row >= rowCount_) {
    return std::nullopt;
  }
  return IndexPath{0, row};
}

void TableView::didTap(const Touch& touch) {
  if (const std::optional<IndexPath> indexPath = indexPathForRow(touch.locationIn(*this))) {
    selectRow(indexPath->row);
  }
}

void TableView::selectRow(int row) {
  if (TableViewCell* previous = selectedRow_ ? cellForRow({0, *selectedRow_}) : nullptr) {
    previous->setSelected(false);
  }
  // Stored even if the row has no cell now; showCell reads it when the row comes into sight.
  // Tapping the selected row again runs all of this again, the delegate call included.
  selectedRow_ = row;
  if (TableViewCell* cell = cellForRow({0, row})) {
    cell->setSelected(true);
  }
  // The delegate may take the table off the screen.
  const std::shared_ptr<View> keepAlive = weak_from_this().lock();
  if (const std::shared_ptr<TableViewDelegate> delegate = delegate_.lock()) {
    // Called last, when the selection is complete, so the delegate can read it or reload the table
    // from here.
    delegate->didSelectRow(*this, {0, row});
  }
}

void TableView::drawContent(graphics::Canvas& canvas) {
  if (separatorStyle_ != TableViewCellSeparatorStyle::singleLine) {
    return;
  }
  for (const auto& [row, cell] : visibleCells_) {
    const float y = rectForRow(row).maxY() - 0.5f;
    canvas.strokeLine({0, y}, {bounds().width(), y}, 1, kSeparatorColor);
  }
}

}  // namespace ui
