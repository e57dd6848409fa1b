/*
 * Recognises GIF data held in memory and decodes its first frame to straight RGBA through giflib.
 * decodeGif walks the records in stream order: extensions met before the first image descriptor
 * may set the transparent index, and that descriptor hands over to readFirstFrame, which ends the
 * walk. giflib pulls its input through readFromMemory from a reader on decodeGif's stack. A giflib
 * error is logged through failed and becomes nullopt.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/graphics/image_codecs.h"

namespace graphics::codecs {

namespace {

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// Refers to the caller's bytes without copying them, so they must outlive the giflib handle that
// reads through this.
struct MemoryReader {
  const base::Bytes& bytes;
  std::size_t offset = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  // The count is capped at what is left, so offset never passes the end and the subtraction cannot
  // wrap. With 10 bytes left and 256 asked for, 10 are copied and returned, and giflib takes the
  // short count as a read error.
  const std::size_t count = std::min(static_cast<std::size_t>(length), reader->bytes.size() - reader->offset);
  std::memcpy(buffer, reader->bytes.data() + reader->offset, count);
  reader->offset += count;
  return static_cast<int>(count);
}

// Returning nullopt_t lets a decoder log and give up in one return statement. GifErrorString gives
// null for codes it does not know, hence the numeric fallback.
std::nullopt_t failed(int error) {
  const char* text = GifErrorString(error);
  base::log(std::string("Image: GIF error: ") + (text ? text : "unknown error " + std::to_string(error)));
  return std::nullopt;
}

// Reads one extension; a graphic control block sets the transparent index of the next frame.
bool readExtension(GifFileType* gif, int& transparentIndex) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  GraphicsControlBlock control;
  // block[0] is the sub-block's length and its data starts at block + 1. The block is null when
  // the extension carries no data.
  if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
    // This is NO_TRANSPARENT_COLOR when the control block declares none, so a later block also
    // cancels an earlier one's index.
    transparentIndex = control.TransparentColor;
  }
  // The remaining sub-blocks must be consumed up to the null that ends them; otherwise the next
  // record type would be read from the middle of this extension.
  while (block) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// The canvas rows in the order the frame's lines arrive: interlaced frames come in four
// passes, every eighth row from 0, every eighth from 4, every fourth from 2, every second from 1.
std::vector<int> lineOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr int kStarts[] = {0, 4, 2, 1};
  constexpr int kSteps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    // A height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A pass that starts at or
    // below the bottom edge adds nothing.
    for (int y = kStarts[pass]; y < height; y += kSteps[pass]) rows.push_back(y);
  }
  return rows;
}

std::optional<RgbaPixels> readFirstFrame(GifFileType* gif, int transparentIndex) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return failed(gif->Error);
  const GifImageDesc& frame = gif->Image;
  // The frame's own colour table takes precedence over the one for the whole file.
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colours) {
    base::log("Image: the GIF's first frame has no colour table");
    return std::nullopt;
  }
  // Some writers declare a canvas smaller than the frame; the canvas then grows to hold it.
  const long long width = std::max<long long>(gif->SWidth, static_cast<long long>(frame.Left) + frame.Width);
  // Summed as long long so that the addition cannot overflow an int. A canvas 100 high with a
  // frame 90 high at top 20 grows to 110.
  const long long height = std::max<long long>(gif->SHeight, static_cast<long long>(frame.Top) + frame.Height);
  // The frame is checked by itself too, since a frame with no width or height would be hidden by a
  // valid canvas. Both checks come before the pixel buffer is allocated.
  if (!withinLimits(frame.Width, frame.Height) || !withinLimits(width, height)) return std::nullopt;

  RgbaPixels pixels{static_cast<int>(width), static_cast<int>(height),
                    base::Bytes(static_cast<std::size_t>(width * height * 4), 0)};
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  for (const int row : lineOrder(frame.Height, frame.Interlace)) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return failed(gif->Error);
    std::uint8_t* target =
        pixels.rgba.data() + (static_cast<std::size_t>(frame.Top + row) * pixels.width + frame.Left) * 4;
    for (const GifPixelType index : line) {
      // Skipped pixels keep the buffer's initial zeros and so stay transparent: those of the
      // transparent index, and those whose index lies past the end of the colour table.
      if (index != transparentIndex && index < colours->ColorCount) {
        const GifColorType& colour = colours->Colors[index];
        target[0] = colour.Red;
        target[1] = colour.Green;
        target[2] = colour.Blue;
        target[3] = 255;
      }
      target += 4;
    }
  }
  return pixels;
}

}  // namespace

bool looksLikeGif(const base::Bytes& bytes) {
  // Data shorter than six bytes gives a shorter view, which equals neither stamp.
  const std::string_view head = base::viewOf(bytes).substr(0, 6);
  return head == GIF87_STAMP || head == GIF89_STAMP;
}

std::optional<RgbaPixels> decodeGif(const base::Bytes& bytes) {
  MemoryReader reader{bytes};
  int error = D_GIF_SUCCEEDED;
  // giflib keeps the address of reader, so reader is declared first and outlives the handle. The
  // error variable serves a failed open only; once a handle exists, errors are read from
  // gif->Error.
  const GifPtr gif(DGifOpen(&reader, readFromMemory, &error));
  if (!gif) return failed(error);
  int transparentIndex = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return failed(gif->Error);
    if (record == IMAGE_DESC_RECORD_TYPE) return readFirstFrame(gif.get(), transparentIndex);
    if (record == TERMINATE_RECORD_TYPE) {
      base::log("Image: the GIF holds no frame");
      return std::nullopt;
    }
    if (record == EXTENSION_RECORD_TYPE && !readExtension(gif.get(), transparentIndex)) return failed(gif->Error);
  }
}

}  // namespace graphics::codecs
