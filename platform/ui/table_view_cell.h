#pragma once

#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace ui {

// Numbered as the old platform numbers them.
enum class TableViewCellSelectionStyle { none = 0, blue = 1, gray = 2 };

// One row of a table: a view with a reuse identifier, by which the table keeps it for
// dequeueReusableCell once it scrolls out of sight (a cell without one is not kept), and a
// content view that fills it. While selected it paints its selection style's colour
// behind its subviews. Clear by default, so that the table's background shows.
class TableViewCell : public View {
 public:
  explicit TableViewCell(std::string reuseIdentifier = {});
  TableViewCell(base::Rect frame, std::string reuseIdentifier);

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  View& contentView() { return *contentView_; }

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

  void layoutSubviews() override;
  void drawContent(graphics::Canvas& canvas) override;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_ = std::make_shared<View>();
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::blue;
  bool selected_ = false;
};

}  // namespace ui
