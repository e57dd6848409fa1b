#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace testsupport {

// HTTP's two zlib encodings: "gzip", and "deflate", which is the zlib format.
enum class Compression { gzip, deflate };

inline const char* contentEncodingOf(Compression compression) {
  return compression == Compression::gzip ? "gzip" : "deflate";
}

inline std::string compressed(std::string_view text, Compression compression) {
  // zlib's window bits: 15, plus 16 for the gzip wrapper.
  const int windowBits = compression == Compression::gzip ? 15 + 16 : 15;
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib cannot start");
  }
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("zlib cannot compress");
  return out;
}

}  // namespace testsupport
