/*
 * Builds small GIFs in memory with samples::gif, decodes them through Image::decode and checks
 * single RGBA pixels or the canvas size. Most palettes and index lists are tiny, so the expected
 * colour follows from the numbers in the test itself. Together the cases fix which frame is shown,
 * where it lies on the canvas, which colour table applies, and when decoding gives an empty image
 * and a log line.
 */
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/graphics/image.h"
#include "tests/graphics/image_samples.h"

namespace graphics {
namespace {

using samples::GifFrame;
using samples::Rgba;

// Index 0 is red, 1 green, 2 blue and 3 white. Four entries also satisfy the power-of-two rule for
// GIF colour tables.
const std::vector<GifColorType> kRedGreenBlueWhite = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
constexpr Rgba kRed = {255, 0, 0, 255};
constexpr Rgba kGreen = {0, 255, 0, 255};
constexpr Rgba kBlue = {0, 0, 255, 255};
constexpr Rgba kClear = {0, 0, 0, 0};

TEST(ImageGif, FirstFrameLiesOnItsCanvasWithItsTransparentIndex) {
  GifFrame first(1, 1, 2, 2, {0, 3, 1, 2});
  first.transparentIndex = 3;
  // Covers the whole 4 x 3 canvas with index 0, red. Were it drawn as well, the corners (0, 0) and
  // (3, 2) would be red instead of clear.
  const GifFrame second(0, 0, 4, 3, std::vector<GifPixelType>(12, 0));
  const Image image = Image::decode(samples::gif(4, 3, kRedGreenBlueWhite, {first, second}));
  ASSERT_EQ(image.size(), (base::Size{4, 3}));
  const RgbaPixels pixels = image.rgba();
  EXPECT_EQ(samples::pixelAt(pixels, 1, 1), kRed);
  EXPECT_EQ(samples::pixelAt(pixels, 2, 1), kClear);
  EXPECT_EQ(samples::pixelAt(pixels, 1, 2), kGreen);
  EXPECT_EQ(samples::pixelAt(pixels, 2, 2), kBlue);
  EXPECT_EQ(samples::pixelAt(pixels, 0, 0), kClear);
  EXPECT_EQ(samples::pixelAt(pixels, 3, 2), kClear);
}

TEST(ImageGif, WithoutTransparentIndexEveryIndexIsOpaque) {
  const GifFrame frame(0, 0, 2, 1, {3, 0});
  const RgbaPixels pixels = Image::decode(samples::gif(2, 1, kRedGreenBlueWhite, {frame})).rgba();
  EXPECT_EQ(samples::pixelAt(pixels, 0, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(samples::pixelAt(pixels, 1, 0), kRed);
}

TEST(ImageGif, LocalColourTableWinsOverTheGlobalOne) {
  GifFrame frame(0, 0, 2, 1, {0, 1});
  frame.localColours = {{9, 8, 7}, {1, 2, 3}};
  const RgbaPixels pixels = Image::decode(samples::gif(2, 1, kRedGreenBlueWhite, {frame})).rgba();
  EXPECT_EQ(samples::pixelAt(pixels, 0, 0), (Rgba{9, 8, 7, 255}));
  EXPECT_EQ(samples::pixelAt(pixels, 1, 0), (Rgba{1, 2, 3, 255}));
  // An empty global list writes no global table, so the frame's own table has to be enough.
  const RgbaPixels onlyLocal = Image::decode(samples::gif(2, 1, {}, {frame})).rgba();
  EXPECT_EQ(samples::pixelAt(onlyLocal, 1, 0), (Rgba{1, 2, 3, 255}));
}

TEST(ImageGif, InterlacedLinesLandOnTheirRows) {
  std::vector<GifColorType> shades;
  // Only ten shades are used, but the table must hold a power of two entries, hence 16.
  for (int i = 0; i < 16; ++i) shades.push_back({static_cast<GifByteType>(i * 10), 0, 0});
  // The rows of a ten-row frame in the order of the four interlace passes.
  GifFrame frame(0, 0, 1, 10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9});
  frame.interlaced = true;
  const RgbaPixels pixels = Image::decode(samples::gif(1, 10, shades, {frame})).rgba();
  ASSERT_EQ(pixels.height, 10);
  // The second line in the stream has index 8 and belongs on row 8, with red 80. Rows left in
  // stream order would show 80 on row 1, where 10 is expected.
  for (int y = 0; y < 10; ++y) EXPECT_EQ(samples::pixelAt(pixels, 0, y)[0], y * 10) << "row " << y;
}

TEST(ImageGif, CanvasGrowsToHoldAFrameLargerThanItDeclares) {
  // The frame starts at x = 1 and is 2 wide, so it ends at 3; with its height of 2 the declared 1
  // x 1 canvas must become 3 x 2.
  const GifFrame frame(1, 0, 2, 2, {0, 1, 2, 3});
  const Image image = Image::decode(samples::gif(1, 1, kRedGreenBlueWhite, {frame}));
  EXPECT_EQ(image.size(), (base::Size{3, 2}));
  EXPECT_EQ(samples::pixelAt(image.rgba(), 2, 1), (Rgba{255, 255, 255, 255}));
}

TEST(ImageGif, FramesWithoutAnyColourTableOrNoFrameAtAllGiveNoImage) {
  base::LogCapture capture;
  // giflib's encoder refuses to write such a frame, so its bytes are spelled out: the screen
  // and the frame descriptor, neither with a colour table, then one pixel of LZW data.
  const base::Bytes noColours = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,
                                 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                                 2, 2, 0x44, 0x01, 0, 0x3b};
  EXPECT_TRUE(Image::decode(noColours).isEmpty());
  EXPECT_TRUE(capture.contains("Image: the GIF's first frame has no colour table"));
  EXPECT_TRUE(Image::decode(samples::gif(1, 1, kRedGreenBlueWhite, {})).isEmpty());
  EXPECT_TRUE(capture.contains("Image: the GIF holds no frame"));
}

}  // namespace
}  // namespace graphics
