#pragma once

#include <memory>
#include <string>

#include "platform/base/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/view.h"

namespace ui {

// A text in a frame, as the old platform's label: one line by default, centred vertically,
// cut at the line count (0: as many as fit the frame) with an ellipsis when the break mode
// truncates. Lays its text out with the same engine that graphics::measureText uses, when
// it is first drawn or asked where its text lies, and again only when the text, font, width
// or a layout setting changes; it lets the layout go when it leaves its window, so that only
// labels in sight hold one (a catalogue keeps hundreds of thousands of labels, of which a
// few rows are shown). The background is opaque white by default; takes no touches by
// default.
class Label : public View {
 public:
  static constexpr graphics::LineBreakMode kDefaultLineBreakMode = graphics::LineBreakMode::tailTruncation;

  Label();
  explicit Label(base::Rect frame);

  std::optional<std::string> shownText() const override { return text_; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const graphics::Font& font() const { return font_; }
  void setFont(const graphics::Font& font);
  base::Color textColor() const { return textColor_; }
  void setTextColor(base::Color color);
  // Clear for none.
  base::Color shadowColor() const { return shadowColor_; }
  void setShadowColor(base::Color color);
  base::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(base::Size offset);
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  graphics::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(graphics::LineBreakMode mode);
  graphics::TextAlignment textAlignment() const { return textAlignment_; }
  void setTextAlignment(graphics::TextAlignment alignment);

  // Where the text is drawn, in bounds coordinates (before the shadow's offset): the laid
  // out size, centred vertically, placed by the alignment.
  base::Rect textRect();

  // The layout that draws the text, set up for the current bounds. The label lets it go when
  // it leaves its window, so the reference is for use at once, not to be kept.
  graphics::TextLayout& textLayout();

  void drawContent(graphics::Canvas& canvas) override;
  bool drawsLayeredContent() const override;

 protected:
  void didMoveToWindow() override;

 private:
  void changed();

  std::string text_;
  graphics::Font font_;
  base::Color textColor_ = base::Color::black();
  base::Color shadowColor_ = base::Color::clear();
  base::Size shadowOffset_{0, -1};
  int numberOfLines_ = 1;
  graphics::LineBreakMode lineBreakMode_ = kDefaultLineBreakMode;
  graphics::TextAlignment textAlignment_ = graphics::TextAlignment::left;
  std::unique_ptr<graphics::TextLayout> layout_;
};

}  // namespace ui
