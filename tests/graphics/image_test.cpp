/*
 * Checks the Image handle itself: its empty state, construction from RGBA bytes, from a cairo
 * surface and from a file, and the sharing of one surface between copies. Pixels go in as straight
 * RGBA, are held as premultiplied ARGB32 and come back through rgba(), so several tests compare
 * two round trips rather than raw input. Refused input is expected to give an empty image, mostly
 * with a log line that a LogCapture picks up.
 */
#include "platform/graphics/image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/log.h"
#include "tests/graphics/image_samples.h"

namespace graphics {
namespace {

using samples::Rgba;

// Looks for the prefix alone, so a test can demand that a refusal is logged without fixing its
// wording.
bool loggedImageLine(const base::LogCapture& capture) {
  for (const std::string& line : capture.lines()) {
    if (line.starts_with("Image: ")) return true;
  }
  return false;
}

std::uint32_t surfaceWord(const Image& image, int x, int y) {
  cairo_surface_t* surface = image.surface();
  // The stride counts bytes and may exceed width * 4, so the row is found on the byte pointer
  // before the cast to 32-bit words. A cairo ARGB32 pixel is a native-endian word with alpha on
  // top, so the expected hex values hold on any byte order.
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

TEST(Image, EmptyHandleIsAValidValue) {
  const Image empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.size(), (base::Size{0, 0}));
  EXPECT_EQ(empty.surface(), nullptr);
  EXPECT_TRUE(empty.encodePng().empty());
  EXPECT_TRUE(empty.encodeJpeg(1.0f).empty());
  const RgbaPixels pixels = empty.rgba();
  EXPECT_EQ(pixels.width, 0);
  EXPECT_TRUE(pixels.rgba.empty());
}

TEST(Image, FromRgbaKeepsPremultipliedArgbForCairo) {
  const Image image = Image::fromRgba({2, 1, {255, 0, 0, 128, 10, 20, 30, 255}});
  ASSERT_FALSE(image.isEmpty());
  EXPECT_EQ(image.size(), (base::Size{2, 1}));
  EXPECT_EQ(cairo_image_surface_get_format(image.surface()), CAIRO_FORMAT_ARGB32);
  // Red 255 at alpha 128 is stored as 255 * 128 / 255 = 128, or 0x80, in both the alpha and the
  // red byte. The opaque second pixel keeps 10, 20, 30 as 0a, 14, 1e.
  EXPECT_EQ(surfaceWord(image, 0, 0), 0x80800000u);
  EXPECT_EQ(surfaceWord(image, 1, 0), 0xff0a141eu);
  EXPECT_EQ(samples::pixelAt(image.rgba(), 1, 0), (Rgba{10, 20, 30, 255}));
}

TEST(Image, PaintsOntoACairoSurface) {
  const Image image = Image::fromRgba({1, 1, {0, 0, 255, 255}});
  SurfacePtr target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 3));
  cairo_t* cr = cairo_create(target.get());
  // The offset puts the source's only pixel on (1, 1); a new image surface starts out transparent,
  // so (0, 0) stays clear.
  cairo_set_source_surface(cr, image.surface(), 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  const Image painted = Image::fromSurface(std::move(target));
  EXPECT_EQ(samples::pixelAt(painted.rgba(), 1, 1), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(samples::pixelAt(painted.rgba(), 0, 0), (Rgba{0, 0, 0, 0}));
}

TEST(Image, CopiesShareOnePictureThatOutlivesTheOriginal) {
  Image copy;
  cairo_surface_t* surface = nullptr;
  {
    const Image original = Image::fromRgba(samples::gradient(4, 4, true));
    copy = original;
    surface = original.surface();
  }
  // The same pointer shows that copying shares the surface; the read on the next line shows that
  // it lives on after the original is gone.
  EXPECT_EQ(copy.surface(), surface);
  // Compared with a second round trip, not with the gradient: at alpha 1 a premultiplied channel
  // can hold just 0 or 1, so a red of 85 does not come back.
  EXPECT_EQ(copy.rgba().rgba, Image::fromRgba(samples::gradient(4, 4, true)).rgba().rgba);
}

TEST(Image, RefusesPixelsThatCannotMakeAPicture) {
  struct Case {
    const char* name;
    RgbaPixels pixels;
  };
  // A 2 x 2 picture needs 16 bytes, so 15 and 17 miss by one on either side. For 0 x 0 the byte
  // count does match, and the size itself has to be refused.
  const Case cases[] = {
      {"too few bytes", {2, 2, base::Bytes(15)}},
      {"too many bytes", {2, 2, base::Bytes(17)}},
      {"no pixels", {0, 0, {}}},
      {"negative width", {-1, 4, {}}},
      {"wider than the limit", {Image::kMaxSide + 1, 1, {}}},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so that a line logged for an earlier one cannot satisfy this
    // check.
    base::LogCapture capture;
    EXPECT_TRUE(Image::fromRgba(c.pixels).isEmpty()) << c.name;
    EXPECT_TRUE(loggedImageLine(capture)) << c.name;
  }
}

TEST(Image, AdoptsOnlyArgb32ImageSurfaces) {
  base::LogCapture capture;
  EXPECT_TRUE(Image::fromSurface(SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2))).isEmpty());
  EXPECT_TRUE(Image::fromSurface(nullptr).isEmpty());
  EXPECT_TRUE(loggedImageLine(capture));

  SurfacePtr drawn(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2));
  cairo_t* cr = cairo_create(drawn.get());
  cairo_set_source_rgba(cr, 0, 1, 0, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  const Image image = Image::fromSurface(std::move(drawn));
  EXPECT_EQ(image.size(), (base::Size{2, 2}));
  EXPECT_EQ(samples::pixelAt(image.rgba(), 1, 1), (Rgba{0, 255, 0, 255}));
}

class ImageFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("mindlark-image-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path write(const std::string& name, const base::Bytes& bytes) {
    const std::filesystem::path path = folder_ / name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // path reaches a reader.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(ImageFile, ReadsByContentWhateverTheName) {
  const Image source = Image::fromRgba(samples::gradient(5, 3, true));
  // The name says JPEG while the bytes are a PNG, so a reader that went by the extension would
  // fail here.
  const Image image = Image::fromFile(write("Background.jpg", source.encodePng()));
  EXPECT_EQ(image.size(), (base::Size{5, 3}));
  EXPECT_EQ(image.rgba().rgba, source.rgba().rgba);
}

TEST_F(ImageFile, MissingOrUnreadableFilesGiveNoImage) {
  base::LogCapture capture;
  EXPECT_TRUE(Image::fromFile(folder_ / "Missing.png").isEmpty());
  EXPECT_TRUE(capture.contains("Image: cannot read " + (folder_ / "Missing.png").string()));
  // A folder exists but has no bytes to read, which is a different case from a missing path.
  EXPECT_TRUE(Image::fromFile(folder_).isEmpty());
  EXPECT_TRUE(Image::fromFile(write("Empty.png", {})).isEmpty());
}

}  // namespace
}  // namespace graphics
