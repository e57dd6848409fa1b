#pragma once

#include <cairo.h>

#include <optional>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/graphics/image.h"
#include "platform/graphics/text_layout.h"

namespace graphics {

struct TextShadow {
  base::Color color;
  base::Size offset;
};

// A thin layer over a cairo context for the renderer and the widgets, in points. Colours are
// clamped to 0..1 when painted. Every paint is multiplied by the canvas's alpha (the opacity
// of a view that needs no group of its own). The canvas does not own the context.
class Canvas {
 public:
  explicit Canvas(cairo_t* context) : context_(context) {}

  cairo_t* context() const { return context_; }

  void save();
  void restore();
  void translate(float dx, float dy);
  void clipToRect(base::Rect rect);
  // False when the rect lies wholly outside the current clip: nothing drawn there shows.
  bool isVisible(base::Rect rect) const;

  float alpha() const { return alpha_; }
  void setAlpha(float alpha) { alpha_ = alpha; }
  // Everything painted until the matching pop is composited as one layer with that alpha.
  void pushAlphaGroup();
  void popAlphaGroup(float alpha);

  void fillRect(base::Rect rect, base::Color color);
  void fillRoundedRect(base::Rect rect, float radius, base::Color color);
  // A vertical gradient from top to bottom, in a rounded rect (radius 0 for a plain one).
  void fillVerticalGradient(base::Rect rect, float radius, base::Color top, base::Color bottom);
  // The line lies inside the rect.
  void strokeRoundedRect(base::Rect rect, float radius, float lineWidth, base::Color color);
  void strokeLine(base::Point from, base::Point to, float lineWidth, base::Color color);

  // Scaled to fill the rect; an empty image draws nothing.
  void drawImage(const Image& image, base::Rect rect, float alpha = 1);

  // The layout's first line starts at origin; a shadow is a sharp copy at its offset, under
  // the text. The text is painted once per look, scale and place within a device pixel and
  // kept with the layout, so that drawing it again in a steady frame copies pixels.
  void drawText(TextLayout& layout, base::Point origin, base::Color color,
                const std::optional<TextShadow>& shadow = std::nullopt);

 private:
  static TextLayout::Painted* paintedText(TextLayout& layout, base::Color color,
                                          const std::optional<TextShadow>& shadow, double scale,
                                          base::Point phase);
  void setSource(base::Color color, float alpha = 1);
  void roundedRectPath(base::Rect rect, float radius);

  cairo_t* context_;
  float alpha_ = 1;
};

}  // namespace graphics
