/*
 * Runs the application delegate's launch against a local server and checks what it leaves in the
 * stored defaults, the log, the window and the server's request list. A test first seeds the
 * defaults or the clock, then calls launch(), which returns before the replies and the first-run
 * cache are in, and then settle() to let those finish. What is asserted between the two calls
 * therefore belongs to the launch callback itself. Order within a launch is read from the
 * positions of known lines in the log, and relaunch() starts the application again over the same
 * defaults and server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/Utility.h"
#include "platform/base/random.h"
#include "platform/base/uncaught.h"
#include "platform/graphics/image.h"
#include "platform/ui/image_view.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::bytesOf;
using shelltest::readFile;
using shelltest::resourcesDir;

// The first-run catalogue with a comment of its own, to tell it from the resource's copy.
std::string seededCatalogue() {
  // The comment stands after the root element, where XML allows one, so the catalogue's content is
  // the same while its bytes differ from Menu.xml.
  return shelltest::textOf(readFile(resourcesDir() / "Menu.xml")) + "<!-- seeded -->";
}

class ShellLaunchTest : public shelltest::ShellTest {
 protected:
  // Writes the state of an installation that has run before, and has to be called before launch().
  // The compatibility mark is set to "yes" so that the launch does not clear the dates; a test of
  // that migration removes the mark again.
  void seedInstallation(const std::string& menuVersion) {
    defaults().setData(KEY_MENU, bytesOf(seededCatalogue()));
    defaults().setData(KEY_MENU_VERSION, bytesOf(menuVersion));
    defaults().setText(KEY_MENU_DATE, "01/01/2001");
    defaults().setText(KEY_SERVER, server_.url("/kept"));
    defaults().setText(KEY_SERVER_DATE, "02/02/2002");
    defaults().setText(KEY_BACKWARD_COMPATIBILITY, "yes");
    defaults().synchronise();
  }
};

TEST_F(ShellLaunchTest, FirstLaunchRepairsTheStateAsksForTheLinkAndBuildsTheFirstRunCache) {
  launch();

  EXPECT_EQ(storedText(KEY_BACKWARD_COMPATIBILITY), "yes");
  EXPECT_EQ(storedText(KEY_SERVER_DATE), "");
  EXPECT_EQ(storedText(KEY_SERVER), server_.url(shelltest::kDefaultLinkPath));
  EXPECT_EQ(app_->getServerLink(), server_.url(shelltest::kDefaultLinkPath));
  EXPECT_EQ(app_->viewMenu(), nullptr) << "the catalogue waits for the first-run cache";
  EXPECT_NE(app_->adv(), nullptr);
  EXPECT_TRUE(window().isStatusBarHidden());

  // The link request and the first-run cache need the loop to run. Before this point the catalogue
  // is null, after it the catalogue exists and its version is stored as "1".
  ASSERT_TRUE(settle());
  const auto requests = server_.receivedFor(shelltest::kBaseUrlPath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, "version=0&time_stamp=" + std::to_string(base::wallSecondsSince1970()));
  EXPECT_NE(app_->viewMenu(), nullptr);
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "1");
  EXPECT_TRUE(log_.contains("Create Cache."));
  EXPECT_TRUE(log_.contains("Failed")) << "the ad engine has no configuration to fetch";
}

TEST_F(ShellLaunchTest, TheBackgroundIsTheWindowsFirstViewAndShowsBeforeTheCatalogue) {
  launch();

  ASSERT_FALSE(window().subviews().empty());
  const auto* background = dynamic_cast<const ui::ImageView*>(window().subviews().front().get());
  ASSERT_NE(background, nullptr);
  const graphics::Image expected = graphics::Image::fromFile(resourcesDir() / "Background.png");
  // The background keeps the picture's own size at the window's origin and is not stretched.
  EXPECT_EQ(background->frame(), base::Rect({0, 0}, expected.size()));

  const testsupport::Screen screen = render();
  const graphics::RgbaPixels pixels = expected.rgba();
  for (const base::Point point : {base::Point{10, 30}, base::Point{160, 240}, base::Point{300, 470}}) {
    // Pixels are stored row by row with four bytes each. With a width of 320, the point 160, 240
    // starts at (240 * 320 + 160) * 4 = 307840.
    const std::size_t at = (static_cast<std::size_t>(point.y) * pixels.width + static_cast<std::size_t>(point.x)) * 4;
    const testsupport::Pixel want{pixels.rgba[at], pixels.rgba[at + 1], pixels.rgba[at + 2], pixels.rgba[at + 3]};
    // Half a point is added to sample the middle of the pixel and not its edge, and a distance of
    // up to 2 is allowed for rounding while drawing.
    EXPECT_LE(testsupport::distance(screen.at(point.x + 0.5f, point.y + 0.5f), want), 2)
        << "at " << point.x << ", " << point.y;
  }
}

// Where the first line that starts with prefix stands in the log; the line count when none.
std::size_t firstLineStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  // When no line matches, the result equals lines.size(), which is larger than every real
  // position. Callers have to rule that value out before they compare positions.
  const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
  return static_cast<std::size_t>(found - lines.begin());
}

TEST_F(ShellLaunchTest, AStoredCatalogueIsBuiltAfterTheBackgroundAndBeforeTheAdEngine) {
  seedInstallation("1");
  launch();
  const std::vector<std::string> lines = log_.lines();
  const std::size_t images = firstLineStartingWith(lines, "UIImageManager Initialized");
  const std::size_t background = firstLineStartingWith(lines, "Filename: Background.png");
  // The catalogue logs its address under the stored link, so the /kept prefix also shows that the
  // seeded link is the one in use.
  const std::size_t catalogue = firstLineStartingWith(lines, server_.url("/kept") + "/menu.php?version=");
  const std::size_t adEngine = firstLineStartingWith(lines, "Failed");
  // Checking only the last position is enough: the comparisons below form a rising chain, so if
  // this line was found, the earlier ones were found as well.
  ASSERT_LT(adEngine, lines.size()) << "the ad engine reports that it has no configuration";
  EXPECT_LT(images, background);
  EXPECT_LT(background, catalogue);
  EXPECT_LT(catalogue, adEngine);
}

TEST_F(ShellLaunchTest, AForgottenCatalogueIsFlushedFirstAndTheCacheLogsOnlyOnceTheCatalogueIsBuilt) {
  // Version "0" makes the launch forget the stored catalogue, which leaves the launch callback
  // with nothing to build and moves the catalogue behind the ad engine.
  seedInstallation("0");
  launch();
  ASSERT_TRUE(settle());
  const std::vector<std::string> lines = log_.lines();
  const std::size_t flushed = firstLineStartingWith(lines, "Cache Flashed");
  const std::size_t images = firstLineStartingWith(lines, "UIImageManager Initialized");
  const std::size_t adEngine = firstLineStartingWith(lines, "Failed");
  // The version in the address is 1 and not the seeded 0, because the first-run cache has stored
  // its own version by the time the catalogue opens.
  const std::size_t catalogue = firstLineStartingWith(lines, server_.url("/kept") + "/menu.php?version=1");
  const std::size_t cached = firstLineStartingWith(lines, "Create Cache.");
  ASSERT_LT(cached, lines.size());
  EXPECT_LT(flushed, images);
  EXPECT_LT(images, adEngine);
  EXPECT_LT(adEngine, catalogue) << "the first-run catalogue opens after the launch callback";
  EXPECT_LT(catalogue, cached);
}

TEST_F(ShellLaunchTest, StoredCatalogueOpensInTheLaunchItself) {
  seedInstallation("1");
  launch();
  // There is no settle() before this check, so the catalogue must have been built inside the
  // launch callback.
  EXPECT_NE(app_->viewMenu(), nullptr);
  EXPECT_EQ(storedData(KEY_MENU), seededCatalogue());
}

// A stored catalogue version and whether a launch with it is expected to flush the cache.
struct StaleVersionCase {
  std::string version;
  bool flushed;
};

std::ostream& operator<<(std::ostream& out, const StaleVersionCase& stale) { return out << '"' << stale.version << '"'; }

class ShellStaleCatalogueTest : public ShellLaunchTest, public testing::WithParamInterface<StaleVersionCase> {};

TEST_P(ShellStaleCatalogueTest, OnlyTheVersionZeroForgetsTheStoredCatalogue) {
  seedInstallation(GetParam().version);
  launch();
  // The flush happens during the launch callback, so it is checked before the loop runs; the
  // rebuilt cache can only be checked after settle().
  EXPECT_EQ(log_.contains("Cache Flashed"), GetParam().flushed);
  ASSERT_TRUE(settle());

  if (GetParam().flushed) {
    // The resource's copy lacks the seeded comment, so equality here proves that the stored
    // catalogue was replaced and not merely kept.
    EXPECT_EQ(storedData(KEY_MENU), shelltest::textOf(readFile(resourcesDir() / "Menu.xml")))
        << "the first-run cache is built again in the same launch";
    EXPECT_EQ(storedData(KEY_MENU_VERSION), "1");
    EXPECT_TRUE(log_.contains("Create Cache."));
  } else {
    EXPECT_EQ(storedData(KEY_MENU), seededCatalogue());
    EXPECT_FALSE(log_.contains("Create Cache."));
  }
  // The link and its date survive in both cases, since a flush concerns the catalogue alone.
  EXPECT_EQ(storedText(KEY_SERVER), server_.url("/kept"));
  EXPECT_EQ(storedText(KEY_SERVER_DATE), "02/02/2002");
}

// The version is compared as exact text and not as a number: "00", "0 " and " 0" would all read as
// zero but keep the catalogue, and so does an empty version.
INSTANTIATE_TEST_SUITE_P(Versions, ShellStaleCatalogueTest,
                         testing::Values(StaleVersionCase{"0", true}, StaleVersionCase{"00", false},
                                         StaleVersionCase{"0 ", false}, StaleVersionCase{" 0", false},
                                         StaleVersionCase{"1", false}, StaleVersionCase{"", false}));

// The launch time and the expected seed, both as offsets from day one. The launch offset is in
// milliseconds so that a case can fall inside a second.
struct SeedCase {
  std::chrono::milliseconds afterDayOne;
  std::chrono::seconds seedAfterDayOne;
};

std::ostream& operator<<(std::ostream& out, const SeedCase& seed) {
  return out << "launched " << seed.afterDayOne.count() << " ms after day one";
}

class ShellRandomSeedTest : public ShellLaunchTest, public testing::WithParamInterface<SeedCase> {};

TEST_P(ShellRandomSeedTest, TheLaunchSeedsTheProcessGeneratorWithTheClocksWholeSeconds) {
  // The clock has to be set before the launch, which reads it once for the seed.
  base::setWallClockOverride(shelltest::dayOne() + GetParam().afterDayOne);
  launch();
  // The cast drops the fraction of a second. A launch 1999 ms after day one is expected to give
  // the seed of day one plus 1 second, not 2.
  const auto seed = std::chrono::duration_cast<std::chrono::seconds>(
      (shelltest::dayOne() + GetParam().seedAfterDayOne).time_since_epoch());
  // The same engine with the same seed gives the same sequence, so the first draws agree only if
  // nothing has drawn from the process generator since it was seeded.
  std::mt19937 seeded(static_cast<std::uint32_t>(seed.count()));
  // A draw is the engine's next value in 31 bits.
  EXPECT_EQ(base::process_random::next(), seeded() & 0x7FFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Clocks, ShellRandomSeedTest,
                         testing::Values(SeedCase{std::chrono::seconds(0), std::chrono::seconds(0)},
                                         SeedCase{std::chrono::seconds(1), std::chrono::seconds(1)},
                                         SeedCase{std::chrono::milliseconds(1999), std::chrono::seconds(1)}));

TEST_F(ShellLaunchTest, FlashCacheForgetsOnlyTheCatalogue) {
  seedInstallation("1");
  // Entries of other kinds, one text and one data value, show that the flush removes named keys
  // and does not empty the defaults.
  defaults().setText("quiz_popularity_solar_system", "01/01/2001");
  defaults().setData("http://resource", bytesOf("kept"));
  launch();

  app_->flashCache();
  for (const std::string_view key : {KEY_MENU, KEY_MENU_DATE, KEY_MENU_VERSION}) {
    EXPECT_FALSE(defaults().contains(key)) << key;
  }
  EXPECT_EQ(storedText(KEY_SERVER), server_.url("/kept"));
  EXPECT_EQ(storedText(KEY_SERVER_DATE), "02/02/2002");
  EXPECT_EQ(storedText("quiz_popularity_solar_system"), "01/01/2001");
  EXPECT_EQ(storedData("http://resource"), "kept");
}

TEST_F(ShellLaunchTest, AnOlderInstallationLosesBothDatesOnce) {
  seedInstallation("1");
  // The missing mark is what makes this an older installation. Both dates are set to today, so
  // without the migration the launch would have no reason to ask for the link.
  defaults().remove(KEY_BACKWARD_COMPATIBILITY);
  defaults().setText(KEY_SERVER_DATE, Utility::getDate());
  defaults().setText(KEY_MENU_DATE, Utility::getDate());
  defaults().synchronise();

  launch();
  EXPECT_EQ(storedText(KEY_BACKWARD_COMPATIBILITY), "yes");
  EXPECT_EQ(storedText(KEY_SERVER_DATE), "");
  EXPECT_NE(storedText(KEY_MENU_DATE), Utility::getDate()) << "the catalogue counts as not accepted today";
  ASSERT_TRUE(settle());
  EXPECT_EQ(baseUrlRequests(), 1u) << "the link is asked for although it was accepted today";

  // The migration has run: the next launch keeps the dates.
  defaults().setText(KEY_SERVER_DATE, Utility::getDate());
  relaunch();
  EXPECT_EQ(storedText(KEY_SERVER_DATE), Utility::getDate());
  ASSERT_TRUE(settle());
  // The count is still 1 after two launches: the first one asked because its date was cleared, the
  // second found today's date and sent nothing.
  EXPECT_EQ(baseUrlRequests(), 1u);
}

TEST_F(ShellLaunchTest, TheLinkIsAskedForOncePerDayOnceAReplyWasAccepted) {
  // This reply holds a link that is accepted, and only an accepted reply stores the date. The next
  // test leaves the server's default in place, and its date stays empty.
  server_.serve(shelltest::kBaseUrlPath, "<server><root link=\"" + server_.url("/new") + "\"/></server>");
  launch();
  ASSERT_TRUE(settle());
  EXPECT_EQ(baseUrlRequests(), 1u);
  EXPECT_EQ(storedText(KEY_SERVER_DATE), Utility::getDate());

  relaunch();
  ASSERT_TRUE(settle());
  EXPECT_EQ(baseUrlRequests(), 1u) << "the same day sends nothing";

  // The override moves the clock to the following day, so the stored date no longer matches and
  // the next launch asks again.
  base::setWallClockOverride(shelltest::daysLater(1));
  relaunch();
  ASSERT_TRUE(settle());
  EXPECT_EQ(baseUrlRequests(), 2u) << "a later day asks again, whatever the link";
}

TEST_F(ShellLaunchTest, TheLinkIsAskedForAtEveryLaunchUntilAReplyIsAccepted) {
  launch();
  // The first launch's request is not waited for here; both requests are counted after the one
  // settle() below.
  relaunch();
  ASSERT_TRUE(settle());
  EXPECT_EQ(baseUrlRequests(), 2u);
  EXPECT_EQ(storedText(KEY_SERVER_DATE), "");
}

TEST_F(ShellLaunchTest, AMemoryWarningSetsTheFlagForTheRestOfTheRun) {
  launch();
  EXPECT_FALSE(app_->isDidReceiveMemoryWarning());
  app_->applicationDidReceiveMemoryWarning(store::Application::shared());
  // The second warning shows that the flag is set and not toggled, while each warning still logs
  // its own line.
  app_->applicationDidReceiveMemoryWarning(store::Application::shared());
  EXPECT_TRUE(app_->isDidReceiveMemoryWarning());
  const auto lines = log_.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Application did receive memory warning"), 2);
}

TEST_F(ShellLaunchTest, UncaughtExceptionsAreReportedToTheAnalyticsClient) {
  launch();
  const base::UncaughtExceptionHandler handler = base::uncaughtExceptionHandler();
  ASSERT_TRUE(handler);
  // The handler is called directly, because an exception that really went uncaught would end the
  // test process.
  handler(base::UncaughtException{"std::runtime_error", "boom"});
  EXPECT_TRUE(log_.contains("Analytics: error \"Uncaught\": Crash! (std::runtime_error: boom)"));
}

}  // namespace
