/*
 * Checks how an image view takes its size from an image, scales the image into a later frame and
 * blends it with what lies below. Test images are built pixel by pixel, so the expected colour at
 * a point can be worked out by hand. The pixel tests add the view to the harness window, render,
 * and read points inside and outside its frame; the window itself shows as black.
 */
#include <gtest/gtest.h>

#include "platform/ui/image_view.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

using testsupport::pixelNear;

// Left half red, right half green, fully opaque.
graphics::Image halves(int width, int height) {
  graphics::RgbaPixels pixels{width, height, base::Bytes(static_cast<std::size_t>(width * height * 4))};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows follow each other with four bytes per pixel: in an image 4 wide, x 1 and y 2 start at
      // (2 * 4 + 1) * 4 = 36.
      std::uint8_t* p = pixels.rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      p[0] = x < width / 2 ? 255 : 0;
      p[1] = x < width / 2 ? 0 : 255;
      p[2] = 0;
      p[3] = 255;
    }
  }
  return graphics::Image::fromRgba(pixels);
}

class ImageViewTest : public testsupport::UiTest {};

TEST_F(ImageViewTest, MadeFromAnImageItTakesTheImagesSizeAtTheOrigin) {
  ImageView view(halves(40, 20));
  EXPECT_EQ(view.frame(), (base::Rect{0, 0, 40, 20}));
  EXPECT_FALSE(view.isUserInteractionEnabled());
  // Only construction takes the image's size. A later image leaves the frame alone, and an empty
  // image gives an empty frame.
  view.setImage(halves(8, 8));
  EXPECT_EQ(view.frame(), (base::Rect{0, 0, 40, 20}));
  EXPECT_EQ(ImageView(graphics::Image()).frame(), (base::Rect{0, 0, 0, 0}));
}

// Stretched smoothly: each source pixel spans 50 points, blended only towards its neighbour.
TEST_F(ImageViewTest, ALaterFrameScalesTheImageIntoIt) {
  auto view = add(std::make_shared<ImageView>(halves(4, 4)));
  view->setFrame({100, 100, 200, 50});
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    const testsupport::Screen screen = render(scale);
    EXPECT_TRUE(pixelNear(screen.at(102, 102), {1, 0, 0, 1}));
    // Colours blend between the centres of the two middle columns, x 175 and 225. The samples at
    // 170 and 230 lie just outside that span and must be pure.
    EXPECT_TRUE(pixelNear(screen.at(170, 148), {1, 0, 0, 1}));
    EXPECT_TRUE(pixelNear(screen.at(230, 102), {0, 1, 0, 1}));
    EXPECT_TRUE(pixelNear(screen.at(299, 149), {0, 1, 0, 1}));
    // One point outside the frame on either side, so smoothing may not bleed past the edges.
    EXPECT_TRUE(pixelNear(screen.at(99, 120), base::Color::black()));
    EXPECT_TRUE(pixelNear(screen.at(301, 120), base::Color::black()));
  }
}

TEST_F(ImageViewTest, WithoutAnImageOnlyTheBackgroundShows) {
  auto empty = add(std::make_shared<ImageView>(base::Rect{0, 0, 100, 100}));
  EXPECT_FALSE(render().hasInk({0, 0, 320, 480}, base::Color::black()));
  empty->setBackgroundColor({0, 0, 1, 1});
  EXPECT_TRUE(pixelNear(render().at(50, 50), {0, 0, 1, 1}));
}

TEST_F(ImageViewTest, TranslucentImagesBlendOverWhatLiesBelow) {
  auto below = add(std::make_shared<View>(base::Rect{0, 0, 100, 100}));
  below->setBackgroundColor(base::Color::white());
  // One black pixel at alpha 128, about half, leaves white at about 0.5. With the view's own alpha
  // of 0.5 the cover drops to a quarter and leaves 0.75.
  graphics::RgbaPixels pixels{1, 1, {0, 0, 0, 128}};
  auto shade = add(std::make_shared<ImageView>(graphics::Image::fromRgba(pixels)));
  // The view took its image's size of 1 by 1, so it has to be enlarged to cover the sample point.
  shade->setFrame({0, 0, 100, 100});
  EXPECT_TRUE(pixelNear(render().at(50, 50), base::Color::gray(0.5f), 3));
  shade->setAlpha(0.5f);
  EXPECT_TRUE(pixelNear(render().at(50, 50), base::Color::gray(0.75f), 3));
}

}  // namespace
}  // namespace ui
