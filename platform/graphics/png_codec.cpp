#include <png.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/base/log.h"
#include "platform/graphics/image_codecs.h"

// libpng's simplified interface keeps its setjmp/longjmp inside the library: every call
// returns, with a message in the png_image on failure, so no C++ frame is ever jumped over.
namespace graphics::codecs {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Frees what libpng holds when a read stops between its begin and finish calls;
// png_image_free does nothing once libpng has freed it itself.
class PngImage {
 public:
  PngImage() { image_.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  png_image* get() { return &image_; }
  png_image* operator->() { return &image_; }

 private:
  png_image image_{};
};

void logPngError(const png_image& image) { base::log(std::string("Image: PNG error: ") + image.message); }

bool isOpaque(const RgbaPixels& pixels) {
  for (std::size_t alpha = 3; alpha < pixels.rgba.size(); alpha += 4) {
    if (pixels.rgba[alpha] != 255) return false;
  }
  return true;
}

base::Bytes withoutAlpha(const RgbaPixels& pixels) {
  base::Bytes rgb(pixels.rgba.size() / 4 * 3);
  for (std::size_t from = 0, to = 0; from < pixels.rgba.size(); from += 4, to += 3) {
    std::copy_n(pixels.rgba.begin() + static_cast<std::ptrdiff_t>(from), 3, rgb.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return rgb;
}

}  // namespace

bool looksLikePng(const base::Bytes& bytes) {
  return bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

std::optional<RgbaPixels> decodePng(const base::Bytes& bytes) {
  PngImage image;
  if (!png_image_begin_read_from_memory(image.get(), bytes.data(), bytes.size())) {
    logPngError(*image.get());
    return std::nullopt;
  }
  if (!withinLimits(image->width, image->height)) return std::nullopt;
  image->format = PNG_FORMAT_RGBA;
  RgbaPixels pixels;
  pixels.width = static_cast<int>(image->width);
  pixels.height = static_cast<int>(image->height);
  pixels.rgba.resize(PNG_IMAGE_SIZE(*image.get()));
  if (!png_image_finish_read(image.get(), nullptr, pixels.rgba.data(), 0, nullptr)) {
    logPngError(*image.get());
    return std::nullopt;
  }
  return pixels;
}

base::Bytes encodePng(const RgbaPixels& pixels) {
  // An opaque picture goes out without its alpha channel: a quarter less data to compress.
  const bool opaque = isOpaque(pixels);
  const base::Bytes rgb = opaque ? withoutAlpha(pixels) : base::Bytes();
  PngImage image;
  image->width = static_cast<png_uint_32>(pixels.width);
  image->height = static_cast<png_uint_32>(pixels.height);
  image->format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  // The bound always suffices, so one pass writes the whole stream.
  base::Bytes png(PNG_IMAGE_PNG_SIZE_MAX(*image.get()));
  png_alloc_size_t written = png.size();
  const void* samples = opaque ? rgb.data() : pixels.rgba.data();
  if (!png_image_write_to_memory(image.get(), png.data(), &written, 0, samples, 0, nullptr)) {
    logPngError(*image.get());
    return {};
  }
  png.resize(written);
  png.shrink_to_fit();
  return png;
}

}  // namespace graphics::codecs
