/*
 * Makes, holds and re-encodes pictures kept as premultiplied cairo surfaces. JPEG, GIF and raw
 * RGBA pixels pass through fromRgba, which copies the rows into a new surface, has fromRgbaInPlace
 * premultiply them there and ends in fromSurface, where the shared Pixels is created. rgba() goes
 * the other way and feeds the JPEG encoder. The codecs functions defined here hold the size limits
 * and surface helpers that this path is built on.
 */
#include "platform/graphics/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "platform/base/log.h"
#include "platform/graphics/image_codecs.h"

namespace graphics {

// Sole owner of the surface; images share it through a shared_ptr, so the surface is destroyed
// with the last image that uses it.
struct Image::Pixels {
  SurfacePtr surface;
};

namespace {

// cairo keeps a pixel as one native-endian word 0xAARRGGBB with the colour premultiplied.
// Both conversions round to nearest, so premultiplied -> straight -> premultiplied gives
// back the very same pixel.
std::uint32_t premultiplied(const std::uint8_t* rgba) {
  const std::uint32_t alpha = rgba[3];
  if (alpha == 255) return 0xff000000u | std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
  // Adding 127 before dividing rounds to nearest: channel 200 at alpha 128 gives (25600 + 127) /
  // 255 = 100.
  const auto scale = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
  return alpha << 24 | scale(rgba[0]) << 16 | scale(rgba[1]) << 8 | scale(rgba[2]);
}

// Inverse of premultiplied for one pixel. Channel 100 at alpha 128 gives (25500 + 64) / 128 = 199,
// not the 200 it may have come from, yet 199 premultiplies to 100 again. Only the premultiplied
// value survives the round trip exactly.
void straighten(std::uint32_t pixel, std::uint8_t* rgba) {
  const std::uint32_t alpha = pixel >> 24;
  const auto unscale = [alpha](std::uint32_t channel) -> std::uint8_t {
    if (alpha == 255) return static_cast<std::uint8_t>(channel);
    // Avoids a division by zero; a fully transparent pixel comes back as black, since its colour
    // was lost when premultiplied.
    if (alpha == 0) return 0;
    // The cap matters for a surface whose channel exceeds its alpha, which would otherwise wrap
    // when narrowed to a byte.
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
  };
  rgba[0] = unscale(pixel >> 16 & 0xff);
  rgba[1] = unscale(pixel >> 8 & 0xff);
  rgba[2] = unscale(pixel & 0xff);
  rgba[3] = static_cast<std::uint8_t>(alpha);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

Image decodeBySignature(const base::Bytes& bytes) {
  // decodePng already returns a finished Image, while the other two decoders return pixels that
  // still have to go through fromRgba.
  if (codecs::looksLikePng(bytes)) return codecs::decodePng(bytes);
  std::optional<RgbaPixels> pixels;
  if (codecs::looksLikeJpeg(bytes)) {
    pixels = codecs::decodeJpeg(bytes);
  } else if (codecs::looksLikeGif(bytes)) {
    pixels = codecs::decodeGif(bytes);
  } else {
    base::log("Image: " + std::to_string(bytes.size()) + " bytes are no PNG, JPEG or GIF image");
  }
  return pixels ? Image::fromRgba(*pixels) : Image();
}

// Through stdio rather than a stream, whose buffer throws when the path is a folder.
std::optional<base::Bytes> readFile(const std::filesystem::path& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  base::Bytes bytes;
  std::array<std::uint8_t, 65536> chunk;
  // fread returns 0 both at the end and on an error, so the loop cannot tell them apart. The
  // ferror check after it does, and drops whatever was read before the error.
  while (const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), file.get())) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
  }
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

}  // namespace

namespace codecs {

// Takes long long so that decoders can pass unsigned header sizes and sums without narrowing them
// first.
bool withinLimits(long long width, long long height) {
  if (width <= 0 || height <= 0) {
    base::log("Image: " + std::to_string(width) + "x" + std::to_string(height) + " pixels make no picture");
    return false;
  }
  // The sides are tested first, so the product is formed only from two sides of at most 16384 and
  // cannot overflow. The area limit is 67108864 pixels: 16384x4096 just passes and 16384x4097 does
  // not.
  if (width > Image::kMaxSide || height > Image::kMaxSide || width * height > Image::kMaxPixels) {
    base::log("Image: " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceed the limit of " +
              std::to_string(Image::kMaxSide) + " a side and " + std::to_string(Image::kMaxPixels) + " in all");
    return false;
  }
  return true;
}

// Steps by cairo's stride, which may be larger than width * 4. y is not checked against the
// height.
std::uint32_t* rowOf(cairo_surface_t* surface, int y) {
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                          static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
}

SurfacePtr newSurface(int width, int height) {
  if (!withinLimits(width, height)) return nullptr;
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // cairo reports a failed creation through the status of the surface it returns, not through a
  // null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    base::log(std::string("Image: no surface: ") + cairo_status_to_string(cairo_surface_status(surface.get())));
    return nullptr;
  }
  return surface;
}

