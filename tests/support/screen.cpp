/*
 * Turns a rendered image into numbers that tests can compare. The constructor unpacks the image
 * into RGBA bytes once, and the probes read from those bytes: at turns points into pixel indices
 * and hands them to pixel, while inkBounds and countPixels clip a region to the screen and walk
 * its pixels. Colours are compared as eight-bit channels through distance, which pixelNear also
 * uses to explain a mismatch.
 */
#include "tests/support/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace testsupport {

// Clamps before scaling, so a component outside 0 to 1 lands on 0 or 255. Rounding to the nearest
// step makes 0.2 come out as 51.
Pixel Pixel::of(base::Color color) {
  auto channel = [](float value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); };
  return {channel(color.red), channel(color.green), channel(color.blue), channel(color.alpha)};
}

std::ostream& operator<<(std::ostream& out, const Pixel& pixel) {
  return out << "rgba(" << pixel.red << ", " << pixel.green << ", " << pixel.blue << ", " << pixel.alpha << ")";
}

int distance(const Pixel& a, const Pixel& b) {
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue),
                   std::abs(a.alpha - b.alpha)});
}

// The pixels are read from image_, not from the moved-from parameter; that works because image_ is
// declared, and so initialised, before pixels_.
Screen::Screen(graphics::Image image, float scale) : image_(std::move(image)), scale_(scale), pixels_(image_.rgba()) {
  width_ = pixels_.width;
  height_ = pixels_.height;
}

// A probe off the screen marks the test as failed but does not stop it: the caller gets a pixel
// with all channels 0 and carries on.
Pixel Screen::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    ADD_FAILURE() << "pixel (" << x << ", " << y << ") lies outside the " << width_ << "x" << height_ << " screen";
    return {};
  }
  // Rows follow each other with four bytes to a pixel: on a screen 320 wide, pixel (5, 2) starts
  // at byte (2 * 320 + 5) * 4 = 2580.
  const std::uint8_t* p = pixels_.rgba.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Floor rather than a plain cast, which would round -0.5 up to column 0 and hide a probe just off
// the left or top edge.
Pixel Screen::at(float x, float y) const {
  return pixel(static_cast<int>(std::floor(x * scale_)), static_cast<int>(std::floor(y * scale_)));
}

namespace {

struct PixelRange {
  int left;
  int top;
  int right;
  int bottom;
};

// Rounds outwards, so a pixel that the region covers in part is included; right and bottom are
// exclusive. At scale 2, x from 10.25 to 15.25 becomes 20.5 to 30.5 and yields columns 20 to 30.
PixelRange pixelsOf(base::Rect region, float scale, int width, int height) {
  return {std::max(0, static_cast<int>(std::floor(region.x() * scale))),
          std::max(0, static_cast<int>(std::floor(region.y() * scale))),
          std::min(width, static_cast<int>(std::ceil(region.maxX() * scale))),
          std::min(height, static_cast<int>(std::ceil(region.maxY() * scale)))};
}

}  // namespace

std::optional<base::Rect> Screen::inkBounds(base::Rect region, base::Color background, int tolerance) const {
  const Pixel ground = Pixel::of(background);
  const PixelRange range = pixelsOf(region, scale_, width_, height_);
  // The bounds start inside out, so the first pixel that counts as ink replaces all four.
  int left = range.right;
  int top = range.bottom;
  int right = range.left - 1;
  int bottom = range.top - 1;
  for (int y = range.top; y < range.bottom; ++y) {
    for (int x = range.left; x < range.right; ++x) {
      if (distance(pixel(x, y), ground) > tolerance) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < left) {
    return std::nullopt;
  }
  // right and bottom name the last inked pixels, hence the + 1: columns 20 to 29 at scale 2 give x
  // 10 and width 5.
  return base::Rect{left / scale_, top / scale_, (right + 1 - left) / scale_, (bottom + 1 - top) / scale_};
}

int Screen::countPixels(base::Rect region, const std::function<bool(const Pixel&)>& test) const {
  const PixelRange range = pixelsOf(region, scale_, width_, height_);
  int count = 0;
  for (int y = range.top; y < range.bottom; ++y) {
    for (int x = range.left; x < range.right; ++x) {
      count += test(pixel(x, y)) ? 1 : 0;
    }
  }
  return count;
}

void Screen::save(const std::filesystem::path& path) const {
  const base::Bytes png = image_.encodePng();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

testing::AssertionResult pixelNear(const Pixel& actual, base::Color expected, int tolerance) {
  const Pixel wanted = Pixel::of(expected);
  const int off = distance(actual, wanted);
  if (off <= tolerance) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << actual << " is " << off << " away from " << wanted << " (tolerance "
                                     << tolerance << ")";
}

}  // namespace testsupport
