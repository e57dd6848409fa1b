#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/color.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/view.h"

namespace ui {

// Numbered as the old platform numbers them.
enum class BarStyle { standard = 0, blackOpaque = 1, blackTranslucent = 2 };

// A bar of items laid out left to right, each centred vertically: fixed items keep their
// width (a custom view its frame's, a titled item its title's), flexible spaces share what
// is left equally. Painted as a gradient of the tint colour when one is set, whatever the
// style, else of the style's colour (slate blue, or black); the translucent style lets
// what lies below show through.
class Toolbar : public View {
 public:
  static constexpr float kDefaultHeight = 44;
  static constexpr float kEdgeMargin = 6;
  static constexpr float kItemSpacing = 8;

  Toolbar();
  explicit Toolbar(base::Rect frame);

  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style);
  std::optional<base::Color> tintColor() const { return tintColor_; }
  void setTintColor(std::optional<base::Color> color);

  const std::vector<BarButtonItem>& items() const { return items_; }
  // The views of the old items leave the bar.
  void setItems(std::vector<BarButtonItem> items);
  // The view that shows item index (its custom view, or the button made for a titled
  // item); null for a flexible space or an index out of range.
  View* viewForItem(std::size_t index) const;

  // The colour the bar paints with: the tint, or the style's.
  base::Color barColor() const;

  void layoutSubviews() override;
  void drawContent(graphics::Canvas& canvas) override;

 private:
  BarStyle barStyle_ = BarStyle::standard;
  std::optional<base::Color> tintColor_;
  std::vector<BarButtonItem> items_;
  // One per item, null for a flexible space.
  std::vector<std::shared_ptr<View>> itemViews_;
};

}  // namespace ui
