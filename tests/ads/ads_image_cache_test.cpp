#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KestrinAdLibrary/AdUtilities.h"
#include "platform/graphics/image_codecs.h"
#include "platform/store/environment.h"
#include "tests/ads/ads_support.h"
#include "tests/net/test_server.h"

namespace {

using adstest::asText;
using adstest::testPicture;

enum class Written { none, png, jpeg };

class ImageCacheTest : public testsupport::UiTest {
 protected:
  ~ImageCacheTest() override { settle(); }

  void servePicture(const std::string& path) { adstest::serveTestPicture(server, path); }
  Written written(const std::string& fileName) const {
    const std::optional<base::Bytes> bytes = store::documents().read(fileName);
    if (!bytes) return Written::none;
    if (graphics::codecs::looksLikePng(*bytes)) return Written::png;
    if (graphics::codecs::looksLikeJpeg(*bytes)) return Written::jpeg;
    ADD_FAILURE() << fileName << " holds neither PNG nor JPEG";
    return Written::none;
  }
  // After a download that failed: a good one of the same name is written, and holds the
  // whole picture and nothing of the failed one.
  void expectTheNextDownloadCachedWhole() {
    servePicture("/house.png");
    cache->cacheImage(server.url("/house.png"));
    settle();
    ASSERT_EQ(written("ads-house.png"), Written::png);
    EXPECT_EQ(graphics::Image::decode(*store::documents().read("ads-house.png")).size(), (base::Size{300, 250}));
  }
  void writeDocument(const std::string& fileName, const base::Bytes& bytes) {
    ASSERT_TRUE(store::documents().writeAtomically(fileName, bytes));
  }

  testsupport::AppEnvironment environment;
  testsupport::ContentServer server;
  std::shared_ptr<AdUtilities> cache = std::make_shared<AdUtilities>(std::weak_ptr<Advertisements>());
};

TEST_F(ImageCacheTest, TheFileIsWrittenAsItsNameAsks) {
  struct Case {
    std::string path;
    std::string fileName;
    Written format;
  };
  const std::vector<Case> cases{
      {"/a/house.png", "ads-house.png", Written::png},
      {"/a/HOUSE.PNG", "ads-HOUSE.PNG", Written::png},
      {"/a/house.jpg", "ads-house.jpg", Written::jpeg},
      {"/a/house.jpeg", "ads-house.jpeg", Written::jpeg},
      {"/a/house.png.jpg", "ads-house.png.jpg", Written::png},
      {"/a/house.gif", "ads-house.gif", Written::none},
      {"/a/query.png?size=2", "ads-query.png?size=2", Written::png},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.path);
    servePicture(each.path.substr(0, each.path.find('?')));

    cache->cacheImage(server.url(each.path));
    settle();

    EXPECT_EQ(AdUtilities::cacheFileName(server.url(each.path)), each.fileName);
    EXPECT_EQ(written(each.fileName), each.format);
  }
}

TEST_F(ImageCacheTest, ACachedImageIsReadBackWithoutARequest) {
  servePicture("/house.png");
  cache->cacheImage(server.url("/house.png"));
  settle();
  server.clearReceived();

  const graphics::Image image = cache->getCachedImage(server.url("/house.png"));
  cache->cacheImage(server.url("/house.png"));
  settle();

  EXPECT_EQ(image.size(), (base::Size{300, 250}));
  EXPECT_TRUE(server.received().empty());
}

TEST_F(ImageCacheTest, OneDownloadAtATime) {
  servePicture("/first.png");
  servePicture("/second.png");
  server.hold("/first.png");

  cache->cacheImage(server.url("/first.png"));
  cache->cacheImage(server.url("/second.png"));
  EXPECT_TRUE(cache->getCachedImage(server.url("/second.png")).isEmpty());
  server.release("/first.png");
  settle();

  EXPECT_EQ(written("ads-first.png"), Written::png);
  EXPECT_EQ(written("ads-second.png"), Written::none);
  EXPECT_TRUE(server.receivedFor("/second.png").empty());
}

TEST_F(ImageCacheTest, AMissingImageIsFetchedByItsFirstLookUp) {
  servePicture("/house.png");

  EXPECT_TRUE(cache->getCachedImage(server.url("/house.png")).isEmpty());
  settle();

  EXPECT_EQ(cache->getCachedImage(server.url("/house.png")).size(), (base::Size{300, 250}));
}

TEST_F(ImageCacheTest, ABodyThatIsNoImageWritesNothing) {
  server.serve("/house.png", {404, "<html>not here</html>", "text/html"});

  cache->cacheImage(server.url("/house.png"));
  settle();

  EXPECT_EQ(written("ads-house.png"), Written::none);
}

TEST_F(ImageCacheTest, AFailedDownloadLeavesTheNextOneFree) {
  net::testing::RefusingPort refusing;
  cache->cacheImage(refusing.url("/house.png"));
  settle();

  expectTheNextDownloadCachedWhole();
}

TEST_F(ImageCacheTest, NoBytesOfADownloadCutOffHalfwayReachTheNextFile) {
  server.serve("/cut/house.png", {200, asText(testPicture().encodePng()), "image/png", true});
  cache->cacheImage(server.url("/cut/house.png"));
  settle();
  ASSERT_EQ(written("ads-house.png"), Written::none);

  expectTheNextDownloadCachedWhole();
}

TEST_F(ImageCacheTest, TwoAddressesWithOneLastComponentShareOneFile) {
  servePicture("/a/house.png");
  server.serve("/b/house.png", {200, asText(graphics::Image::fromRgba({1, 1, {0, 0, 0, 255}}).encodePng()), "image/png"});

  cache->cacheImage(server.url("/a/house.png"));
  settle();

  EXPECT_EQ(cache->getCachedImage(server.url("/b/house.png")).size(), (base::Size{300, 250}));
  EXPECT_TRUE(server.receivedFor("/b/house.png").empty());
}

TEST_F(ImageCacheTest, ACachedFileThatDoesNotDecodeIsNeverFetchedAgain) {
  writeDocument("ads-house.png", {'n', 'o', 't'});
  servePicture("/house.png");

  EXPECT_TRUE(cache->getCachedImage(server.url("/house.png")).isEmpty());
  settle();

  EXPECT_TRUE(server.received().empty());
}

TEST_F(ImageCacheTest, DotsInsideTheLastComponentStillNameTheCachedFile) {
  servePicture("/promo..png");

  cache->cacheImage(server.url("/promo..png"));
  settle();

  EXPECT_EQ(written("ads-promo..png"), Written::png);
  EXPECT_FALSE(cache->getCachedImage(server.url("/promo..png")).isEmpty());
  EXPECT_EQ(server.received().size(), 1u);
}

}  // namespace
