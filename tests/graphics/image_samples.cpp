/*
 * Encodes test pictures into byte vectors with libpng, libjpeg and giflib, and offers a gradient
 * and a pixel reader to compare against. Each encoder function takes plain samples, lets the
 * library write into memory and returns an owned base::Bytes. PNG and GIF failures that the
 * libraries report through return values become exceptions by way of check(), so a broken sample
 * stops a test early rather than passing for a decoder result.
 */
#include "tests/graphics/image_samples.h"

#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace graphics::samples {

namespace {

struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using MapPtr = std::unique_ptr<ColorMapObject, MapFree>;

// A null result for an empty list is what giflib takes as "no table here". GifMakeMapObject
// returns null for a count such as 3, which becomes an exception.
MapPtr colourMap(const std::vector<GifColorType>& colours) {
  if (colours.empty()) return nullptr;
  MapPtr map(GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
  if (!map) throw std::invalid_argument("a GIF colour table holds a power of two entries");
  return map;
}

// giflib's write callback: UserData is the vector handed to EGifOpen, which must outlive the
// handle. Returning a count other than length would be taken as a write error.
int appendToBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* bytes = static_cast<base::Bytes*>(gif->UserData);
  bytes->insert(bytes->end(), data, data + length);
  return length;
}

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

RgbaPixels gradient(int width, int height, bool withAlpha) {
  RgbaPixels pixels{width, height, base::Bytes(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = &pixels.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // Spreads 0 to 255 over the side: width 4 gives 0, 85, 170, 255. The max keeps a side of one
      // pixel from dividing by zero and yields 0.
      pixel[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
      pixel[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
      pixel[2] = static_cast<std::uint8_t>((x + y) * 255 / std::max(1, width + height - 2));
      pixel[3] = withAlpha ? static_cast<std::uint8_t>(y * width + x) : 255;
    }
  }
  return pixels;
}

Rgba pixelAt(const RgbaPixels& pixels, int x, int y) {
  // The offset is checked against the whole vector, not against the row: an x equal to the width
  // reads the first pixel of the next row.
  const std::uint8_t* pixel = &pixels.rgba.at((static_cast<std::size_t>(y) * pixels.width + x) * 4);
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

base::Bytes png(png_uint_32 format, int width, int height, const base::Bytes& samples, const base::Bytes& colormap) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // Colour map bytes divided by channels per entry: 12 bytes of RGB make 4 entries.
  image.colormap_entries = static_cast<png_uint_32>(colormap.size() / PNG_IMAGE_SAMPLE_CHANNELS(format));
  png_alloc_size_t size = 0;
  const void* map = colormap.empty() ? nullptr : colormap.data();
  // The first pass only measures, so that the vector can be sized for the second. image.message is
  // an array inside image, so check() sees the text that the call has just put there.
  check(png_image_write_get_memory_size(image, size, 0, samples.data(), 0, map), image.message);
  base::Bytes bytes(size);
  check(png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, map), image.message);
  bytes.resize(size);
  return bytes;
}

base::Bytes pngDeclaring(int width, int height) {
  base::Bytes bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp writer, png_bytep data, size_t length) {
        auto* out = static_cast<base::Bytes*>(png_get_io_ptr(writer));
        out->insert(out->end(), data, data + length);
      },
      [](png_structp) {});
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows that do not compress fill libpng's buffer, which then goes out as an IDAT chunk.
  base::Bytes row(static_cast<std::size_t>(width));
  // A fixed seed gives the same noise on each run, and the state carries on from row to row. The
  // first step makes 1103527590, whose bits from 16 up, cut to a byte, give 198.
  unsigned state = 1;
  for (int y = 0; y < std::min(height, 4); ++y) {
    for (std::uint8_t& sample : row) sample = static_cast<std::uint8_t>((state = state * 1103515245 + 12345) >> 16);
    png_write_row(png, row.data());
  }
  // Without png_write_end no IEND chunk is written, so the stream simply stops. At most four rows
  // were written, however large the declared height.
  png_destroy_write_struct(&png, &info);
  return bytes;
}

base::Bytes grayJpeg(int width, int height, const base::Bytes& levels) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The standard error manager ends the process on a fatal error, so there is no return value to
  // check here.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(levels.data() + static_cast<std::size_t>(info.next_scanline) * width);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // buffer and size are final only after jpeg_finish_compress. The memory was allocated by the
  // library with malloc and belongs to the caller, hence the copy and the free.
  base::Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

base::Bytes gif(int screenWidth, int screenHeight, const std::vector<GifColorType>& globalColours,
                const std::vector<GifFrame>& frames) {
  base::Bytes bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, appendToBytes, &error);
  check(gif != nullptr, "EGifOpen");
  // Must precede the screen descriptor, since the signature goes out with it; graphics control
  // extensions belong to GIF89a.
  EGifSetGifVersion(gif, true);
  const MapPtr global = colourMap(globalColours);
  bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, global.get()) == GIF_OK;
  for (const GifFrame& frame : frames) {
    if (frame.transparentIndex != NO_TRANSPARENT_COLOR) {
      GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 10, frame.transparentIndex};
      GifByteType extension[4];
      const std::size_t length = EGifGCBToExtension(&control, extension);
      // A graphics control extension applies to the image that follows it, so it has to be written
      // before that frame's descriptor.
      ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
    }
    const MapPtr local = colourMap(frame.localColours);
    ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                                local.get()) == GIF_OK;
    std::vector<GifPixelType> line;
    for (int row = 0; row < frame.height && ok; ++row) {
      // EGifPutLine takes a mutable line and may mask its values in place, so each row is copied
      // out of the const frame. Row 1 of a frame 2 wide takes indices 2 and 3.
      line.assign(frame.indices.begin() + row * frame.width, frame.indices.begin() + (row + 1) * frame.width);
      ok = EGifPutLine(gif, line.data(), frame.width) == GIF_OK;
    }
  }
  // The close stands left of && so that it also runs after a failed write; it writes the trailer
  // and releases the handle.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  check(ok, "writing the GIF");
  return bytes;
}

}  // namespace graphics::samples
