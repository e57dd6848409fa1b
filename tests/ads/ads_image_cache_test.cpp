#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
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

// A loopback server whose every reply sends the first half of the test picture and then
// drops the connection.
class CutOffServer {
 public:
  CutOffServer() {
    const std::string picture = asText(testPicture().encodePng());
    const std::string half = picture.substr(0, picture.size() / 2);
    server_.Get(".*", [half](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("image/png", [half](std::size_t, httplib::DataSink& sink) {
        sink.write(half.data(), half.size());
        return false;
      });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~CutOffServer() {
    server_.stop();
    thread_.join();
  }
  CutOffServer(const CutOffServer&) = delete;
  CutOffServer& operator=(const CutOffServer&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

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
  servePicture("/house.png");

  cache->cacheImage(server.url("/house.png"));
  settle();

  ASSERT_EQ(written("ads-house.png"), Written::png);
  EXPECT_EQ(graphics::Image::decode(*store::documents().read("ads-house.png")).size(), (base::Size{300, 250}));
}

TEST_F(ImageCacheTest, NoBytesOfADownloadCutOffHalfwayReachTheNextFile) {
  CutOffServer cutOff;
  cache->cacheImage(cutOff.url("/house.png"));
  settle();
  ASSERT_EQ(written("ads-house.png"), Written::none);
  servePicture("/house.png");

  cache->cacheImage(server.url("/house.png"));
  settle();

  ASSERT_EQ(written("ads-house.png"), Written::png);
  EXPECT_EQ(graphics::Image::decode(*store::documents().read("ads-house.png")).size(), (base::Size{300, 250}));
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
