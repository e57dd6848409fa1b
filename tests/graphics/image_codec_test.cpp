/*
 * Encodes and decodes pictures as PNG and JPEG and compares the pixels. PNG must return them
 * exactly, JPEG within a tolerance and without alpha. Images hold colours premultiplied by alpha,
 * which is why some tests compare with the source read back through rgba, or with raw surface
 * words, instead of the bytes first given. The last test repeats the work on several threads
 * against results computed beforehand on one.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "platform/graphics/image.h"
#include "tests/graphics/image_samples.h"

namespace graphics {
namespace {

using samples::Rgba;

// Leaves out alpha, each fourth byte, so callers check it separately. Both pictures must have the
// same size, since b is indexed by the length of a.
int largestChannelDifference(const RgbaPixels& a, const RgbaPixels& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    if (i % 4 != 3) largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
  }
  return largest;
}

// The content kind may change how the PNG is written but not what it decodes to, so the lossless
// tests run with both.
constexpr PngContent kContents[] = {PngContent::photograph, PngContent::drawing};

TEST(ImagePng, RoundTripKeepsSizeAndEveryPixelWithItsAlpha) {
  const Image source = Image::fromRgba(samples::gradient(32, 9, true));
  for (const PngContent content : kContents) {
    const base::Bytes png = source.encodePng(content);
    ASSERT_FALSE(png.empty());
    const Image decoded = Image::decode(png);
    EXPECT_EQ(decoded.size(), (base::Size{32, 9}));
    // Compared with the source read back, not with the gradient: premultiplying translucent
    // colours has already rounded them once, and that loss is not the encoder's.
    EXPECT_EQ(decoded.rgba().rgba, source.rgba().rgba);
    EXPECT_EQ(samples::pixelAt(decoded.rgba(), 0, 0)[3], 0);
    EXPECT_EQ(samples::pixelAt(decoded.rgba(), 31, 7)[3], 255);
    // At the three sampled points the gradient's alpha is y * 32 + x: 0 at the origin, 7 * 32 + 31
    // = 255, and here 135.
    EXPECT_EQ(samples::pixelAt(decoded.rgba(), 7, 4)[3], 4 * 32 + 7);
  }
}

TEST(ImagePng, OpaquePixelsComeBackExactlyAsGiven) {
  const RgbaPixels given = samples::gradient(57, 57, false);
  for (const PngContent content : kContents) {
    EXPECT_EQ(Image::decode(Image::fromRgba(given).encodePng(content)).rgba().rgba, given.rgba);
  }
}

std::vector<std::uint32_t> surfaceWords(const Image& image) {
  cairo_surface_t* surface = image.surface();
  std::vector<std::uint32_t> words;
  for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
    // The stride counts bytes, so it is added before the cast to 32-bit words.
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                             y * cairo_image_surface_get_stride(surface));
    // Takes width words from each row and leaves out what the stride adds behind them, since
    // padding is no part of the picture and could differ between equal ones.
    words.insert(words.end(), row, row + cairo_image_surface_get_width(surface));
  }
  return words;
}

// The decoder writes straight into the picture's surface and premultiplies there: the result
// must be the very picture that the same pixels make from memory.
TEST(ImagePng, DecodesToThePictureThePixelsMake) {
  for (const bool withAlpha : {false, true}) {
    const RgbaPixels given = samples::gradient(23, 300, withAlpha);
    const Image decoded = Image::decode(samples::png(PNG_FORMAT_RGBA, given.width, given.height, given.rgba));
    ASSERT_EQ(decoded.size(), (base::Size{23, 300})) << withAlpha;
    // Comparing the surfaces themselves shows differences in the premultiplied values that
    // converting back through rgba might hide.
    EXPECT_EQ(surfaceWords(decoded), surfaceWords(Image::fromRgba(given))) << withAlpha;
  }
}

// The colour type byte of the header: RGB or RGB with alpha.
int colourType(const base::Bytes& png) { return png.size() > 25 ? png[25] : -1; }

TEST(ImagePng, AnOpaquePictureIsWrittenWithoutAlpha) {
  RgbaPixels pixels = samples::gradient(40, 12, false);
  const base::Bytes opaque = Image::fromRgba(pixels).encodePng();
  EXPECT_EQ(colourType(opaque), PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(Image::decode(opaque).rgba().rgba, pixels.rgba);

  // Byte (5 * 40 + 39) * 4 + 3 = 959 is the alpha of the last pixel in row 5. One pixel at 254
  // instead of 255 must be enough to keep the alpha channel.
  pixels.rgba[(5 * 40 + 39) * 4 + 3] = 254;
  const base::Bytes translucent = Image::fromRgba(pixels).encodePng();
  EXPECT_EQ(colourType(translucent), PNG_COLOR_TYPE_RGB_ALPHA);
  EXPECT_EQ(samples::pixelAt(Image::decode(translucent).rgba(), 39, 5)[3], 254);
}

TEST(ImagePng, DecodesEveryColourType) {
  struct Case {
    const char* name;
    png_uint_32 format;
    base::Bytes samples;
    // Palette entries of four bytes each, empty for the other formats. The samples are then
    // indices: {1, 0} makes the first pixel show the second entry, 40, 50, 60, 0.
    base::Bytes colormap;
    Rgba first;
    Rgba second;
  };
  const Case cases[] = {
      {"grey", PNG_FORMAT_GRAY, {0, 200}, {}, {0, 0, 0, 255}, {200, 200, 200, 255}},
      {"grey and alpha", PNG_FORMAT_GA, {90, 0, 255, 77}, {}, {90, 90, 90, 0}, {255, 255, 255, 77}},
      {"RGB", PNG_FORMAT_RGB, {1, 2, 3, 250, 251, 252}, {}, {1, 2, 3, 255}, {250, 251, 252, 255}},
      {"palette with transparency",
       PNG_FORMAT_RGBA_COLORMAP,
       {1, 0},
       {10, 20, 30, 255, 40, 50, 60, 0},
       {40, 50, 60, 0},
       {10, 20, 30, 255}},
  };
  for (const Case& c : cases) {
    const Image image = Image::decode(samples::png(c.format, 2, 1, c.samples, c.colormap));
    ASSERT_EQ(image.size(), (base::Size{2, 1})) << c.name;
    const RgbaPixels pixels = image.rgba();
    // A fully transparent pixel keeps no colour once premultiplied.
    const Rgba first = c.first[3] == 0 ? Rgba{0, 0, 0, 0} : c.first;
    EXPECT_EQ(samples::pixelAt(pixels, 0, 0), first) << c.name;
    // At alpha 77 one step of the stored value is about 255 / 77 = 3.3 steps of colour, so
    // rounding by half a step stays within 2. At 255 nothing is lost.
    const int alpha = c.second[3];
    for (int channel = 0; channel < 4; ++channel) {
      // Premultiplying by a small alpha rounds the colour.
      EXPECT_NEAR(samples::pixelAt(pixels, 1, 0)[channel], c.second[channel], alpha == 255 ? 0 : 2)
          << c.name << " channel " << channel;
    }
  }
}

TEST(ImageJpeg, RoundTripKeepsSizeAndPixelsClose) {
  const Image source = Image::fromRgba(samples::gradient(40, 30, false));
  const Image decoded = Image::decode(source.encodeJpeg(0.9f));
  ASSERT_EQ(decoded.size(), (base::Size{40, 30}));
  const RgbaPixels pixels = decoded.rgba();
  EXPECT_LE(largestChannelDifference(pixels, source.rgba()), 24);
  // The helper above skips alpha, so it is checked here: JPEG stores none, and each pixel must
  // come back opaque.
  for (std::size_t i = 3; i < pixels.rgba.size(); i += 4) ASSERT_EQ(pixels.rgba[i], 255);
}

TEST(ImageJpeg, WritesTranslucentColoursAsIfOpaque) {
  // Fully transparent pixels have no colour left to recover, so the last line of this test expects
  // opaque black.
  const Image translucent = Image::fromRgba({16, 16, base::Bytes(16 * 16 * 4, 0)});
  RgbaPixels pixels{16, 16, {}};
  // At alpha 128 the colour is held as about 100, 50, 25. The encoder has to undo that, or the
  // picture would come back at half its brightness.
  for (int i = 0; i < 16 * 16; ++i) pixels.rgba.insert(pixels.rgba.end(), {200, 100, 50, 128});
  const RgbaPixels decoded = Image::decode(Image::fromRgba(pixels).encodeJpeg(1.0f)).rgba();
  EXPECT_NEAR(samples::pixelAt(decoded, 8, 8)[0], 200, 4);
  EXPECT_NEAR(samples::pixelAt(decoded, 8, 8)[1], 100, 4);
  EXPECT_NEAR(samples::pixelAt(decoded, 8, 8)[2], 50, 4);
  EXPECT_EQ(samples::pixelAt(decoded, 8, 8)[3], 255);
  EXPECT_EQ(samples::pixelAt(Image::decode(translucent.encodeJpeg(1.0f)).rgba(), 3, 3), (Rgba{0, 0, 0, 255}));
}

TEST(ImageJpeg, QualityIsClampedToTheEncodersRange) {
  const Image image = Image::fromRgba(samples::gradient(48, 48, false));
  const base::Bytes top = image.encodeJpeg(1.0f);
  const base::Bytes bottom = image.encodeJpeg(0.0f);
  EXPECT_EQ(image.encodeJpeg(100.0f), top);
  EXPECT_EQ(image.encodeJpeg(1.5f), top);
  EXPECT_EQ(image.encodeJpeg(std::numeric_limits<float>::infinity()), top);
  // NaN fails every ordered comparison, so an ordinary clamp does not settle where it ends up; it
  // is expected to count as the top quality.
  EXPECT_EQ(image.encodeJpeg(std::numeric_limits<float>::quiet_NaN()), top);
  EXPECT_EQ(image.encodeJpeg(-2.0f), bottom);
  EXPECT_GT(top.size(), image.encodeJpeg(0.5f).size());
  EXPECT_GT(image.encodeJpeg(0.5f).size(), bottom.size());
  EXPECT_EQ(Image::decode(bottom).size(), (base::Size{48, 48}));
}

TEST(ImageJpeg, DecodesGreyScale) {
  base::Bytes levels;
  // The first 32 levels fill the upper four rows of eight, so row 0 is dark and row 7 is light.
  for (int i = 0; i < 64; ++i) levels.push_back(i < 32 ? 30 : 220);
  const RgbaPixels pixels = Image::decode(samples::grayJpeg(8, 8, levels)).rgba();
  ASSERT_EQ(pixels.width, 8);
  const Rgba top = samples::pixelAt(pixels, 3, 0);
  const Rgba bottom = samples::pixelAt(pixels, 3, 7);
  EXPECT_NEAR(top[0], 30, 6);
  // Grey has to be spread to three equal channels, even where compression has shifted the level.
  EXPECT_EQ(top[0], top[1]);
  EXPECT_EQ(top[1], top[2]);
  EXPECT_NEAR(bottom[2], 220, 6);
  EXPECT_EQ(bottom[3], 255);
}

TEST(ImageThreads, DecodeAndEncodeOnSeveralThreadsAtOnce) {
  const Image source = Image::fromRgba(samples::gradient(57, 57, true));
  const std::vector<base::Bytes> inputs = {
      source.encodePng(), source.encodeJpeg(0.8f),
      samples::gif(2, 2, {{0, 0, 0}, {255, 255, 255}}, {samples::GifFrame(0, 0, 2, 2, {0, 1, 1, 0})})};
  std::vector<RgbaPixels> expected;
  // Worked out before the threads start, so these results cannot be affected by decoding at the
  // same time.
  for (const base::Bytes& input : inputs) expected.push_back(Image::decode(input).rgba());

  constexpr int kThreads = 8;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it; the rest is shared by reference
    // and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
          const Image image = Image::decode(inputs[i]);
          // Each thread counts in its own element, so no lock is needed.
          if (image.rgba().rgba != expected[i].rgba) ++mismatches[t];
          // PNG is lossless, so a second pass must give the same pixels even for the picture that
          // came from a JPEG.
          if (Image::decode(image.encodePng()).rgba().rgba != expected[i].rgba) ++mismatches[t];
        }
        // Encoding must also be repeatable byte for byte, not just pixel for pixel.
        if (source.encodePng() != inputs[0]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace graphics
