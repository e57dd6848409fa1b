// Pictures as the application takes them from its content and ad servers: PNG, JPEG and
// GIF, told apart by their signature. A decoded picture keeps within the size limits, hands
// over its pixels, paints at the sizes an icon and an advertisement take, and writes as PNG
// and JPEG (as the icon store and the ad image cache do) bytes that decode to its size.

#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/support/fail.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/image.h"

namespace {

using fuzzsupport::fail;
using graphics::Image;

// Writing a picture costs time by its pixels; beyond this many the harness only decodes,
// so that a run spends its time on inputs rather than on the encoders.
constexpr std::int64_t kMostPixelsToWrite = 1 << 20;

void paint(const Image& image, base::Rect rect) {
  const graphics::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 480));
  cairo_t* context = cairo_create(surface.get());
  graphics::Canvas(context).drawImage(image, rect);
  cairo_destroy(context);
}

void expectDecodesToItsSize(const base::Bytes& encoded, const Image& image) {
  if (Image::decode(encoded).size() != image.size()) fail("a written picture decodes to its size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Image image = Image::decode(base::Bytes(data, data + size));
  if (image.isEmpty()) return 0;
  const graphics::RgbaPixels pixels = image.rgba();
  const std::int64_t count = std::int64_t{pixels.width} * pixels.height;
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > Image::kMaxSide ||
      pixels.height > Image::kMaxSide || count > Image::kMaxPixels) {
    fail("a decoded picture keeps within the size limits");
  }
  if (static_cast<std::int64_t>(pixels.rgba.size()) != count * 4) fail("a picture hands over four bytes a pixel");
  if (image.size() != base::Size{static_cast<float>(pixels.width), static_cast<float>(pixels.height)}) {
    fail("a picture's size in points is its size in pixels");
  }
  paint(image, {10, 10, 57, 57});
  paint(image, {10, 56, 300, 250});
  if (count <= kMostPixelsToWrite) {
    expectDecodesToItsSize(image.encodePng(), image);
    expectDecodesToItsSize(image.encodeJpeg(1), image);
  }
  return 0;
}
