#pragma once

#include <optional>

#include "platform/base/bytes.h"
#include "platform/graphics/image.h"

// The codecs behind Image. Each decoder logs why it gives nothing; each encoder logs why it
// gives no bytes.
namespace graphics::codecs {

bool looksLikePng(const base::Bytes& bytes);
bool looksLikeJpeg(const base::Bytes& bytes);
bool looksLikeGif(const base::Bytes& bytes);

std::optional<RgbaPixels> decodePng(const base::Bytes& bytes);
std::optional<RgbaPixels> decodeJpeg(const base::Bytes& bytes);
// The first frame, laid on the GIF's canvas, transparent where the frame leaves it bare.
std::optional<RgbaPixels> decodeGif(const base::Bytes& bytes);

base::Bytes encodePng(const RgbaPixels& pixels);
// quality: libjpeg's scale, 1 to 100.
base::Bytes encodeJpeg(const RgbaPixels& pixels, int quality);

// Whether an image of this size may be made at all; logs when it may not.
bool withinLimits(long long width, long long height);

}  // namespace graphics::codecs
