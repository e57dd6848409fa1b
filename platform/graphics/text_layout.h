#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/graphics/font.h"

typedef struct _PangoLayout PangoLayout;

namespace graphics {

// Numbered as documents and the old platform number them.
enum class LineBreakMode {
  wordWrap = 0,
  characterWrap = 1,
  clip = 2,
  headTruncation = 3,
  tailTruncation = 4,
  middleTruncation = 5,
};

enum class TextAlignment { left = 0, center = 1, right = 2 };

// A laid-out text: the one engine (Pango at 72 dpi, metrics unhinted so that a layout is the
// same at every scale) that both measures and draws. Lines wrap at the width (words, or
// characters for characterWrap); the layout keeps as many whole lines as the line count and
// the height limit allow, at least one; when text is left over, the truncation modes end
// the last kept line with an ellipsis (tail, head or middle of that line), the other modes
// cut it. The layout is rebuilt only when an input changes, so that drawing the same text
// again costs no layout and (near) no allocation. A layout is used on one thread only: it
// lays out with that thread's own text engine (text_engine.h).
class TextLayout {
 public:
  static constexpr float kUnlimited = 1e9f;

  TextLayout();
  ~TextLayout();
  TextLayout(TextLayout&&) noexcept;
  TextLayout& operator=(TextLayout&&) noexcept;
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  void setText(std::string_view text);
  void setFont(const Font& font);
  // Widths and heights of a million points or more, and ones that are no numbers, set no
  // limit; negative ones count as 0.
  void setWidth(float width);
  // 0 for no limit.
  void setMaxLines(int lines);
  void setMaxHeight(float height);
  void setLineBreakMode(LineBreakMode mode);
  void setAlignment(TextAlignment alignment);

  const std::string& text() const { return text_; }
  const Font& font() const { return font_; }
  float width() const { return width_; }
  int maxLines() const { return maxLines_; }
  float maxHeight() const { return maxHeight_; }
  LineBreakMode lineBreakMode() const { return mode_; }
  TextAlignment alignment() const { return alignment_; }

  // The kept lines: width of the widest, sum of their heights. Zero for an empty text.
  base::Size size() { return linesRect().size; }
  // Where the kept lines lie from the layout's origin (x moves with the alignment).
  base::Rect linesRect();
  // Where their ink lies: glyphs may reach beyond their lines.
  base::Rect inkRect();
  int lineCount();
  // Whether text was left over (and ellipsized or cut).
  bool isTruncated();
  // Height of one line of the font.
  float lineHeight();

  // The Pango layout, laid out, for painting: its first line's top left corner is the
  // layout's origin; lines are aligned within width().
  PangoLayout* pangoLayout();
  // When the Pango layout holds more lines than are kept, the kept ones to draw one by one
  // (Pango line index, x and baseline from the origin); null when the whole layout is drawn.
  struct LinePlacement {
    int index = 0;
    float x = 0;
    float baseline = 0;
  };
  const std::vector<LinePlacement>* cutLines();

 private:
  friend class Canvas;
  struct Lines;
  // The text as last painted, for the canvas to paint again without laying out glyphs.
  struct Painted;
  void invalidate() { laidOut_ = false; }
  void layOut();

  std::string text_;
  Font font_;
  float width_ = kUnlimited;
  int maxLines_ = 0;
  float maxHeight_ = kUnlimited;
  LineBreakMode mode_ = LineBreakMode::wordWrap;
  TextAlignment alignment_ = TextAlignment::left;

  bool laidOut_ = false;
  std::unique_ptr<Lines> lines_;
  std::vector<LinePlacement> placements_;
  std::unique_ptr<Painted> painted_;
};

// The size the text takes in the font, wrapped to constraint.width, with as many whole lines
// as fit in constraint.height (never taller; a height that cannot hold one line gives that
// one line's width and the limit as height), under the break mode: the same rules and engine
// as a label that draws it. An empty text measures 0 by 0.
base::Size measureText(std::string_view text, const Font& font, base::Size constraint, LineBreakMode mode);

// measureText of each text, in their order. A long list is shared out among a few threads
// that end before it returns, each with the text engine every thread has of its own: a
// catalogue fits a hundred thousand names, and the sizes are the ones this thread would get.
std::vector<base::Size> measureTexts(std::span<const std::string_view> texts, const Font& font, base::Size constraint,
                                     LineBreakMode mode);

}  // namespace graphics
