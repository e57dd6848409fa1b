#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/graphics/image.h"

namespace testsupport {

// One pixel, straight (not premultiplied) eight-bit channels.
struct Pixel {
  int red = 0;
  int green = 0;
  int blue = 0;
  int alpha = 0;

  static Pixel of(base::Color color);
  friend bool operator==(const Pixel&, const Pixel&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Pixel& pixel);
};

// How far apart two pixels are: the largest difference of a channel.
int distance(const Pixel& a, const Pixel& b);

// A rendered screen, probed in points (a point covers scale by scale pixels; a probe reads
// the pixel at the point's centre).
class Screen {
 public:
  Screen(graphics::Image image, float scale);

  const graphics::Image& image() const { return image_; }
  float scale() const { return scale_; }
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }

  Pixel pixel(int x, int y) const;
  // The pixel under the point (x, y) in points.
  Pixel at(float x, float y) const;
  Pixel at(base::Point point) const { return at(point.x, point.y); }

  // The smallest rect (in points, whole pixels) holding every pixel of the region that is
  // farther than tolerance from the background colour; nullopt when there is none.
  std::optional<base::Rect> inkBounds(base::Rect region, base::Color background, int tolerance = 24) const;
  int countPixels(base::Rect region, const std::function<bool(const Pixel&)>& test) const;
  bool hasInk(base::Rect region, base::Color background, int tolerance = 24) const {
    return inkBounds(region, background, tolerance).has_value();
  }

  // For looking at a failure: writes a PNG.
  void save(const std::filesystem::path& path) const;

 private:
  graphics::Image image_;
  float scale_;
  int width_ = 0;
  int height_ = 0;
  graphics::RgbaPixels pixels_;
};

// For EXPECT_TRUE: the pixel is within tolerance of the colour (alpha included).
testing::AssertionResult pixelNear(const Pixel& actual, base::Color expected, int tolerance = 8);

}  // namespace testsupport
