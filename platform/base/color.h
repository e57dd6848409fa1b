#pragma once

namespace base {

// Components are kept as given, unclamped: documents may hold values outside 0..1 and the
// drawing layer decides what they mean.
struct Color {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 0;

  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color gray(float white, float alpha = 1) { return {white, white, white, alpha}; }

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace base
