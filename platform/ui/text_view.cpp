/*
 * Wraps the text to the view's width less the insets and makes its height the scrollable content
 * height. Measuring and painting both go through layout(), which first brings layout_ up to date
 * with the fields.
 */
#include "platform/ui/text_view.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/canvas.h"

namespace ui {

TextView::TextView() : TextView(base::Rect{}) {}

TextView::TextView(base::Rect frame) : ScrollView(frame) { setBackgroundColor(base::Color::white()); }

void TextView::setText(std::string text) {
  text_ = std::move(text);
  setNeedsLayout();
}

void TextView::setFont(const graphics::Font& font) {
  font_ = font;
  setNeedsLayout();
}

void TextView::setTextColor(base::Color color) {
  textColor_ = color;
  setNeedsRender();
}

void TextView::setTextAlignment(graphics::TextAlignment alignment) {
  textAlignment_ = alignment;
  // Alignment moves lines sideways without changing the text's height, so no new layout is asked
  // for.
  setNeedsRender();
}

graphics::TextLayout& TextView::layout() {
  // Each setter only compares; the layout is made again only when an input differs.
  layout_.setText(text_);
  layout_.setFont(font_);
  // A view 10 points wide gives 0 here, not -6.
  layout_.setWidth(std::max(0.0f, bounds().width() - 2 * kTextInset));
  layout_.setLineBreakMode(graphics::LineBreakMode::wordWrap);
  layout_.setAlignment(textAlignment_);
  return layout_;
}

void TextView::layoutSubviews() {
  // Empty text is not measured; the content is then just the two insets, 16 points high.
  const float textHeight = text_.empty() ? 0 : layout().size().height;
  setContentSize({bounds().width(), std::ceil(textHeight + 2 * kTextInset)});
}

void TextView::drawContent(graphics::Canvas& canvas) {
  if (text_.empty()) {
    return;
  }
  canvas.drawText(layout(), {kTextInset, kTextInset}, textColor_);
}

}  // namespace ui
