#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>

#include "platform/base/bytes.h"
#include "platform/graphics/image.h"

// The codecs behind Image. Each decoder logs why it gives nothing; each encoder logs why it
// gives no bytes.
namespace graphics::codecs {

bool looksLikePng(const base::Bytes& bytes);
bool looksLikeJpeg(const base::Bytes& bytes);
bool looksLikeGif(const base::Bytes& bytes);

// Straight into the picture's own surface, with no copy of the pixels in between.
Image decodePng(const base::Bytes& bytes);
std::optional<RgbaPixels> decodeJpeg(const base::Bytes& bytes);
// The first frame, laid on the GIF's canvas, transparent where the frame leaves it bare.
std::optional<RgbaPixels> decodeGif(const base::Bytes& bytes);

base::Bytes encodePng(const Image& image, PngContent content);
// quality: libjpeg's scale, 1 to 100.
base::Bytes encodeJpeg(const RgbaPixels& pixels, int quality);

// Whether an image of this size may be made at all; logs when it may not.
bool withinLimits(long long width, long long height);

// Row y of an ARGB32 surface: one native-endian word 0xAARRGGBB a pixel, premultiplied.
std::uint32_t* rowOf(cairo_surface_t* surface, int y);
// A surface a picture can be made of; null, and logged, where there can be none.
SurfacePtr newSurface(int width, int height);
// The picture of a surface whose rows hold straight RGBA, four bytes a pixel: each pixel
// becomes cairo's premultiplied word where its bytes were.
Image fromRgbaInPlace(SurfacePtr surface);

}  // namespace graphics::codecs