// A pixel's four bytes make its word in the same place: the word is computed from them
// before it overwrites them.
Image fromRgbaInPlace(SurfacePtr surface) {
  const int width = cairo_image_surface_get_width(surface.get());
  for (int y = 0; y < cairo_image_surface_get_height(surface.get()); ++y) {
    std::uint32_t* row = rowOf(surface.get(), y);
    const std::uint8_t* rgba = reinterpret_cast<const std::uint8_t*>(row);
    for (int x = 0; x < width; ++x) row[x] = premultiplied(rgba + static_cast<std::ptrdiff_t>(x) * 4);
  }
  // cairo must be told that the pixels were changed behind its back, before anything paints from
  // the surface.
  cairo_surface_mark_dirty(surface.get());
  return Image::fromSurface(std::move(surface));
}

}  // namespace codecs

Image Image::decode(const base::Bytes& bytes) {
  // Running out of memory on a large picture is treated like any other failed decoding. Other
  // exceptions pass through to the caller.
  try {
    return decodeBySignature(bytes);
  } catch (const std::bad_alloc&) {
    base::log("Image: out of memory decoding " + std::to_string(bytes.size()) + " bytes");
    return {};
  }
}

Image Image::fromFile(const std::filesystem::path& path) {
  const std::optional<base::Bytes> bytes = readFile(path);
  if (!bytes) {
    base::log("Image: cannot read " + path.string());
    return {};
  }
  return decode(*bytes);
}

Image Image::fromRgba(const RgbaPixels& pixels) {
  // Comes before the size arithmetic, because a negative side cast to size_t would turn into a
  // huge number.
  if (!codecs::withinLimits(pixels.width, pixels.height)) return {};
  const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
  if (pixels.rgba.size() != rowBytes * static_cast<std::size_t>(pixels.height)) {
    base::log("Image: " + std::to_string(pixels.width) + "x" + std::to_string(pixels.height) + " pixels given with " +
              std::to_string(pixels.rgba.size()) + " bytes of RGBA");
    return {};
  }
  SurfacePtr surface = codecs::newSurface(pixels.width, pixels.height);
  if (!surface) return {};
  for (int y = 0; y < pixels.height; ++y) {
    // Copied row by row because the source rows are packed while the surface's rows lie a stride
    // apart.
    std::memcpy(codecs::rowOf(surface.get(), y), pixels.rgba.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
  }
  return codecs::fromRgbaInPlace(std::move(surface));
}

// Takes ownership in every case: a refused surface is destroyed on return.
Image Image::fromSurface(SurfacePtr surface) {
  // The order matters: null is ruled out before cairo is asked, and type and format are settled
  // before the size is read as that of an image surface.
  if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface.get()) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface.get()) != CAIRO_FORMAT_ARGB32) {
    base::log("Image: the surface is no usable ARGB32 image surface");
    return {};
  }
  if (!codecs::withinLimits(cairo_image_surface_get_width(surface.get()),
                            cairo_image_surface_get_height(surface.get()))) {
    return {};
  }
  // Flushed once here so that readers on any thread never need to touch the surface's state.
  cairo_surface_flush(surface.get());
  return Image(std::make_shared<Pixels>(Pixels{std::move(surface)}));
}

base::Size Image::size() const {
  if (!pixels_) return {};
  return {static_cast<float>(cairo_image_surface_get_width(pixels_->surface.get())),
          static_cast<float>(cairo_image_surface_get_height(pixels_->surface.get()))};
}

// The pointer is borrowed, with no cairo reference added; it stays valid while some copy of this
// image is alive.
cairo_surface_t* Image::surface() const { return pixels_ ? pixels_->surface.get() : nullptr; }

// Builds a new buffer on each call, with the rows packed at width * 4 bytes whatever the surface's
// stride.
RgbaPixels Image::rgba() const {
  if (!pixels_) return {};
  cairo_surface_t* surface = pixels_->surface.get();
  RgbaPixels pixels;
  pixels.width = cairo_image_surface_get_width(surface);
  pixels.height = cairo_image_surface_get_height(surface);
  const std::size_t width = static_cast<std::size_t>(pixels.width);
  pixels.rgba.resize(width * static_cast<std::size_t>(pixels.height) * 4);
  for (int y = 0; y < pixels.height; ++y) {
    const std::uint32_t* row = codecs::rowOf(surface, y);
    std::uint8_t* target = pixels.rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::size_t x = 0; x < width; ++x) straighten(row[x], target + x * 4);
  }
  return pixels;
}

base::Bytes Image::encodePng(PngContent content) const {
  if (!pixels_) return {};
  return codecs::encodePng(*this, content);
}

base::Bytes Image::encodeJpeg(float quality) const {
  if (!pixels_) return {};
  // NaN compares false with everything; it is taken as the top, like any value above it.
  const float clamped = std::isnan(quality) ? 1.0f : std::clamp(quality, 0.0f, 1.0f);
  // Maps 0 to 1 onto libjpeg's 1 to 100: 0.856 becomes 86, while 0.004 rounds to 0 and is raised
  // to 1.
  return codecs::encodeJpeg(rgba(), std::max(1, static_cast<int>(std::lround(clamped * 100))));
}

}  // namespace graphics
