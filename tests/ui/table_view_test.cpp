/*
 * Feeds a TableView from a data source that paints each row in a colour of its own and records
 * which rows were asked for, created and selected. Reloading takes the row count at once, while
 * the cells are fetched only at the next display pass, so the tests render before they look at
 * visible rows or tap one. The table is 436 high with rows of 80, and 20 rows make 1600 points
 * with the end at 1164. Drags and glides behave as in a scroll view, and a tap on still content
 * reports a row to the delegate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

constexpr base::Color kPaper{1, 1, 1, 1};

// A colour of its own for each row, so that probes can tell the rows apart.
base::Color rowColor(int row) {
  // Red steps with the row and green with each group of five: row 7 gets 0.5 and 0.25. The colours
  // repeat after 25 rows, more than these tests use.
  return {static_cast<float>(row % 5) * 0.25f, static_cast<float>(row / 5 % 5) * 0.25f, 0.5f, 1};
}

// Rows of coloured cells. Reuses cells by one shared identifier, or by one per row as the
// catalogue does; records what the table asked for.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  enum class Identifiers { shared, perRow };

  Rows(int count, Identifiers identifiers) : count_(count), identifiers_(identifiers) {}

  int numberOfRows(TableView& table, int section) override {
    (void)table;
    ++countAsked;
    sections.insert(section);
    return count_;
  }

  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override {
    // Keeps the order of the requests, so tests can check which rows were fetched and when.
    asked.push_back(indexPath.row);
    const std::string identifier = identifiers_ == Identifiers::shared ? "row" : std::to_string(indexPath.row);
    // The pool is tried first and gives null when it holds no cell for this identifier. With one
    // identifier per row a cell can only come back to the row it was made for.
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCell(identifier);
    if (!cell) {
      cell = std::make_shared<TableViewCell>(identifier);
      // Counts new cells only, so comparing it with the number of rows asked for shows how many
      // were reused.
      ++made;
    }
    // A reused cell still carries the colour and tag of its former row, so both are set on every
    // request.
    cell->setBackgroundColor(rowColor(indexPath.row));
    cell->setTag(indexPath.row);
    return cell;
  }

  void didSelectRow(TableView& table, IndexPath indexPath) override {
    // Recorded before the callback, which may take the table away.
    selected.push_back(indexPath.row);
    if (onSelect) {
      onSelect(table);
    }
  }

  // The table learns of the new count only when reloadData asks for it.
  void setCount(int count) { count_ = count; }

  std::vector<int> asked;
  std::vector<int> selected;
  std::set<int> sections;
  int countAsked = 0;
  int made = 0;
  std::function<void(TableView&)> onSelect;

 private:
  int count_;
  Identifiers identifiers_;
};

class TableViewTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    add(std::make_shared<View>(base::Rect{0, 0, 320, 480}))->setBackgroundColor(kPaper);
    // The table covers 44 to 480 in the window, so content point y shows at 44 + y - offset.
    table = add(std::make_shared<TableView>(base::Rect{0, 44, 320, 436}));
    table->setRowHeight(80);
    table->setSeparatorStyle(TableViewCellSeparatorStyle::none);
    use(std::make_shared<Rows>(20, Rows::Identifiers::shared));
  }

  void use(std::shared_ptr<Rows> source) {
    // The table does not keep its data source alive, as the test without a data source shows, so
    // the fixture has to hold it.
    rows = std::move(source);
    table->setDataSource(rows);
    table->setDelegate(rows);
    // Comes last, because it reads the row count from the source that was just set.
    table->reloadData();
  }

  std::vector<int> visibleRows() const {
    std::vector<int> visible;
    for (const IndexPath& path : table->indexPathsForVisibleRows()) {
      visible.push_back(path.row);
    }
    return visible;
  }

  std::shared_ptr<TableView> table;
  std::shared_ptr<Rows> rows;
};

TEST_F(TableViewTest, OnlyTheRowsInSightAreAskedFor) {
  render();
  // 436 points of 80-point rows: rows 0 to 5, the last in part.
  EXPECT_EQ(rows->asked, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(rows->sections, std::set<int>{0});
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(table->contentSize(), (base::Size{320, 1600}));
  EXPECT_EQ(table->cellForRow({0, 2})->frame(), (base::Rect{0, 160, 320, 80}));
  // A row out of sight has no cell, so the table answers with null.
  EXPECT_EQ(table->cellForRow({0, 6}), nullptr);
  // The second display pass finds all six cells in place, so the record of requests stays as it
  // was.
  render();
  EXPECT_EQ(rows->asked.size(), 6u) << "a steady frame asks nothing";
}

TEST_F(TableViewTest, RowsAreDrawnWhereTheyLieAndClippedToTheTable) {
  const testsupport::Screen screen = render();
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    // Probes 20 points below each row's top. For row 5 that is 464, still above the table's lower
    // edge at 480.
    EXPECT_TRUE(testsupport::pixelNear(screen.at(160, 44 + 80.0f * row + 20), rowColor(row), 2));
  }
  EXPECT_TRUE(testsupport::pixelNear(screen.at(160, 20), kPaper)) << "nothing above the table";
}

TEST_F(TableViewTest, ScrollingByDragAsksForTheRowsThatComeIntoSightAndReusesCells) {
  render();
  drag({160, 400}, {160, 150}, 10);
  render();
  // The content followed the finger from the first move of 25 points on, where the drag began.
  const float offset = table->contentOffset().y;
  EXPECT_NEAR(offset, 250 - 25, 0.01f);
  // At offset 225 the table shows content 225 to 661, from the lower part of row 2 to the upper
  // part of row 8.
  EXPECT_EQ(visibleRows(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(std::vector<int>(rows->asked.begin() + 6, rows->asked.end()), (std::vector<int>{6, 7, 8}));
  // Nine rows were asked for in all, so without reuse nine cells would have been made.
  EXPECT_LE(rows->made, 8) << "cells that left sight came back for new rows";

  const testsupport::Screen screen = render();
  EXPECT_TRUE(testsupport::pixelNear(screen.at(160, 44 + 80 * 6 + 40 - offset), rowColor(6), 2));
  EXPECT_TRUE(testsupport::pixelNear(screen.at(160, 44 + 80 * 3 + 40 - offset), rowColor(3), 2));
}

TEST_F(TableViewTest, ScrollingStopsAtTheLastRow) {
  render();
  // Four moves of 100 points carry the content 300 per drag. Four drags are enough to pass the end
  // at 1164, and the rest pull against it.
  for (int i = 0; i < 10; ++i) {
    drag({160, 460}, {160, 60}, 4);
    render();
  }
  // Pulled beyond the last row, the table springs back to it.
  EXPECT_GT(table->contentOffset().y, 1600 - 436);
  wait(scroll_motion::kSpringDuration);
  render();
  EXPECT_EQ(table->contentOffset().y, 1600 - 436);
  EXPECT_EQ(visibleRows().back(), 19);
  const testsupport::Screen screen = render();
  // At the end the probe is content point 1164 + 426 = 1590, inside row 19, which covers 1520 to
  // 1600.
  EXPECT_TRUE(testsupport::pixelNear(screen.at(160, 470), rowColor(19), 2));
}

TEST_F(TableViewTest, ATapWhileTheTableGlidesStopsItAndSelectsNothing) {
  render();
  // 20 points per frame, 1200 points a second, so the table is still moving when the finger lets
  // go.
  drag({160, 400}, {160, 280}, 6, 1.0 / 60);
  wait(0.1);
  render();
  EXPECT_TRUE(table->isMovingOnItsOwn());
  // This touch is used up by stopping the glide, so it must not count as a tap on the row below
  // it.
  tap({160, 200});
  EXPECT_FALSE(table->isMovingOnItsOwn());
  EXPECT_TRUE(rows->selected.empty());
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
  tap({160, 200});
  EXPECT_EQ(rows->selected.size(), 1u) << "once still, a tap selects";
}

TEST_F(TableViewTest, AReloadWhileTheTableGlidesLetsItGlideOn) {
  render();
  drag({160, 400}, {160, 280}, 6, 1.0 / 60);
  wait(0.1);
  render();
  const float offset = table->contentOffset().y;
  table->reloadData();
  EXPECT_TRUE(table->isMovingOnItsOwn());
  // With the same number of rows the offset is still inside the content, so the reload has no
  // reason to move it.
  EXPECT_EQ(table->contentOffset().y, offset);
  wait(0.1);
  render();
  EXPECT_GT(table->contentOffset().y, offset);
}

TEST_F(TableViewTest, AShortListGivesUnderTheFingerAndSpringsBackWithoutABar) {
  // Three rows are 240 points in a table of 436. Unlike the plain scroll view with content that
  // fits, the table still gives under a drag, in both directions.
  use(std::make_shared<Rows>(3, Rows::Identifiers::shared));
  render();
  for (const float towards : {300.0f, 100.0f}) {
    SCOPED_TRACE(towards);
    drag({160, 200}, {160, towards});
    EXPECT_NE(table->contentOffset().y, 0);
    EXPECT_LT(std::fabs(table->contentOffset().y), 100) << "a fraction of the finger's way";
    const testsupport::Screen pulled = render();
    for (float y = 50; y < 480; y += 10) {
      // Both probes lie at the same height and so in the same row or background. They can only
      // differ if a bar is painted along the right edge.
      EXPECT_EQ(pulled.at(316.5f, y), pulled.at(300, y)) << "no bar for rows that fit, at " << y;
    }
    wait(scroll_motion::kSpringDuration);
    EXPECT_EQ(table->contentOffset().y, 0);
  }
  EXPECT_TRUE(rows->selected.empty());
  window().wheelScroll({160, 200}, {0, 3});
  EXPECT_EQ(table->contentOffset().y, 0) << "a wheel has nothing to scroll";
}

TEST_F(TableViewTest, APerRowIdentifierBringsEachRowItsOwnCellBack) {
  use(std::make_shared<Rows>(20, Rows::Identifiers::perRow));
  render();
  TableViewCell* firstCell = table->cellForRow({0, 0});
  // Six moves of 50 points leave the offset at 250, where row 3 is the first in sight and row 0
  // has gone to the pool.
  drag({160, 400}, {160, 100}, 6);
  render();
  EXPECT_EQ(table->cellForRow({0, 0}), nullptr);
  // Up to 300 points back from 250, past the top, so row 0 is in sight again.
  drag({160, 100}, {160, 460}, 6);
  render();
  EXPECT_EQ(table->cellForRow({0, 0}), firstCell);
  EXPECT_EQ(firstCell->tag(), 0);
  // Rows 0 to 8 came into sight, nine in all, and a returning row takes its own cell from the
  // pool.
  EXPECT_LE(rows->made, 10);
}

TEST_F(TableViewTest, ReloadAsksAgainAndPutsShownCellsBackForReuse) {
  render();
  const int madeBefore = rows->made;
  rows->setCount(3);
  table->reloadData();
  // The count and the content height are up to date before any display pass.
  EXPECT_EQ(table->numberOfRows(), 3);
  EXPECT_EQ(table->contentSize().height, 240);
  EXPECT_TRUE(visibleRows().empty()) << "cells are asked for again at the next display pass";
  render();
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(rows->made, madeBefore) << "the three came out of the reuse pool";
  const testsupport::Screen screen = render();
  EXPECT_TRUE(testsupport::pixelNear(screen.at(160, 44 + 240 + 40), kPaper)) << "no row below the last";
}

TEST_F(TableViewTest, AReloadAfterScrollingPastTheNewEndKeepsTheOffsetInTheContent) {
  render();
  table->setContentOffset({0, 1000});
  render();
  rows->setCount(7);
  table->reloadData();
  // Seven rows are 560 high, so the offset of 1000 is brought back to the new end at 124 within
  // the reload itself.
  EXPECT_EQ(table->contentOffset().y, 560 - 436);
  render();
  EXPECT_EQ(visibleRows().back(), 6);
}

TEST_F(TableViewTest, ATapSelectsTheRowUnderTheFingerAndADragDoesNot) {
  render();
  // Window point 214 is content point 170, ten points into row 2.
  tap({160, 44 + 80 * 2 + 10});
  EXPECT_EQ(rows->selected, std::vector<int>{2});
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

  drag({160, 300}, {160, 200}, 5);
  EXPECT_EQ(rows->selected, std::vector<int>{2});

  render();
  const float offset = table->contentOffset().y;
  tap({160, 44 + 10});
  // The drag moved the content 80 points, so the tap at 10 from the table's top is content point
  // 90: 90 / 80 gives row 1.
  EXPECT_EQ(rows->selected.back(), static_cast<int>((10 + offset) / 80));
}

TEST_F(TableViewTest, ATapOnAPlainViewInsideACellSelectsTheRow) {
  render();
  auto entry = std::make_shared<View>(base::Rect{0, 0, 320, 80});
  // The added view covers the whole cell and so receives the touch, but it is no control, so the
  // tap still counts for the row.
  table->cellForRow({0, 1})->addSubview(entry);
  tap({100, 44 + 80 + 40});
  EXPECT_EQ(rows->selected, std::vector<int>{1});
}

TEST_F(TableViewTest, AControlInACellKeepsItsTapButLosesADrag) {
  render();
  auto button = std::make_shared<Button>(ButtonType::roundedRect, base::Rect{10, 10, 100, 60});
  int taps = 0;
  int cancels = 0;
  auto page = std::make_shared<int>(0);
  button->addTarget(page, [&] { ++taps; }, ControlEvent::touchUpInside);
  button->addTarget(page, [&] { ++cancels; }, ControlEvent::touchCancel);
  table->cellForRow({0, 0})->addSubview(button);

  tap({50, 84});
  EXPECT_EQ(taps, 1);
  // The first move of 13.5 points begins the drag, and the button is cancelled. The finger ends at
  // 30, above the table's top, without changing that.
  drag({50, 84}, {50, 30}, 4);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(taps, 1);
  // Neither the button's own tap nor the drag may select the row around it.
  EXPECT_TRUE(rows->selected.empty());
}

TEST_F(TableViewTest, ATableWithoutTouchesIgnoresTapsAndDrags) {
  render();
  table->setUserInteractionEnabled(false);
  tap({160, 100});
  drag({160, 400}, {160, 100});
  EXPECT_TRUE(rows->selected.empty());
  EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableViewTest, AShorterTableShowsFewerRows) {
  render();
  // 386 / 80 is 4.8, so row 5 no longer shows and the end moves down to 1214.
  table->setFrame({0, 44, 320, 386});
  render();
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(table->maximumContentOffset().y, 1600 - 386);
}

TEST_F(TableViewTest, TheDelegateMayTakeTheTableAwayInsideTheSelection) {
  render();
  rows->onSelect = [](TableView& shown) { shown.removeFromSuperview(); };
  std::weak_ptr<TableView> watched = table;
  // Gives up the test's own reference, so that taking the table out of its superview inside the
  // callback can release it. The table must get through the rest of its own touch handling in that
  // case.
  table.reset();
  tap({160, 100});
  EXPECT_EQ(rows->selected, std::vector<int>{0});
  EXPECT_TRUE(watched.expired());
}

TEST_F(TableViewTest, WithoutADataSourceThereAreNoRows) {
  // Destroys the source that the table was using. From here on the reload finds none and counts no
  // rows.
  rows.reset();
  table->reloadData();
  render();
  EXPECT_EQ(table->numberOfRows(), 0);
  EXPECT_TRUE(visibleRows().empty());
  // With no row under the finger there is nothing to select; the tap only has to pass without
  // harm.
  tap({160, 100});
}

TEST_F(TableViewTest, ANullCellLeavesItsRowEmptyAndIsLogged) {
  struct Holes : TableViewDataSource {
    // Only the count is overridden, so cellForRow is the one inherited from the interface, and the
    // table gets no cell for its three rows.
    int numberOfRows(TableView&, int) override { return 3; }
  };
  auto holes = std::make_shared<Holes>();
  table->setDataSource(holes);
  table->reloadData();
  // Has to exist before the render, since that is when the cells are asked for and the message is
  // written.
  base::LogCapture log;
  render();
  EXPECT_TRUE(visibleRows().empty());
  EXPECT_TRUE(log.contains("TableView: no cell for row 0."));
}

TEST_F(TableViewTest, TheBackgroundAndSeparatorsArePainted) {
  // Without rows nothing covers the table's own background.
  rows->setCount(0);
  table->reloadData();
  table->setBackgroundColor({0, 0.5f, 0, 1});
  EXPECT_TRUE(testsupport::pixelNear(render().at(160, 300), {0, 0.5f, 0, 1}, 2));

  struct ClearRows : TableViewDataSource {
    int numberOfRows(TableView&, int) override { return 4; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) override {
      // A fresh cell on every request with no colour set, so the paper behind it shows and the
      // separator is the only thing painted at the probe.
      return std::make_shared<TableViewCell>();
    }
  };
  auto clear = std::make_shared<ClearRows>();
  table->setDataSource(clear);
  table->setBackgroundColor(kPaper);
  table->reloadData();
  table->setSeparatorStyle(TableViewCellSeparatorStyle::singleLine);
  // Half a point above the lower edge of row 0, where its separator is drawn. White paper would
  // read 255.
  const testsupport::Pixel line = render().at(160, 44 + 80 - 0.5f);
  EXPECT_LT(line.red, 240);
  table->setSeparatorStyle(TableViewCellSeparatorStyle::none);
  EXPECT_TRUE(testsupport::pixelNear(render().at(160, 44 + 80 - 0.5f), kPaper));
}

TEST_F(TableViewTest, TheSelectedCellShowsItsSelectionStyle) {
  struct PlainRows : TableViewDataSource {
    int numberOfRows(TableView&, int) override { return 4; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath path) override {
      auto cell = table.dequeueReusableCell("cell");
      if (!cell) {
        cell = std::make_shared<TableViewCell>("cell");
      }
      // Set on every request, since a cell from the pool may have served a row with the other
      // style.
      cell->setSelectionStyle(path.row == 1 ? TableViewCellSelectionStyle::none : TableViewCellSelectionStyle::blue);
      return cell;
    }
  };
  auto plain = std::make_shared<PlainRows>();
  table->setDataSource(plain);
  table->reloadData();
  render();
  tap({160, 44 + 40});
  EXPECT_TRUE(table->cellForRow({0, 0})->isSelected());
  EXPECT_GT(render().at(160, 44 + 40).blue, 200);
  EXPECT_LT(render().at(160, 44 + 40).red, 60);
  tap({160, 44 + 120});
  EXPECT_FALSE(table->cellForRow({0, 0})->isSelected());
  // Selecting row 1 takes the selection from row 0. With style none the cell is selected all the
  // same and merely looks unchanged.
  EXPECT_TRUE(table->cellForRow({0, 1})->isSelected());
  EXPECT_TRUE(testsupport::pixelNear(render().at(160, 44 + 120), kPaper)) << "selection style none";
}

}  // namespace
}  // namespace ui
