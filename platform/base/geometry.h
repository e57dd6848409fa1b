/*
 * Float geometry in which a rectangle is an origin and a size, with its far edges computed by
 * adding the two. Sizes are stored as given, even negative ones, so emptiness is tested for rather
 * than prevented. A rectangle of zero or negative width or height contains no point and intersects
 * nothing.
 */
#pragma once

namespace base {

struct Point {
  float x = 0;
  float y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  float width = 0;
  float height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(float x, float y, float width, float height) : origin{x, y}, size{width, height} {}
  Rect(Point origin, Size size) : origin(origin), size(size) {}

  float x() const { return origin.x; }
  float y() const { return origin.y; }
  float width() const { return size.width; }
  float height() const { return size.height; }
  float maxX() const { return origin.x + size.width; }
  float maxY() const { return origin.y + size.height; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

  // A point on the right or bottom edge lies outside, so that abutting rects never share a point.
  bool contains(Point point) const {
    return point.x >= origin.x && point.x < maxX() && point.y >= origin.y && point.y < maxY();
  }
  Rect offsetBy(float dx, float dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
  Rect intersection(const Rect& other) const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// The overlap runs from the larger near edge to the smaller far edge: (0, 0, 10, 10) and (5, 5,
// 10, 10) give (5, 5, 5, 5).
inline Rect Rect::intersection(const Rect& other) const {
  const float left = origin.x > other.origin.x ? origin.x : other.origin.x;
  const float top = origin.y > other.origin.y ? origin.y : other.origin.y;
  const float right = maxX() < other.maxX() ? maxX() : other.maxX();
  const float bottom = maxY() < other.maxY() ? maxY() : other.maxY();
  // Rectangles that merely touch give the zero rectangle, which does not keep their position.
  if (right <= left || bottom <= top) {
    return {};
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace base
