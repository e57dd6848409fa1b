/*
 * Tests how the catalogue screen fetches the icons that the store lacks: they wait in a queue, and
 * a timer that starts once the screen has faded in takes one per tick. The fixture stores a
 * catalogue of three quizzes, launches the application in the test's own process and moves its
 * clock on. An icon's address links the parts, being the path the server answers and the key under
 * which the picture is stored. Progress is read from the queue, the timer, the log and the
 * server's record of requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "platform/graphics/image.h"
#include "platform/store/application.h"
#include "platform/store/environment.h"
#include "platform/ui/image_view.h"
#include "tests/app/menu_fixture.h"

namespace {

using menutest::catalogue;
using menutest::iconPath;
using menutest::MenuTest;
using menutest::quizElement;

// The order matters: it is the order of the rows and of the queue, and the first test matches its
// list of colours to it by index.
const std::vector<std::string> kIdentities = {"red", "green", "blue"};

class IconQueue : public MenuTest {
 protected:
  void SetUp() override {
    server_.serve(iconPath("red"), {200, menutest::iconPng(255, 0, 0), "image/png"});
    // One icon is sent as JPEG so that its conversion to PNG on storing can be seen.
    server_.serve(iconPath("green"), {200, menutest::iconJpeg(0, 255, 0), "image/jpeg"});
    server_.serve(iconPath("blue"), {200, menutest::iconPng(0, 0, 255), "image/png"});
  }
  void launchCatalogue() {
    std::string quizzes;
    for (const std::string& identity : kIdentities) quizzes += quizElement(server_.origin(), identity);
    // With today's date on the catalogue, the launch asks the server for no new one, so the
    // requests counted in these tests are for icons alone.
    storeCatalogue(catalogue("1", quizzes, ""), Utility::getDate());
    launch();
  }
  // Launches and lets the catalogue fade in; the queue starts then.
  void launchAndFadeIn() {
    launchCatalogue();
    wait(UIViewMenu::kFadeSeconds);
    ASSERT_TRUE(log_.contains("Download Next Icon."));
    fadedInAt_ = now();
  }
  bool iconStored(std::string_view identity) {
    return store::userDefaults().contains(server_.url(iconPath(std::string(identity))));
  }
  // Runs until the icon is stored; the moment it was, on the loop's clock.
  runloop::Seconds arrivalOf(std::string_view identity) {
    // Only a function returning nothing may use ASSERT, so when the icon fails to arrive the test
    // goes on with the present time. Ask for icons in queue order: one stored earlier gives the
    // time of the call, not of its arrival.
    EXPECT_TRUE(loop().runUntil([&] { return iconStored(identity); }));
    return now();
  }
  std::size_t iconReads(std::string_view identity) {
    return server_.receivedFor(iconPath(std::string(identity))).size();
  }
  std::size_t logged(std::string_view line) { return std::ranges::count(log_.lines(), std::string(line)); }
  UIViewMenuCell& entry(std::string_view identity) {
    for (const auto& cell : menu().arrayViewMenuCells()) {
      if (cell->identity() == identity) return *cell;
    }
    // Throwing ends the test at once, as there is no entry to return a reference to.
    throw std::runtime_error("no entry");
  }

  runloop::Seconds fadedInAt_ = 0;
};

TEST_F(IconQueue, ServesOneIconPerTickAndStopsWhenTheQueueIsEmpty) {
  launchCatalogue();
  EXPECT_EQ(menu().arrayDownloadIcons().size(), 3u);
  EXPECT_FALSE(menu().isIconTimerRunning());
  wait(UIViewMenu::kFadeSeconds);
  fadedInAt_ = now();
  EXPECT_TRUE(menu().isIconTimerRunning());
  // Starting the timer fetches nothing yet; the first read waits for the first tick.
  EXPECT_EQ(server_.received().size(), 0u);

  const runloop::Seconds red = arrivalOf("red");
  const runloop::Seconds green = arrivalOf("green");
  const runloop::Seconds blue = arrivalOf("blue");
  EXPECT_DOUBLE_EQ(red - fadedInAt_, UIViewMenu::kIconTimerSeconds);
  EXPECT_GE(green - red, UIViewMenu::kIconTimerSeconds);
  EXPECT_GE(blue - green, UIViewMenu::kIconTimerSeconds);
  EXPECT_EQ(logged("Call Download Icon."), 3u);

  // The timer outlives the last icon. Only the following tick finds the queue empty and stops it,
  // without starting a fourth download.
  EXPECT_TRUE(menu().isIconTimerRunning());
  wait(UIViewMenu::kIconTimerSeconds);
  EXPECT_EQ(logged("Download Icon In Background."), 3u);
  EXPECT_FALSE(menu().isIconTimerRunning());
  EXPECT_EQ(logged("Call Download Icon Timer Invalidate."), 1u);
  EXPECT_TRUE(menu().arrayDownloadIcons().empty());

  // Stored as PNG whatever the server sent (green came as JPEG), the picture unchanged; each
  // icon has crossed over its placeholder, which is gone.
  const std::vector<base::Color> colours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (std::size_t i = 0; i < kIdentities.size(); ++i) {
    const std::string& identity = kIdentities[i];
    const std::string stored = storedData(server_.url(iconPath(identity)));
    EXPECT_TRUE(stored.starts_with("\x89PNG\r\n\x1a\n")) << identity;
    const testsupport::Screen icon(graphics::Image::decode(base::bytesFromString(stored)), 1);
    EXPECT_EQ(icon.image().size(), (base::Size{57, 57})) << identity;
    EXPECT_EQ(icon.countPixels({0, 0, 57, 57},
                               [&](const testsupport::Pixel& pixel) {
                                 // The tolerance of 8 allows for the small loss of the JPEG icon.
                                 return testsupport::distance(pixel, testsupport::Pixel::of(colours[i])) > 8;
                               }),
              0)
        << identity;
    ASSERT_NE(entry(identity).getIconImageView(), nullptr) << identity;
    EXPECT_EQ(entry(identity).getDummyIconImageView(), nullptr) << identity;
  }
  // Row 0 shows the red quiz; its icon lies in the skin's icon frame (11, 11, 57, 57).
  EXPECT_TRUE(testsupport::pixelNear(render().at(39, 44 + 39), base::Color{1, 0, 0, 1}));
  EXPECT_EQ(iconReads("red") + iconReads("green") + iconReads("blue"), 3u);
}

TEST_F(IconQueue, TheIconCrossFadesInOverThePlaceholder) {
  launchAndFadeIn();
  arrivalOf("red");
  ui::ImageView& icon = *entry("red").getIconImageView();
  EXPECT_EQ(icon.frame(), (base::Rect{11, 11, 57, 57}));
  // At the moment of arrival the fade has hardly begun, so the placeholder must still be there
  // beneath the icon.
  EXPECT_LT(icon.presentationAlpha(), 0.1f);
  EXPECT_NE(entry("red").getDummyIconImageView(), nullptr);
  wait(0.7);
  EXPECT_EQ(icon.presentationAlpha(), 1);
  EXPECT_EQ(entry("red").getDummyIconImageView(), nullptr);
}

TEST_F(IconQueue, AnIconThatIsNoImageLeavesThePlaceholderAndTheQueue) {
  server_.serve(iconPath("green"), "<html>moved</html>");
  launchAndFadeIn();
  arrivalOf("red");
  const runloop::Seconds blue = arrivalOf("blue");
  // The bad icon uses up its tick like any other: red comes on the first, green fails on the
  // second and blue arrives on the third.
  EXPECT_DOUBLE_EQ(blue - fadedInAt_, 3 * UIViewMenu::kIconTimerSeconds);
  EXPECT_FALSE(iconStored("green"));
  EXPECT_NE(entry("green").getDummyIconImageView(), nullptr);
  EXPECT_EQ(entry("green").getIconImageView(), nullptr);
  // Three more ticks' time shows that the failed icon is not asked for again.
  wait(3 * UIViewMenu::kIconTimerSeconds);
  EXPECT_EQ(iconReads("green"), 1u);
}

TEST_F(IconQueue, TheNetworkGoingDownDropsTheQueueForTheRun) {
  launchAndFadeIn();
  arrivalOf("red");
  environment_.setNetwork(net::NetworkMode::off);
  // The queue is dropped by a tick that finds the network off, so one interval has to pass before
  // the checks.
  wait(UIViewMenu::kIconTimerSeconds);
  EXPECT_TRUE(menu().arrayDownloadIcons().empty());
  EXPECT_FALSE(menu().isIconTimerRunning());
  EXPECT_EQ(logged("Call Download Icon Timer Invalidate."), 1u);

  // Bringing the network back does not refill the queue or restart the timer.
  environment_.setNetwork(net::NetworkMode::on);
  wait(5 * UIViewMenu::kIconTimerSeconds);
  EXPECT_EQ(iconReads("green") + iconReads("blue"), 0u);
}

TEST_F(IconQueue, AMemoryWarningDropsTheQueue) {
  launchAndFadeIn();
  arrivalOf("red");
  // Red has arrived, so green and blue are what the warning has to drop.
  delegate_->applicationDidReceiveMemoryWarning(store::Application::shared());
  wait(5 * UIViewMenu::kIconTimerSeconds);
  EXPECT_TRUE(menu().arrayDownloadIcons().empty());
  EXPECT_FALSE(menu().isIconTimerRunning());
  EXPECT_EQ(iconReads("green") + iconReads("blue"), 0u);
}

TEST_F(IconQueue, ASlowReadHoldsBackTheNextIcon) {
  // The hold must be in place before the launch, or red could be answered on the first tick.
  server_.hold(iconPath("red"));
  launchAndFadeIn();
  ASSERT_TRUE(loop().runUntil([&] { return iconReads("red") == 1; }));
  // Let the clock go on while the read waits: the ticks in between start nothing.
  loop().runFor(3 * UIViewMenu::kIconTimerSeconds, 0.05);
  EXPECT_EQ(logged("Call Download Icon."), 1u);
  EXPECT_EQ(iconReads("green"), 0u);

  server_.release(iconPath("red"));
  const runloop::Seconds red = arrivalOf("red");
  const runloop::Seconds green = arrivalOf("green");
  EXPECT_GT(green, red);
  // The timer has kept ticking during the slow read, so green starts on the next tick after red
  // and not a full interval later.
  EXPECT_LE(green - red, UIViewMenu::kIconTimerSeconds);
  EXPECT_EQ(logged("Call Download Icon."), 2u);
}

TEST_F(IconQueue, AReadStillRunningWhenTheQueueStopsIsStoredAndShown) {
  server_.hold(iconPath("red"));
  launchAndFadeIn();
  ASSERT_TRUE(loop().runUntil([&] { return iconReads("red") == 1; }));
  // Going offline empties the queue but does not cancel the read in progress, whose picture is
  // still stored and shown on release.
  environment_.setNetwork(net::NetworkMode::off);
  loop().runFor(UIViewMenu::kIconTimerSeconds, 0.05);
  EXPECT_FALSE(menu().isIconTimerRunning());
  EXPECT_TRUE(menu().arrayDownloadIcons().empty());

  server_.release(iconPath("red"));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(iconStored("red"));
  EXPECT_NE(entry("red").getIconImageView(), nullptr);
}

TEST_F(IconQueue, IconsStoredInOneRunAreShownWithoutQueueInTheNext) {
  for (const std::string& identity : kIdentities) {
    // Uses the same keys that a download would have written, so the entries find their icons while
    // the screen is being built.
    store::userDefaults().setData(server_.url(iconPath(identity)), base::bytesFromString(menutest::iconPng(9, 9, 9)));
  }
  launchCatalogue();
  EXPECT_TRUE(menu().arrayDownloadIcons().empty());
  wait(UIViewMenu::kFadeSeconds + 3 * UIViewMenu::kIconTimerSeconds);
  EXPECT_FALSE(log_.contains("Download Next Icon."));
  EXPECT_EQ(server_.received().size(), 0u);
  EXPECT_EQ(entry("red").getDummyIconImageView(), nullptr);
  EXPECT_NE(entry("red").getIconImageView(), nullptr);
}

}  // namespace
