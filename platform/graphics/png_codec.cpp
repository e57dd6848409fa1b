#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

bool isOpaque(cairo_surface_t* surface) {
  const int width = cairo_image_surface_get_width(surface);
  for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
    const std::uint32_t* row = rowOf(surface, y);
    if (!std::all_of(row, row + width, [](std::uint32_t pixel) { return pixel >> 24 == 255; })) return false;
  }
  return true;
}

// An opaque pixel's word holds its colour as it stands; the file takes it as three bytes.
void writeRgbRow(const std::uint32_t* pixels, int width, std::uint8_t* rgb) {
  for (int x = 0; x < width; ++x, rgb += 3) {
    rgb[0] = static_cast<std::uint8_t>(pixels[x] >> 16);
    rgb[1] = static_cast<std::uint8_t>(pixels[x] >> 8);
    rgb[2] = static_cast<std::uint8_t>(pixels[x]);
  }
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
// nothing that needs a destructor. rowAt gives each row as the file holds it: RGB for an
// opaque picture, RGBA for any other.
bool writePngRows(png_structp png, int width, int height, bool opaque, PngContent content,
                  const std::function<png_const_bytep(int)>& rowAt, base::Bytes* out) {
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
  png_set_filter(png, PNG_FILTER_TYPE_BASE, content == PngContent::drawing ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rowAt(y));
  png_write_end(png, info);
  png_destroy_info_struct(png, &info);
  return true;
}

}  // namespace

bool looksLikePng(const base::Bytes& bytes) {
  return bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

Image decodePng(const base::Bytes& bytes) {
  PngImage image;
  if (!png_image_begin_read_from_memory(image.get(), bytes.data(), bytes.size())) {
    logPngError(*image.get());
    return {};
  }
  SurfacePtr surface = newSurface(static_cast<int>(image->width), static_cast<int>(image->height));
  if (!surface) return {};
  image->format = PNG_FORMAT_RGBA;
  if (!png_image_finish_read(image.get(), nullptr, cairo_image_surface_get_data(surface.get()),
                             cairo_image_surface_get_stride(surface.get()), nullptr)) {
    logPngError(*image.get());
    return {};
  }
  return fromRgbaInPlace(std::move(surface));
}

base::Bytes encodePng(const Image& image, PngContent content) {
  // Screenshots and icons are written while someone waits: a fast deflate level and a single
  // filter take a fifth of the default's time for a few per cent more bytes. Unfiltered, a
  // screen comes out smaller still and a sixth faster than with the "sub" filter; a photograph
  // twice as large.
  std::unique_ptr<png_struct, void (*)(png_struct*)> writer(
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, reportPngError, nullptr),
      [](png_struct* png) { png_destroy_write_struct(&png, nullptr); });
  if (!writer) return {};
  cairo_surface_t* surface = image.surface();
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const bool opaque = isOpaque(surface);
  const RgbaPixels straight = opaque ? RgbaPixels{} : image.rgba();
  base::Bytes rgbRow(opaque ? static_cast<std::size_t>(width) * 3 : 0);
  const auto rowAt = [&](int y) -> png_const_bytep {
    if (!opaque) return straight.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    writeRgbRow(rowOf(surface, y), width, rgbRow.data());
    return rgbRow.data();
  };
  base::Bytes png;
  png.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (!writePngRows(writer.get(), width, height, opaque, content, rowAt, &png)) return {};
  png.shrink_to_fit();
  return png;
}

}  // namespace graphics::codecs
