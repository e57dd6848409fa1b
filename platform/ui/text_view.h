#pragma once

#include <optional>
#include <string>

#include "platform/base/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/scroll_view.h"

namespace ui {

// A block of text that wraps at the view's width, inset by kTextInset on every side, from
// the top down; when it is taller than the view and scrolling is on, a drag scrolls it.
// The text is not editable: the editable flag is kept for callers, nothing edits. The
// background is opaque white by default.
class TextView : public ScrollView {
 public:
  static constexpr float kTextInset = 8;
  static constexpr float kDefaultFontSize = 12;

  TextView();
  explicit TextView(base::Rect frame);

  std::optional<std::string> shownText() const override { return text_; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const graphics::Font& font() const { return font_; }
  void setFont(const graphics::Font& font);
  base::Color textColor() const { return textColor_; }
  void setTextColor(base::Color color);
  graphics::TextAlignment textAlignment() const { return textAlignment_; }
  void setTextAlignment(graphics::TextAlignment alignment);
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }

  // Sizes the content to the text.
  void layoutSubviews() override;
  void drawContent(graphics::Canvas& canvas) override;

 private:
  graphics::TextLayout& layout();

  std::string text_;
  graphics::Font font_ = graphics::Font::system(kDefaultFontSize);
  base::Color textColor_ = base::Color::black();
  graphics::TextAlignment textAlignment_ = graphics::TextAlignment::left;
  bool editable_ = false;
  graphics::TextLayout layout_;
};

}  // namespace ui
