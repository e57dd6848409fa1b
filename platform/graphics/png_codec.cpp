#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/graphics/image_codecs.h"

// Reading goes through libpng's simplified interface, which keeps its setjmp/longjmp inside
// the library. Writing needs the full interface for its speed settings; its one longjmp
// target is writePngRows.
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

[[noreturn]] void reportPngError(png_structp png, png_const_charp message) {
  base::log(std::string("Image: PNG error: ") + message);
  png_longjmp(png, 1);
}

void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<base::Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// libpng reports a write error by a longjmp back into this function, which therefore holds
// nothing that needs a destructor. An opaque picture goes out without its alpha channel.
bool writePngRows(png_structp png, int width, int height, bool opaque, png_bytepp rows, base::Bytes* out) {
  png_infop info = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_info_struct(png, &info);
    return false;
  }
  info = png_create_info_struct(png);
  if (info == nullptr) return false;
  png_set_write_fn(png, out, appendToBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  // The rows are RGBA; an RGB file drops the fourth byte of each pixel.
  if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_info_struct(png, &info);
  return true;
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
  // Screenshots and icons are written while someone waits: a fast deflate level and the
  // cheap "sub" filter take a fifth of the default's time for a few per cent more bytes.
  std::unique_ptr<png_struct, void (*)(png_struct*)> writer(
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, reportPngError, nullptr),
      [](png_struct* png) { png_destroy_write_struct(&png, nullptr); });
  if (!writer) return {};
  std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(pixels.rgba.data()) + y * static_cast<std::size_t>(pixels.width) * 4;
  }
  base::Bytes png;
  png.reserve(pixels.rgba.size() / 4);
  if (!writePngRows(writer.get(), pixels.width, pixels.height, isOpaque(pixels), rows.data(), &png)) return {};
  png.shrink_to_fit();
  return png;
}

}  // namespace graphics::codecs
