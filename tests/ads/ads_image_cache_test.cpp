/*
 * Exercises AdUtilities, which keeps advertisement images as files in the documents folder, named
 * ads- plus the last component of the address. cacheImage downloads an image that has no file yet,
 * and getCachedImage reads the file or starts the download when it is missing. Downloads end later
 * than the call, so settle() has to come before a check of the files. The first tests use a cache
 * with no engine behind it; the later ones add an engine, to check what it hears of a download and
 * which files an accepted configuration removes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KestrinAdLibrary/AdUtilities.h"
#include "platform/graphics/image_codecs.h"
#include "platform/store/environment.h"
#include "tests/ads/ads_support.h"
#include "tests/net/test_server.h"

namespace {

using adstest::asText;
using adstest::Calls;
using adstest::testPicture;

enum class Written { none, png, jpeg };

// Judges by the file's contents and not by its name, so a PNG stored under a .jpg name is seen as
// one. None stands for a missing file, and also for unknown contents, after a recorded failure
// that does not stop the test.
Written written(const std::string& fileName) {
  const std::optional<base::Bytes> bytes = store::documents().read(fileName);
  if (!bytes) return Written::none;
  if (graphics::codecs::looksLikePng(*bytes)) return Written::png;
  if (graphics::codecs::looksLikeJpeg(*bytes)) return Written::jpeg;
  ADD_FAILURE() << fileName << " holds neither PNG nor JPEG";
  return Written::none;
}

class ImageCacheTest : public testsupport::UiTest {
 protected:
  // Runs before the members are destroyed, so a download still under way ends while the cache, the
  // server and the environment exist.
  ~ImageCacheTest() override { settle(); }

  void servePicture(const std::string& path) { adstest::serveTestPicture(server, path); }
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
  // The empty engine pointer means that no one hears of a finished download here; caching has to
  // work without it.
  std::shared_ptr<AdUtilities> cache = std::make_shared<AdUtilities>(std::weak_ptr<Advertisements>());
};

TEST_F(ImageCacheTest, TheFileIsWrittenAsItsNameAsks) {
  struct Case {
    std::string path;
    std::string fileName;
    Written format;
  };
  // The format does not hang on the very end of the name: house.png.jpg and query.png?size=2 both
  // give PNG. Upper case is accepted and kept, the query stays in the file name, and a .gif name
  // gets no file.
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
    // The server is given the path without its query. Where there is no question mark, find
    // returns npos and substr keeps the whole path.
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
  // While the first download is held, neither cacheImage nor a look-up of the second image starts
  // one, and neither is queued: after the release /second.png is still not requested.
  EXPECT_TRUE(cache->getCachedImage(server.url("/second.png")).isEmpty());
  server.release("/first.png");
  settle();

  EXPECT_EQ(written("ads-first.png"), Written::png);
  EXPECT_EQ(written("ads-second.png"), Written::none);
  EXPECT_TRUE(server.receivedFor("/second.png").empty());
}

TEST_F(ImageCacheTest, AMissingImageIsFetchedByItsFirstLookUp) {
  servePicture("/house.png");

  // The look-up returns empty at once and starts the download as a side effect, so the caller has
  // to ask again later.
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
  // Only one download runs at a time, so a failure that left the cache marked as busy would block
  // the one after it.
  cache->cacheImage(refusing.url("/house.png"));
  settle();

  expectTheNextDownloadCachedWhole();
}

TEST_F(ImageCacheTest, NoBytesOfADownloadCutOffHalfwayReachTheNextFile) {
  // The last component is the same as in the next download, so both aim at ads-house.png and
  // leftover bytes would show up there. The final true cuts the reply short.
  server.serve("/cut/house.png", {200, asText(testPicture().encodePng()), "image/png", true});
  cache->cacheImage(server.url("/cut/house.png"));
  settle();
  ASSERT_EQ(written("ads-house.png"), Written::none);

  expectTheNextDownloadCachedWhole();
}

TEST_F(ImageCacheTest, TwoAddressesWithOneLastComponentShareOneFile) {
  servePicture("/a/house.png");
  // A picture of 1 by 1, so that the size read back tells which address filled the shared file:
  // 300 by 250 means the first.
  server.serve("/b/house.png", {200, asText(graphics::Image::fromRgba({1, 1, {0, 0, 0, 255}}).encodePng()), "image/png"});

  cache->cacheImage(server.url("/a/house.png"));
  settle();

  EXPECT_EQ(cache->getCachedImage(server.url("/b/house.png")).size(), (base::Size{300, 250}));
  EXPECT_TRUE(server.receivedFor("/b/house.png").empty());
}

TEST_F(ImageCacheTest, ACachedFileThatDoesNotDecodeIsNeverFetchedAgain) {
  // These three bytes are no image, but the file exists, and that alone keeps the look-up from
  // starting a download.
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

// The engine, ready and still waiting for its first full-screen advertisement, hears of
// one at the end of every completed download, whether or not a file could be written; a
// download that fails tells it nothing.
struct DownloadCase {
  const char* name;
  std::string path;
  // None: the connection is refused.
  std::optional<testsupport::ContentServer::Reply> reply;
  Written written;
  bool told;
};

class ImageCacheReportTest : public adstest::AdsTest, public testing::WithParamInterface<DownloadCase> {};

TEST_P(ImageCacheReportTest, TheEngineHearsOfEveryCompletedDownload) {
  const DownloadCase& download = GetParam();
  // State 2 is an accepted configuration; in state 1 the engine would remember the image and say
  // nothing yet.
  access().setConfigurationState(2);
  const auto reporting = std::make_shared<AdUtilities>(access().weakEngine());
  net::testing::RefusingPort refusing;
  const std::string url = download.reply ? server.url(download.path) : refusing.url(download.path);
  if (download.reply) server.serve(download.path, *download.reply);

  reporting->cacheImage(url);
  ASSERT_TRUE(settle());

  EXPECT_EQ(written(AdUtilities::cacheFileName(url)), download.written);
  EXPECT_EQ(delegate->calls, download.told ? Calls{"firstAdLoaded yes"} : Calls{});
}

testsupport::ContentServer::Reply pictureReply() { return {200, asText(testPicture().encodePng()), "image/png"}; }

const testsupport::ContentServer::Reply kNoImage{404, "<html>not here</html>", "text/html"};

INSTANTIATE_TEST_SUITE_P(
    Downloads, ImageCacheReportTest,
    testing::Values(DownloadCase{"png", "/house.png", pictureReply(), Written::png, true},
                    DownloadCase{"jpeg", "/house.jpeg", pictureReply(), Written::jpeg, true},
                    DownloadCase{"imageUnderAGifName", "/house.gif", pictureReply(), Written::none, true},
                    DownloadCase{"imageWithoutAnExtension", "/house", pictureReply(), Written::none, true},
                    DownloadCase{"noImageUnderAGifName", "/house.gif", kNoImage, Written::none, true},
                    DownloadCase{"noImageUnderAPngName", "/house.png", kNoImage, Written::none, true},
                    DownloadCase{"refused", "/house.png", std::nullopt, Written::none, false}),
    testsupport::CaseName());

// Once a configuration is accepted, the cache keeps only the images it names: those of
// every house advertisement entry. The folder's other files stay, and a configuration that
// is not accepted removes nothing.
struct PruneCase {
  const char* name;
  std::vector<std::string> houseImages;
  bool accepted;
  std::set<std::string> remaining;
};

class ImageCachePruneTest : public adstest::AdsTest, public testing::WithParamInterface<PruneCase> {
 protected:
  static std::set<std::string> documentNames() {
    std::set<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(store::documents().path())) {
      const std::string name = file.path().filename().string();
      if (!name.starts_with(".")) names.insert(name);
    }
    return names;
  }
};

// Four names carry the ads- prefix and two do not; pruning may touch only those four.
const std::set<std::string> kEveryDocument{"ads-house.png", "ads-spare.jpg", "ads-old.png",
                                           "ads-older.jpeg", "admob_app_open", "notes.txt"};

TEST_P(ImageCachePruneTest, KeepsOnlyTheImagesTheAcceptedConfigurationNames) {
  for (const std::string& name : kEveryDocument) {
    const base::Bytes bytes = name.starts_with("ads-") ? testPicture().encodePng() : base::Bytes{};
    ASSERT_TRUE(store::documents().writeAtomically(name, bytes));
  }
  plist::Array fullScreen{adstest::entry("GreyStripe", "grey")};
  for (const std::string& image : GetParam().houseImages) {
    fullScreen.push_back(adstest::entry("KestrinFS", "https://store.example/app", {{"key1", server.url(image)}}));
  }
  plist::Dictionary configuration{{"end_data", 1}, {"fullscreen", fullScreen}};
  // A false status is what makes the configuration refused, which leaves state 0 instead of 2.
  if (!GetParam().accepted) configuration.emplace("status", false);

  start(configuration);
  ASSERT_EQ(access().state(), GetParam().accepted ? 2 : 0);

  EXPECT_EQ(documentNames(), GetParam().remaining);
  // The image it kept is not fetched again.
  EXPECT_TRUE(server.receivedFor("/house.png").empty());
}

// The kept name comes from the address's last component: /images/spare.jpg keeps ads-spare.jpg.
// With no house entry all four prefixed files go.
INSTANTIATE_TEST_SUITE_P(
    Configurations, ImageCachePruneTest,
    testing::Values(PruneCase{"oneHouseImage", {"/house.png"}, true, {"ads-house.png", "admob_app_open", "notes.txt"}},
                    PruneCase{"everyHouseEntrysImage",
                              {"/house.png", "/images/spare.jpg"},
                              true,
                              {"ads-house.png", "ads-spare.jpg", "admob_app_open", "notes.txt"}},
                    PruneCase{"noHouseAdvertisement", {}, true, {"admob_app_open", "notes.txt"}},
                    PruneCase{"refused", {"/house.png"}, false, kEveryDocument}),
    testsupport::CaseName());

TEST_F(ImageCachePruneTest, AFailedFetchRemovesNothing) {
  for (const std::string& name : kEveryDocument) ASSERT_TRUE(store::documents().createEmpty(name));
  environment.setNetwork(net::NetworkMode::off);

  adv->initAdSystem("1003", delegate);
  ASSERT_TRUE(settle());

  EXPECT_EQ(documentNames(), kEveryDocument);
}

// The names come from addresses the ad server gave, so a line break in one must not start a
// log line of its own.
TEST_F(ImageCachePruneTest, EachRemovalIsLoggedOnOneLine) {
  for (const char* name : {"ads-old.png", "ads-two\nlines.png"}) ASSERT_TRUE(store::documents().createEmpty(name));
  const base::LogCapture log;

  // The configuration names no house image, so both files are removed. The log capture has to
  // exist before this call to see it.
  start({{"end_data", 1}, {"fullscreen", plist::Array{adstest::entry("GreyStripe", "grey")}}});

  EXPECT_TRUE(log.contains("Removed the cached ad image \"ads-old.png\"")) << testing::PrintToString(log.lines());
  // The line break in the name is written out as the four characters \x0a, which keeps the entry
  // on one line.
  EXPECT_TRUE(log.contains("Removed the cached ad image \"ads-two\\x0alines.png\""))
      << testing::PrintToString(log.lines());
}

}  // namespace
