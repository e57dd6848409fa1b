#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/base/bytes.h"
#include "platform/base/geometry.h"

namespace graphics {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Straight (not premultiplied) RGBA, four bytes a pixel, rows top to bottom with no padding.
struct RgbaPixels {
  int width = 0;
  int height = 0;
  base::Bytes rgba;
};

// What a picture shows, which decides how its PNG rows are filtered: a drawing (flat colour,
// edges and text, as on a screen) packs best unfiltered; a photograph packs best with each
// byte told from its left neighbour.
enum class PngContent { photograph, drawing };

// A picture as a small value handle: copies share one immutable cairo image surface
// (CAIRO_FORMAT_ARGB32, premultiplied), so an image may be shown by many views and passed
// between threads freely. An empty image is a valid value of size 0x0 that encodes to nothing.
// Every way of making an image gives an empty one, and logs a line, when it cannot.
class Image {
 public:
  static constexpr int kMaxSide = 16384;
  static constexpr std::int64_t kMaxPixels = 64 * 1024 * 1024;

  Image() = default;

  // PNG, JPEG or GIF (its first frame), told apart by the bytes' signature.
  static Image decode(const base::Bytes& bytes);
  static Image fromFile(const std::filesystem::path& path);
  // pixels.rgba must hold exactly width * height * 4 bytes.
  static Image fromRgba(const RgbaPixels& pixels);
  // Adopts a finished drawing; the surface must be a CAIRO_FORMAT_ARGB32 image surface
  // that nobody draws into any more.
  static Image fromSurface(SurfacePtr surface);

  bool isEmpty() const { return !pixels_; }
  // In points: one pixel is one point.
  base::Size size() const;
  // For painting only: the pixels must not be changed. Null for an empty image.
  cairo_surface_t* surface() const;
  RgbaPixels rgba() const;

  base::Bytes encodePng(PngContent content = PngContent::photograph) const;
  // quality runs from 0 to 1; values beyond are clamped. JPEG has no alpha: the colour of
  // each pixel is written as if it were opaque.
  base::Bytes encodeJpeg(float quality) const;

 private:
  struct Pixels;
  explicit Image(std::shared_ptr<const Pixels> pixels) : pixels_(std::move(pixels)) {}

  std::shared_ptr<const Pixels> pixels_;
};

}  // namespace graphics
