/*
 * Hands damaged, cut and oversized streams to Image::decode and checks that it returns an empty
 * image and logs the reason. The helpers start from valid streams and then shorten them, flip bits
 * or overwrite the declared size, so that decoding gets past the signature and stops at a chosen
 * place. A second test tries many cuts and pseudo-random damage, and the last one decodes a
 * picture exactly at the side limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/base/log.h"
#include "platform/graphics/image.h"
#include "tests/graphics/image_samples.h"

namespace graphics {
namespace {

base::Bytes firstPart(const base::Bytes& bytes, double share) {
  // The byte count is cut to a whole number: 0.6 of 101 bytes keeps 60. The share must lie between
  // 0 and 1, or the range would leave the buffer.
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * share)};
}

// A picture that compresses badly, so that cutting its stream cuts its pixel data.
Image noise() {
  RgbaPixels pixels{64, 64, {}};
  // A fixed start value gives the same picture on each run, so a failing case can be repeated.
  unsigned state = 12345;
  for (int i = 0; i < 64 * 64 * 4; ++i) {
    state = state * 1103515245 + 12345;
    // Each fourth byte is alpha and stays 255. The colours come from bits 16 to 23 of the state,
    // because the low bits of such a generator repeat after short periods.
    pixels.rgba.push_back(i % 4 == 3 ? 255 : static_cast<std::uint8_t>(state >> 16));
  }
  return Image::fromRgba(pixels);
}

base::Bytes withByteFlipped(base::Bytes bytes, std::size_t offset) {
  // Flipping with a nonzero mask always changes the byte, and at throws if the offset lies past
  // the end.
  bytes.at(offset) ^= 0x55;
  return bytes;
}

// Writes width and height into the first baseline frame header of a JPEG stream.
base::Bytes jpegDeclaring(int width, int height) {
  base::Bytes jpeg = noise().encodeJpeg(0.5f);
  const std::uint8_t frameMarker[] = {0xff, 0xc0};
  const auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(frameMarker), std::end(frameMarker));
  // Marker, segment length and sample precision take the first five bytes; then come height and
  // width, high byte first. 9000 is 0x2328 and is written as 0x23, 0x28.
  frame[5] = static_cast<std::uint8_t>(height >> 8);
  frame[6] = static_cast<std::uint8_t>(height);
  frame[7] = static_cast<std::uint8_t>(width >> 8);
  frame[8] = static_cast<std::uint8_t>(width);
  return jpeg;
}

// Writes width and height into a GIF's logical screen.
base::Bytes gifDeclaring(int width, int height) {
  base::Bytes gif = samples::gif(2, 2, {{0, 0, 0}, {9, 9, 9}}, {samples::GifFrame(0, 0, 2, 2, {0, 1, 1, 0})});
  // The logical screen follows the six-byte signature: width before height and low byte first, the
  // reverse of JPEG on both counts. 60000 is 0xEA60 and is written as 0x60, 0xEA.
  gif[6] = static_cast<std::uint8_t>(width);
  gif[7] = static_cast<std::uint8_t>(width >> 8);
  gif[8] = static_cast<std::uint8_t>(height);
  gif[9] = static_cast<std::uint8_t>(height >> 8);
  return gif;
}

TEST(ImageBadInput, BytesThatAreNoImageGiveNoImageAndALogLine) {
  const base::Bytes png = noise().encodePng();
  const base::Bytes jpeg = noise().encodeJpeg(0.9f);
  std::vector<GifPixelType> indices(32 * 32);
  // Runs through 0, 3, 2, 1 and repeats, so each index stays inside the table of four colours.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<GifPixelType>(i * 7 % 4);
  const base::Bytes gif =
      samples::gif(32, 32, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {samples::GifFrame(0, 0, 32, 32, indices)});
  // IHDR takes 25 bytes: 4 for the length, 4 for the type, 13 of data and 4 for the checksum. The
  // header-only case therefore cuts at 8 + 25 = 33.
  const std::size_t firstIdatData = 8 + 25 + 8;  // signature, IHDR, then IDAT's length and type

  struct Case {
    std::string name;
    base::Bytes bytes;
    std::string logged;
  };
  // The last three streams declare sizes their data does not fill. The logged size shows that they
  // are refused for what the header says, not for running out of data.
  const Case cases[] = {
      {"empty", {}, "Image: 0 bytes are no PNG, JPEG or GIF image"},
      {"text", base::bytesFromString("<html><body>Not Found</body></html>"), "Image: 35 bytes are no PNG"},
      {"PNG signature only", {png.begin(), png.begin() + 8}, "Image: PNG error: "},
      {"PNG header only", {png.begin(), png.begin() + 33}, "Image: PNG error: "},
      {"truncated PNG", firstPart(png, 0.6), "Image: PNG error: "},
      {"PNG with damaged pixel data", withByteFlipped(png, firstIdatData + 100), "Image: PNG error: "},
      {"JPEG start marker only", {0xff, 0xd8, 0xff}, "Image: JPEG error: "},
      {"truncated JPEG header", {jpeg.begin(), jpeg.begin() + 100}, "Image: JPEG error: "},
      {"truncated JPEG", firstPart(jpeg, 0.6), "Image: JPEG error: Premature end of JPEG file"},
      {"GIF signature only", base::bytesFromString("GIF89a"), "Image: GIF error: "},
      {"truncated GIF", firstPart(gif, 0.6), "Image: GIF error: "},
      {"PNG too wide", samples::pngDeclaring(20000, 60000), "Image: 20000x60000 pixels exceed the limit"},
      {"JPEG of too many pixels", jpegDeclaring(9000, 9000), "Image: 9000x9000 pixels exceed the limit"},
      {"GIF too tall", gifDeclaring(2, 60000), "Image: 2x60000 pixels exceed the limit"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps a line logged by an earlier one from satisfying this one.
    base::LogCapture capture;
    EXPECT_TRUE(Image::decode(c.bytes).isEmpty()) << c.name;
    const std::vector<std::string> lines = capture.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(c.logged); }))
        << c.name << ": " << (lines.empty() ? "nothing logged" : lines.front());
  }
}

// Every cut and a run of damaged bytes of small streams of each format: whatever comes out
// is no image or an image of the declared size, and the sanitizer build sees no bad access.
TEST(ImageBadInput, CutAndDamagedStreamsNeverCrash) {
  const Image source = Image::fromRgba(samples::gradient(8, 8, true));
  const std::vector<base::Bytes> streams = {
      source.encodePng(), source.encodeJpeg(0.7f),
      samples::gif(8, 8, {{0, 0, 0}, {255, 255, 255}}, {samples::GifFrame(0, 0, 8, 8, std::vector<GifPixelType>(64, 1))})};
  base::LogCapture quiet;
  unsigned state = 7;
  for (const base::Bytes& stream : streams) {
    for (std::size_t length = 0; length < stream.size(); ++length) {
      const Image image = Image::decode({stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length)});
      // A cut near the end may still leave a complete picture, so both outcomes are allowed, but
      // not a picture of another size.
      EXPECT_TRUE(image.isEmpty() || image.size() == (base::Size{8, 8})) << "cut at " << length;
    }
    for (int round = 0; round < 300; ++round) {
      base::Bytes damaged = stream;
      for (int flip = 0; flip < 3; ++flip) {
        state = state * 1103515245 + 12345;
        // The first six bytes, a GIF's whole signature, are spared so that decoding gets beyond
        // recognising the format. The offset stays between 6 and the last byte, and the mask
        // between 1 and 255, so each flip changes its byte.
        damaged[6 + (state >> 8) % (damaged.size() - 6)] ^= static_cast<std::uint8_t>(1 + (state >> 24) % 255);
      }
      const Image image = Image::decode(damaged);
      // The damage may hit the size fields, so a size other than 8 by 8 is acceptable here as long
      // as the width keeps to the limit.
      EXPECT_TRUE(image.isEmpty() || image.size().width <= Image::kMaxSide) << "round " << round;
    }
  }
}

TEST(ImageBadInput, SizesAtTheLimitsStillDecode) {
  // One grey row at one byte per pixel reaches the side limit with little memory; the limit itself
  // is still allowed.
  EXPECT_FALSE(Image::decode(samples::png(PNG_FORMAT_GRAY, Image::kMaxSide, 1, base::Bytes(Image::kMaxSide, 7))).isEmpty());
}

}  // namespace
}  // namespace graphics
