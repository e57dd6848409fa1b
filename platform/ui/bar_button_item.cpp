/*
 * Builds the kinds of toolbar item through named factories, each filling only the fields its kind
 * uses and leaving the others at their defaults, so kind() tells which accessors carry something.
 */
#include "platform/ui/bar_button_item.h"

namespace ui {

BarButtonItem BarButtonItem::flexibleSpace() { return BarButtonItem(Kind::flexibleSpace); }

BarButtonItem BarButtonItem::customView(std::shared_ptr<View> view) {
  BarButtonItem item(Kind::customView);
  item.view_ = std::move(view);
  return item;
}

BarButtonItem BarButtonItem::titled(std::string title, BarButtonItemStyle style, std::weak_ptr<void> target,
                                    std::function<void()> action) {
  BarButtonItem item(Kind::titled);
  item.title_ = std::move(title);
  item.style_ = style;
  item.target_ = std::move(target);
  item.action_ = std::move(action);
  return item;
}

}  // namespace ui
