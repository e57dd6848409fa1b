#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view_cell.h"

namespace ui {

class TableView;

struct IndexPath {
  int section = 0;
  int row = 0;
  friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

// All optional: a data source without rows shows none.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfRows(TableView& table, int section) {
    (void)table;
    (void)section;
    return 0;
  }
  // Null leaves the row empty (and is logged).
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) {
    (void)table;
    (void)indexPath;
    return nullptr;
  }
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual void didSelectRow(TableView& table, IndexPath indexPath) {
    (void)table;
    (void)indexPath;
  }
};

// Numbered as the old platform numbers them.
enum class TableViewStyle { plain = 0 };
enum class TableViewCellSeparatorStyle { none = 0, singleLine = 1 };

// A list of rows of one height in one section, scrolled as a scroll view scrolls; a drag up
// or down bounces it even when all its rows fit. Only the rows in sight
// have cells: the data source is asked for a row's cell when the row comes into sight,
// and a cell that leaves it is kept by its reuse identifier for dequeueReusableCell.
// The rows and cells are worked out in the display pass (after reloadData, a scroll or a
// resize), so the data source is asked only for what shows. A tap on a row (a touch that
// does not become a drag nor stops a glide, on the row's cell or its plain subviews)
// selects it and tells the delegate. Both the data source and the delegate are held weakly.
class TableView : public ScrollView {
 public:
  static constexpr float kDefaultRowHeight = 44;

  explicit TableView(base::Rect frame = {}, TableViewStyle style = TableViewStyle::plain);

  TableViewStyle style() const { return style_; }
  float rowHeight() const { return rowHeight_; }
  void setRowHeight(float height);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style);

  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Asks the data source for its row count now and for the cells in sight at the next
  // display pass; every cell shown so far goes back to the reuse pool, the selection ends.
  void reloadData();
  int numberOfRows() const { return rowCount_; }
  // A kept cell with the identifier, out of the pool; null when none is kept.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

  // The cell showing the row, or null when it is not in sight.
  TableViewCell* cellForRow(IndexPath indexPath) const;
  // The rows that have cells, top first.
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::optional<IndexPath> indexPathForSelectedRow() const;
  // The row under a point of the table's bounds (content coordinates), if any.
  std::optional<IndexPath> indexPathForRow(base::Point point) const;
  base::Rect rectForRow(int row) const;

  void layoutSubviews() override;
  void drawContent(graphics::Canvas& canvas) override;

 protected:
  void didTap(const Touch& touch) override;

 private:
  void updateContentSize();
  void recycle(int row);
  void showCell(int row);
  void selectRow(int row);

  TableViewStyle style_;
  float rowHeight_ = kDefaultRowHeight;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::singleLine;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  bool loaded_ = false;
  int rowCount_ = 0;
  std::optional<int> selectedRow_;
  std::map<int, std::shared_ptr<TableViewCell>> visibleCells_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
};

}  // namespace ui
