#pragma once

#include "platform/base/color.h"

namespace ui {

// The slate blue of a bar (toolbar, bar-style segmented control) without a tint.
constexpr base::Color kDefaultBarColor{0.43f, 0.52f, 0.64f, 1};

// From a towards b by amount (0: a, 1: b); alpha stays a's.
constexpr base::Color mix(base::Color a, base::Color b, float amount) {
  return {a.red + (b.red - a.red) * amount, a.green + (b.green - a.green) * amount,
          a.blue + (b.blue - a.blue) * amount, a.alpha};
}

// The colour's components scaled by factor (below 1 darker); alpha stays.
constexpr base::Color darken(base::Color color, float factor) {
  return {color.red * factor, color.green * factor, color.blue * factor, color.alpha};
}

}  // namespace ui
