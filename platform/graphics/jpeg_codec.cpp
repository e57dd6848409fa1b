#include <cstdio>  // jpeglib.h needs FILE and size_t first.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <array>
#include <csetjmp>
#include <new>
#include <string>

#include "platform/base/log.h"
#include "platform/graphics/image_codecs.h"

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to
// the setjmp in JpegReader::read or JpegWriter::write. Neither those functions nor the
// callbacks below hold anything with a destructor while libjpeg runs, and the libjpeg state
// belongs to the reader or writer object in the caller's frame, whose destructor frees it.
namespace graphics::codecs {

namespace {

struct JpegErrors {
  jpeg_error_mgr manager{};  // first, so that libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void jumpOut(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// libjpeg only warns when the data ends early, and pads the picture with grey; a cut-off
// download must not pass for an image, so that warning ends the decoding here.
void onMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  ++info->err->num_warnings;
  if (info->err->msg_code == JWRN_JPEG_EOF) jumpOut(info);
}

void installErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpOut;
  errors.manager.emit_message = onMessage;
}

void logJpegError(const JpegErrors& errors) { base::log(std::string("Image: JPEG error: ") + errors.message); }

class JpegReader {
 public:
  JpegReader() {
    installErrors(errors_);
    info_.err = &errors_.manager;
  }
  ~JpegReader() { jpeg_destroy_decompress(&info_); }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  bool read(const base::Bytes& bytes, RgbaPixels& pixels);

 private:
  jpeg_decompress_struct info_{};
  JpegErrors errors_;
};

bool JpegReader::read(const base::Bytes& bytes, RgbaPixels& pixels) {
  if (setjmp(errors_.jump) != 0) {
    logJpegError(errors_);
    return false;
  }
  jpeg_create_decompress(&info_);
  jpeg_mem_src(&info_, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info_, TRUE);
  if (!withinLimits(info_.image_width, info_.image_height)) return false;
  info_.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info_);
  pixels.width = static_cast<int>(info_.output_width);
  pixels.height = static_cast<int>(info_.output_height);
  const std::size_t rowBytes = static_cast<std::size_t>(info_.output_width) * 4;
  pixels.rgba.resize(rowBytes * info_.output_height);
  while (info_.output_scanline < info_.output_height) {
    JSAMPROW row = pixels.rgba.data() + rowBytes * info_.output_scanline;
    jpeg_read_scanlines(&info_, &row, 1);
  }
  jpeg_finish_decompress(&info_);
  return true;
}

// Gathers the compressed stream chunk by chunk into the caller's bytes. These callbacks run
// inside libjpeg, so a failed allocation becomes a libjpeg error instead of an exception
// thrown through C frames.
struct JpegDestination {
  jpeg_destination_mgr manager{};  // first, as with JpegErrors
  base::Bytes* bytes = nullptr;
  std::array<JOCTET, 16384> chunk{};
};

JpegDestination& destinationOf(j_compress_ptr info) { return *reinterpret_cast<JpegDestination*>(info->dest); }

void startChunk(j_compress_ptr info) {
  JpegDestination& destination = destinationOf(info);
  destination.manager.next_output_byte = destination.chunk.data();
  destination.manager.free_in_buffer = destination.chunk.size();
}

void keepChunk(j_compress_ptr info, std::size_t count) {
  JpegDestination& destination = destinationOf(info);
  bool kept = true;
  try {
    destination.bytes->insert(destination.bytes->end(), destination.chunk.begin(), destination.chunk.begin() + count);
  } catch (const std::bad_alloc&) {
    kept = false;
  }
  if (!kept) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
}

boolean flushChunk(j_compress_ptr info) {
  // libjpeg asks for the whole buffer to be taken, whatever free_in_buffer says.
  keepChunk(info, destinationOf(info).chunk.size());
  startChunk(info);
  return TRUE;
}

void finishChunks(j_compress_ptr info) {
  keepChunk(info, destinationOf(info).chunk.size() - destinationOf(info).manager.free_in_buffer);
}

class JpegWriter {
 public:
  JpegWriter() {
    installErrors(errors_);
    info_.err = &errors_.manager;
    destination_.manager.init_destination = startChunk;
    destination_.manager.empty_output_buffer = flushChunk;
    destination_.manager.term_destination = finishChunks;
  }
  ~JpegWriter() { jpeg_destroy_compress(&info_); }
  JpegWriter(const JpegWriter&) = delete;
  JpegWriter& operator=(const JpegWriter&) = delete;

  bool write(const RgbaPixels& pixels, int quality, base::Bytes& jpeg);

 private:
  jpeg_compress_struct info_{};
  JpegErrors errors_;
  JpegDestination destination_;
};

bool JpegWriter::write(const RgbaPixels& pixels, int quality, base::Bytes& jpeg) {
  if (setjmp(errors_.jump) != 0) {
    logJpegError(errors_);
    return false;
  }
  jpeg_create_compress(&info_);
  destination_.bytes = &jpeg;
  info_.dest = &destination_.manager;
  info_.image_width = static_cast<JDIMENSION>(pixels.width);
  info_.image_height = static_cast<JDIMENSION>(pixels.height);
  // The fourth byte of each pixel, its alpha, is skipped by libjpeg.
  info_.input_components = 4;
  info_.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info_);
  jpeg_set_quality(&info_, quality, TRUE);
  jpeg_start_compress(&info_, TRUE);
  const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
  while (info_.next_scanline < info_.image_height) {
    // libjpeg takes rows as writable but only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(pixels.rgba.data() + rowBytes * info_.next_scanline);
    jpeg_write_scanlines(&info_, &row, 1);
  }
  jpeg_finish_compress(&info_);
  return true;
}

}  // namespace

bool looksLikeJpeg(const base::Bytes& bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

std::optional<RgbaPixels> decodeJpeg(const base::Bytes& bytes) {
  JpegReader reader;
  RgbaPixels pixels;
  if (!reader.read(bytes, pixels)) return std::nullopt;
  return pixels;
}

base::Bytes encodeJpeg(const RgbaPixels& pixels, int quality) {
  JpegWriter writer;
  base::Bytes jpeg;
  if (!writer.write(pixels, quality, jpeg)) return {};
  return jpeg;
}

}  // namespace graphics::codecs
