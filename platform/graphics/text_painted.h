#pragma once

#include <optional>

#include "platform/base/color.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/image.h"
#include "platform/graphics/text_layout.h"

namespace graphics {

// A layout's text, with its shadow, painted once into a surface at one device scale, so
// that a steady frame paints a picture instead of laying out glyphs (which costs time and
// allocations in cairo on every call).
struct TextLayout::Painted {
  base::Color color;
  std::optional<TextShadow> shadow;
  double scale = 1;
  // Where the layout's origin lies within its device pixel.
  base::Point phase;
  // Where the surface's top left pixel lies from the layout's origin, in device pixels.
  int left = 0;
  int top = 0;
  SurfacePtr surface;

  bool matches(base::Color otherColor, const std::optional<TextShadow>& otherShadow, double otherScale,
               base::Point otherPhase) const {
    const bool sameShadow = shadow.has_value() == otherShadow.has_value() &&
                            (!shadow || (shadow->color == otherShadow->color && shadow->offset == otherShadow->offset));
    return color == otherColor && sameShadow && scale == otherScale && phase == otherPhase;
  }
};

}  // namespace graphics
