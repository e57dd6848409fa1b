#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace ui {

// Numbered as the old platform numbers them.
enum class BarButtonItemStyle { plain = 0, bordered = 1, done = 2 };

// One place in a toolbar, as a value: a flexible space that shares the bar's free width, a
// view of the caller's (a segmented control), or a titled button whose action is called on
// a tap while its target lives. The toolbar makes the views of titled items.
class BarButtonItem {
 public:
  enum class Kind { flexibleSpace, customView, titled };

  static BarButtonItem flexibleSpace();
  static BarButtonItem customView(std::shared_ptr<View> view);
  static BarButtonItem titled(std::string title, BarButtonItemStyle style, std::weak_ptr<void> target,
                              std::function<void()> action);

  Kind kind() const { return kind_; }
  const std::string& title() const { return title_; }
  BarButtonItemStyle style() const { return style_; }
  const std::shared_ptr<View>& view() const { return view_; }
  const std::weak_ptr<void>& target() const { return target_; }
  const std::function<void()>& action() const { return action_; }

 private:
  explicit BarButtonItem(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string title_;
  BarButtonItemStyle style_ = BarButtonItemStyle::plain;
  std::shared_ptr<View> view_;
  std::weak_ptr<void> target_;
  std::function<void()> action_;
};

}  // namespace ui
