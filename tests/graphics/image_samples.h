#pragma once

#include <gif_lib.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/graphics/image.h"

// Pictures made on the spot by the libraries' own encoders, so that every test shows in
// its own lines what the bytes hold.
namespace graphics::samples {

using Rgba = std::array<std::uint8_t, 4>;

// A smooth, deterministic picture whose neighbouring pixels differ. With alpha, pixel n
// (counted row by row) has alpha n modulo 256.
RgbaPixels gradient(int width, int height, bool withAlpha);
Rgba pixelAt(const RgbaPixels& pixels, int x, int y);

// A PNG of any format that libpng's simplified writer takes; colormap for colour-mapped ones.
base::Bytes png(png_uint_32 format, int width, int height, const base::Bytes& samples,
                const base::Bytes& colormap = {});
// A PNG stream that declares width x height and stops in its first IDAT chunk.
base::Bytes pngDeclaring(int width, int height);
// A grey-scale (one channel) JPEG.
base::Bytes grayJpeg(int width, int height, const base::Bytes& levels);

struct GifFrame {
  // indices: line by line, in the order they are written to the stream (for an interlaced
  // frame, the order of its passes).
  GifFrame(int left, int top, int width, int height, std::vector<GifPixelType> indices)
      : left(left), top(top), width(width), height(height), indices(std::move(indices)) {}

  int left;
  int top;
  int width;
  int height;
  std::vector<GifPixelType> indices;
  int transparentIndex = NO_TRANSPARENT_COLOR;
  bool interlaced = false;
  std::vector<GifColorType> localColours;  // empty: the frame uses the global table
};
// globalColours may be empty (no global table); colour tables hold a power of two entries.
base::Bytes gif(int screenWidth, int screenHeight, const std::vector<GifColorType>& globalColours,
                const std::vector<GifFrame>& frames);

}  // namespace graphics::samples
