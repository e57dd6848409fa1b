/*
 * Builds a populated, scrollable catalogue in memory and hands benchmarks the means to move and
 * change it. Catalogue makes the row views up front from shared images and the sample texts, and
 * the table asks it for cells that wrap those views. CatalogueScreen ties window, toolbar, table
 * and run loop together; its flick sends touches through the window while advancing that same
 * loop. A caller can also alter a row's view through the catalogue, whether or not the row is on
 * screen.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window.h"

// The catalogue screen for benchmarks of its frames: styled rows in the table under the
// toolbar, on a run loop of the benchmark's clock.
namespace bench {

// The table is 436 points high, so at rest it shows five whole rows (400 points) and the top 36
// points of a sixth. The background picture in makeEntry has its height written out as 80 and must
// change together with this.
inline constexpr float kRowHeight = 80;

inline const std::vector<std::pair<std::string, std::string>> kQuizzes = {
    {"Solar System Trivia", "Eight questions on planets, moons and the Sun. How many can you get right?"},
    {"Which Dog Breed Are You?", "Seven quick questions to find your canine twin."},
    {"World Capitals Challenge", "Ten capitals from around the globe, in a new order every time."},
    {"What's Your Dream Holiday?", "Beach, peaks, city lights or the open road? Find your trip."},
    {"Animal Facts", "True or false? Test what you know about the animal kingdom."},
};

inline graphics::Image resource(const std::string& name) {
  return graphics::Image::fromFile(std::string(MINDLARK_SOURCE_DIR) + "/resources/" + name);
}

inline std::shared_ptr<ui::Label> styledLabel(base::Rect frame, const std::string& text, const std::string& font,
                                              float size, int lines, base::Color color) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setBackgroundColor(base::Color::clear());
  label->setTextAlignment(graphics::TextAlignment::left);
  label->setText(text);
  label->setNumberOfLines(lines);
  label->setTextColor(color);
  label->setShadowColor({1, 1, 1, 0.8f});
  label->setShadowOffset({0, 1});
  label->setFont(graphics::Font::named(font, size));
  return label;
}

// A catalogue row as the skin styles it: background, icon, name, description and status
// labels with shadows, and the arrow.
inline std::shared_ptr<ui::View> makeEntry(int index, const graphics::Image& background,
                                           const graphics::Image& icon, const graphics::Image& arrow) {
  // The texts repeat when there are more rows than samples: with five samples, row 7 takes sample
  // 2, "World Capitals Challenge". The index must not be negative, and the list must not be empty.
  const auto& [name, description] = kQuizzes[static_cast<std::size_t>(index) % kQuizzes.size()];
  auto entry = std::make_shared<ui::View>(base::Rect{0, 0, 320, kRowHeight});
  auto backgroundView = std::make_shared<ui::ImageView>(background);
  backgroundView->setFrame({0, 0, 320, 80});
  entry->addSubview(backgroundView);
  entry->addSubview(styledLabel({78, 6, 204, 35}, name, "Helvetica-Bold", 15, 2, {0.12f, 0.14f, 0.30f, 1}));
  entry->addSubview(styledLabel({78, 41, 204, 26}, description, "Helvetica", 11, 2, {0.36f, 0.38f, 0.47f, 1}));
  // Even rows get an empty status label rather than none, so an entry has the same six subviews
  // whatever its row.
  entry->addSubview(styledLabel({78, 64, 204, 12}, index % 2 == 0 ? "" : "Downloading...", "Helvetica-Oblique", 10, 1,
                                {0.18f, 0.34f, 0.78f, 1}));
  // Icon and arrow go in last, in this order: the icon-arrival benchmark finds the placeholder as
  // the second view from the front, so a view added after them would make it fade the wrong one.
  auto iconView = std::make_shared<ui::ImageView>(icon);
  iconView->setFrame({11, 11, 57, 57});
  entry->addSubview(iconView);
  auto arrowView = std::make_shared<ui::ImageView>(arrow);
  arrowView->setFrame({286, 28, 24, 24});
  entry->addSubview(arrowView);
  return entry;
}

// The catalogue's data source: a cell of its own per row, holding that row's entry.
class Catalogue : public ui::TableViewDataSource {
 public:
  explicit Catalogue(int count) {
    const graphics::Image background = resource("Cell_Background.png");
    const graphics::Image icon = resource("Dummy_Icon.png");
    const graphics::Image arrow = resource("Cell_Arrow.png");
    for (int index = 0; index < count; ++index) {
      entries_.push_back(makeEntry(index, background, icon, arrow));
    }
  }

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(entries_.size()); }
  // The row's entry: background, three labels, icon and arrow, back to front.
  ui::View& entry(int row) { return *entries_[static_cast<std::size_t>(row)]; }

  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override {
    // The row number is the reuse identifier, so a reused cell is one made for this very row and
    // cannot carry another row's entry. Row 7 asks for "7" and gets either its own earlier cell or
    // a new one.
    const std::string identifier = std::to_string(indexPath.row);
    std::shared_ptr<ui::TableViewCell> cell = table.dequeueReusableCell(identifier);
    if (!cell) {
      cell = std::make_shared<ui::TableViewCell>(identifier);
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
    cell->addSubview(entries_[static_cast<std::size_t>(indexPath.row)]);
    return cell;
  }

 private:
  // Filled in the constructor and never resized. Rows index it unchecked, so they must lie between
  // 0 and the count less one.
  std::vector<std::shared_ptr<ui::View>> entries_;
};

// The catalogue screen: background picture, toolbar with the order switch, and the table
// of styled rows below it (six in sight).
class CatalogueScreen {
 public:
  explicit CatalogueScreen(std::shared_ptr<runloop::Clock> clock = std::make_shared<runloop::VirtualClock>(),
                           int rows = 20)
      : loop_(std::move(clock)), catalogue_(std::make_shared<Catalogue>(rows)) {
    window_->setStatusBarHidden(true);
    window_->addSubview(std::make_shared<ui::ImageView>(resource("Background.png")));

    auto toolbar = std::make_shared<ui::Toolbar>(base::Rect{0, 0, 320, 44});
    toolbar->setTintColor(base::Color{0.16f, 0.18f, 0.40f, 1});
    auto order = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Most Popular", "Newest"});
    order->setStyle(ui::SegmentedControlStyle::bar);
    order->setSelectedSegmentIndex(0);
    toolbar->setItems(
        {ui::BarButtonItem::flexibleSpace(), ui::BarButtonItem::customView(order), ui::BarButtonItem::flexibleSpace()});
    window_->addSubview(toolbar);

    table_ = std::make_shared<ui::TableView>(base::Rect{0, 44, 320, 436});
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
    table_->setBackgroundColor(base::Color::clear());
    table_->setRowHeight(kRowHeight);
    table_->setDataSource(catalogue_);
    // Comes after the row height and data source are set, so the table loads with both in place.
    table_->reloadData();
    window_->addSubview(table_);
  }

  ui::Window& window() { return *window_; }
  ui::TableView& table() { return *table_; }
  Catalogue& catalogue() { return *catalogue_; }
  runloop::RunLoop& loop() { return loop_; }

  // A finger flicks the table up (direction 1) or down (-1): six moves of 25 points a frame of
  // the loop's clock, let go still moving.
  void flick(float direction) {
    constexpr runloop::Seconds kFrame = 1.0 / 60;
    // Both strokes stay within the table, which spans 44 to 480: upwards from 420 to 270,
    // downwards from 100 to 250.
    const float from = direction > 0 ? 420 : 100;
    window_->touchDown({160, from});
    for (int move = 1; move <= 6; ++move) {
      // Time passes before each move, giving 25 points in a sixtieth of a second, or 1,500 points
      // a second. The release follows the last move at the same point with no further wait, so the
      // finger does not come to rest first.
      loop_.runFor(kFrame);
      window_->touchMoved({160, from - direction * 25 * static_cast<float>(move)});
    }
    window_->touchUp({160, from - direction * 150});
  }

 private:
  // Declared first, so it is constructed before the window and table and destroyed after them.
  runloop::RunLoop loop_;
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>();
  std::shared_ptr<Catalogue> catalogue_;
  std::shared_ptr<ui::TableView> table_;
};

}  // namespace bench
