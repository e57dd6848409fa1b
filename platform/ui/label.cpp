/*
 * Draws a text centred vertically in its bounds, using a layout object made on demand. Setters
 * only store a value and ask for a repaint; textLayout() copies all settings and the current
 * bounds into the layout at each use, so a resize needs no handling of its own. Drawing and
 * textRect() both go through it.
 */
#include "platform/ui/label.h"

#include "platform/graphics/canvas.h"

namespace ui {

Label::Label() : Label(base::Rect{}) {}

Label::Label(base::Rect frame) : View(frame) {
  setBackgroundColor(base::Color::white());
  setUserInteractionEnabled(false);
}

void Label::changed() { setNeedsRender(); }

void Label::setText(std::string text) {
  text_ = std::move(text);
  changed();
}

void Label::setFont(const graphics::Font& font) {
  font_ = font;
  changed();
}

void Label::setTextColor(base::Color color) {
  textColor_ = color;
  changed();
}

void Label::setShadowColor(base::Color color) {
  shadowColor_ = color;
  changed();
}

void Label::setShadowOffset(base::Size offset) {
  shadowOffset_ = offset;
  changed();
}

void Label::setNumberOfLines(int lines) {
  numberOfLines_ = lines;
  changed();
}

void Label::setLineBreakMode(graphics::LineBreakMode mode) {
  lineBreakMode_ = mode;
  changed();
}

void Label::setTextAlignment(graphics::TextAlignment alignment) {
  textAlignment_ = alignment;
  changed();
}

graphics::TextLayout& Label::textLayout() {
  if (!layout_) layout_ = std::make_unique<graphics::TextLayout>();
  // Each setter only compares; the layout is rebuilt on the next use when one differs.
  const base::Size size = bounds().size;
  layout_->setText(text_);
  layout_->setFont(font_);
  layout_->setWidth(size.width);
  // A negative line count is treated as 0, no limit on lines.
  layout_->setMaxLines(numberOfLines_ < 0 ? 0 : numberOfLines_);
  layout_->setMaxHeight(size.height);
  layout_->setLineBreakMode(lineBreakMode_);
  layout_->setAlignment(textAlignment_);
  return *layout_;
}

void Label::didMoveToWindow() {
  // Nothing is lost: text and settings live in the label's fields, and textLayout() makes a new
  // layout from them when next asked.
  if (window() == nullptr) layout_.reset();
}

base::Rect Label::textRect() {
  const base::Rect lines = textLayout().linesRect();
  return {lines.x(), (bounds().height() - lines.height()) / 2, lines.width(), lines.height()};
}

void Label::drawContent(graphics::Canvas& canvas) {
  if (text_.empty()) {
    return;
  }
  const base::Rect rect = textRect();
  std::optional<graphics::TextShadow> shadow;
  if (shadowColor_.alpha > 0) {
    shadow = graphics::TextShadow{shadowColor_, shadowOffset_};
  }
  // x is 0 because the layout knows the full width and places the lines by the alignment itself.
  canvas.drawText(textLayout(), {0, rect.y()}, textColor_, shadow);
}

// Shadow and text overlap, so a translucent label has to be composited as a group or the shadow
// would show through the letters.
bool Label::drawsLayeredContent() const { return shadowColor_.alpha > 0 && !text_.empty(); }

}  // namespace ui
