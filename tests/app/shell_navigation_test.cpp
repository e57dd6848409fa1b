/*
 * Checks how the delegate moves between the catalogue and a quiz player, and how it answers the ad
 * engine. Opening a quiz or returning starts a slide of fixed length, during which both screens
 * refuse touches; the tests step the loop's time and compare frame(), which jumps to the target at
 * once, with presentationFrame(), which follows the animation. The window keeps the screens alive
 * while the delegate only refers to the player, so weak pointers show when a player is destroyed.
 * Ad callbacks are called directly on the delegate and judged by the table's height and the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIImageManager.h"
#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/UIViewQuiz.h"
#include "Classes/UIViewQuizBase.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "platform/ui/animation.h"
#include "platform/ui/image_view.h"
#include "platform/ui/table_view.h"
#include "platform/xml/XMLNode.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/case_name.h"

namespace {

// The length of the delegate's slide. The mid-slide positions below are computed from it, so it
// has to change together with the delegate's own value.
constexpr runloop::Seconds kSlide = 0.65;
// The did-stop comes on the loop's turn after the slide's last frame.
constexpr runloop::Seconds kAfterSlide = kSlide + 0.01;
const base::Rect kScreen{0, 0, 320, 480};

using ShellScreensTest = shelltest::ShellTest;

// Starts each test with the first-run catalogue already built, whereas ShellScreensTest leaves the
// launch to the test.
class ShellNavigationTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    launchFirstRun();
    menu_ = app_->viewMenu();
  }

  // An index past the last entry throws, which fails the test instead of reading outside the list.
  UIViewMenuCell& entry(std::size_t index) { return *menu_->arrayViewMenuCells().at(index); }

  // Counts the players among the window's direct subviews; the cast gives null for the background
  // and the catalogue.
  int playersInWindow() {
    return static_cast<int>(std::count_if(window().subviews().begin(), window().subviews().end(), [](const auto& view) {
      return dynamic_cast<UIViewQuiz*>(view.get()) != nullptr;
    }));
  }

  // A weak pointer watches the player without prolonging its life. The call needs an open player,
  // since viewQuiz() is dereferenced.
  std::weak_ptr<ui::View> currentPlayer() { return app_->viewQuiz()->weak_from_this(); }

  UIViewMenu* menu_ = nullptr;
};

TEST_F(ShellScreensTest, TheFirstCatalogueTakesTouchesOnlyOnceItsSlideHasEnded) {
  launch();
  // The loop stops on the turn on which the catalogue appears, so its slide is still running and
  // touches are still off.
  ASSERT_TRUE(loop().runUntil([&] { return app_->viewMenu() != nullptr; }));
  UIViewMenu* menu = app_->viewMenu();
  EXPECT_EQ(menu->frame(), kScreen);
  EXPECT_FALSE(menu->isUserInteractionEnabled());
  EXPECT_EQ(menu->superview(), &window());
  EXPECT_EQ(window().subviews().back().get(), menu) << "above the background";
  wait(kAfterSlide);
  EXPECT_TRUE(menu->isUserInteractionEnabled());
  EXPECT_EQ(menu->frame(), kScreen) << "nothing moved";
}

TEST_F(ShellScreensTest, AStoredCatalogueIsBuiltBeforeTheAdEngineExists) {
  // The stored catalogue alone is enough to have it built within launch(); no loop turn is needed
  // before the checks below.
  defaults().setData(KEY_MENU, shelltest::readFile(shelltest::resourcesDir() / "Menu.xml"));
  launch();
  ASSERT_NE(app_->viewMenu(), nullptr);
  EXPECT_FALSE(app_->viewMenu()->isUserInteractionEnabled());
  wait(kAfterSlide);
  EXPECT_TRUE(app_->viewMenu()->isUserInteractionEnabled());
}

TEST_F(ShellNavigationTest, OpeningAQuizSlidesItInWithTouchesOffOnBothScreens) {
  // Lets the catalogue's own opening slide end first, so that the only animation measured below is
  // the one started by gotoQuiz().
  wait(kAfterSlide);
  // Old texts are put in place to show that opening a quiz clears them, so that one quiz's result
  // cannot be published under the next.
  app_->setFeedTemplateApplication("old title");
  app_->setFeedTemplateResult("old result");
  app_->setFeedTemplateDescription("old description");

  app_->gotoQuiz(entry(0));
  UIViewQuiz* player = app_->viewQuiz();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->superview(), &window());
  EXPECT_EQ(window().subviews().back().get(), player) << "on top of the catalogue";
  EXPECT_EQ(app_->feedTemplateApplication(), "");
  EXPECT_EQ(app_->feedTemplateResult(), "");
  EXPECT_EQ(app_->feedTemplateDescription(), "");

  // Both frames already hold their final values although the slide has only begun. The player
  // still appears at 320 and the catalogue at 0.
  EXPECT_EQ(player->frame(), kScreen);
  EXPECT_EQ(menu_->frame(), base::Rect(-320, 0, 320, 480));
  EXPECT_EQ(player->presentationFrame().x(), 320) << "it starts off the right edge";
  EXPECT_EQ(menu_->presentationFrame().x(), 0);
  EXPECT_FALSE(player->isUserInteractionEnabled());
  EXPECT_FALSE(menu_->isUserInteractionEnabled());

  // Eased in and out: a quarter of the way through the time, well short of a quarter of
  // the way; three quarters through, well past three quarters of it.
  runloop::Seconds elapsed = 0;
  for (const float part : {0.25f, 0.75f}) {
    SCOPED_TRACE(part);
    // Each wait covers only the time since the last check: 0.1625 s up to the first quarter, then
    // 0.4875 - 0.1625 = 0.325 s up to the third.
    wait(kSlide * part - elapsed);
    elapsed = kSlide * part;
    const float moved = ui::curveProgress(ui::AnimationCurve::easeInOut, part);
    // Both screens use the same curve and stay edge to edge: the player's x goes from 320 to 0
    // while the catalogue's goes from 0 to -320.
    EXPECT_NEAR(player->presentationFrame().x(), 320 * (1 - moved), 0.5);
    EXPECT_NEAR(menu_->presentationFrame().x(), -320 * moved, 0.5);
    EXPECT_FALSE(player->isUserInteractionEnabled());
  }

  // The remaining time is 0.66 - 0.4875 = 0.1725 s, which takes the loop past the last frame and
  // the did-stop that turns touches on.
  wait(kAfterSlide - kSlide * 3 / 4);
  EXPECT_EQ(player->presentationFrame().x(), 0);
  EXPECT_TRUE(player->isUserInteractionEnabled());
  EXPECT_FALSE(menu_->isUserInteractionEnabled()) << "until the next return to the catalogue";
}

TEST_F(ShellNavigationTest, ReturningToTheCatalogueParksThePlayerRightUntilTheNextQuizReplacesIt) {
  wait(kAfterSlide);
  app_->gotoQuiz(entry(0));
  wait(kAfterSlide);
  const std::weak_ptr<ui::View> first = currentPlayer();

  app_->gotoMenu();
  UIViewQuiz* player = app_->viewQuiz();
  // The player is parked off the right edge and not removed, ready for the slide that brought it
  // in to run backwards.
  EXPECT_EQ(player->frame(), base::Rect(320, 0, 320, 480));
  EXPECT_EQ(menu_->frame(), kScreen);
  EXPECT_FALSE(player->isUserInteractionEnabled());
  EXPECT_FALSE(menu_->isUserInteractionEnabled());
  wait(kAfterSlide);
  EXPECT_TRUE(menu_->isUserInteractionEnabled());
  EXPECT_FALSE(player->isUserInteractionEnabled());
  EXPECT_FALSE(first.expired()) << "the window keeps the parked player";
  EXPECT_EQ(app_->viewMenu(), menu_) << "the catalogue is built once";

  app_->gotoQuiz(entry(1));
  // The parked player goes as soon as the next quiz opens, before any loop turn, so two players
  // never share the window.
  EXPECT_TRUE(first.expired()) << "the old player is destroyed";
  EXPECT_EQ(playersInWindow(), 1);
  EXPECT_EQ(app_->viewQuiz()->presentationFrame().x(), 320);
}

TEST_F(ShellNavigationTest, ATapOnTheCatalogueDuringTheSlideOpensNothing) {
  wait(kAfterSlide);
  app_->gotoQuiz(entry(0));
  wait(kAfterSlide);
  app_->gotoMenu();
  const std::weak_ptr<ui::View> player = currentPlayer();
  // Half of the slide is 0.325 s, well before touches come back on, so the tap below falls on a
  // catalogue that is moving and disabled.
  wait(kSlide / 2);
  tap({160, 100});
  wait(kAfterSlide);
  // Owners are compared instead of bare addresses, because a new player could be allocated where
  // the destroyed one stood. If the old player were gone, player.lock() would be null and differ
  // from the current one.
  EXPECT_EQ(app_->viewQuiz()->weak_from_this().lock(), player.lock()) << "no quiz was opened";
  tap({160, 100});
  EXPECT_NE(app_->viewQuiz()->weak_from_this().lock(), player.lock()) << "once the slide has ended, a tap opens one";
}

TEST_F(ShellNavigationTest, AQuizWhoseDocumentsCannotBePlayedIsNotOpened) {
  wait(kAfterSlide);
  // The quiz's stored document is overwritten under its own key, so the delegate finds data for
  // the entry but nothing it can play.
  defaults().setData(entry(0).quiz(), shelltest::bytesOf("<html>not a quiz</html>"));
  app_->setFeedTemplateApplication("kept");
  app_->gotoQuiz(entry(0));
  EXPECT_EQ(app_->viewQuiz(), nullptr);
  EXPECT_EQ(menu_->frame(), kScreen);
  EXPECT_TRUE(menu_->isUserInteractionEnabled());
  // The texts are cleared only for a quiz that really opens. A refused one leaves them alone,
  // along with the catalogue's place and its touches.
  EXPECT_EQ(app_->feedTemplateApplication(), "kept");
}

// The host may hand the delegate its window after making it; the launch uses the window it
// holds then, and the one it held before is let go.
TEST_F(ShellScreensTest, TheLaunchUsesTheWindowLastSet) {
  auto first = std::make_shared<ui::Window>();
  const std::weak_ptr<ui::Window> firstWindow = first;
  // Moving the pointer makes the delegate the only owner of the first window, so setWindow() is
  // expected to destroy it at once.
  app_ = std::make_shared<MindlarkAppDelegate>(std::move(first));
  app_->setWindow(windowPointer());
  EXPECT_TRUE(firstWindow.expired());
  // This test makes its own delegate, so it also has to register it with the application and start
  // the launch itself.
  store::Application::shared().setDelegate(app_.get());
  app_->applicationDidFinishLaunching(store::Application::shared());
  ASSERT_TRUE(settle());

  EXPECT_EQ(&app_->window(), &window());
  ASSERT_NE(app_->viewMenu(), nullptr);
  EXPECT_EQ(app_->viewMenu()->superview(), &window());
  EXPECT_NE(dynamic_cast<const ui::ImageView*>(window().subviews().front().get()), nullptr) << "the background";
}

TEST_F(ShellNavigationTest, TheScreensTakeTheirPicturesFromTheImageStoreLastSet) {
  wait(kAfterSlide);
  auto images = std::make_unique<UIImageManager>();
  // The reference is taken before the owner is moved into the delegate, after which images is
  // null.
  UIImageManager& newImages = *images;
  app_->setImageManager(std::move(images));
  EXPECT_EQ(&app_->imageManager(), &newImages);

  app_->gotoQuiz(entry(0));
  ASSERT_NE(app_->viewQuiz(), nullptr);
  // The background is the player's first subview. The cast to a reference throws if it is a view
  // of another kind, which fails the test.
  const auto& background = dynamic_cast<const ui::ImageView&>(*app_->viewQuiz()->subviews().front());
  // Finds the background's file name the way it stands in the quiz's settings: the first attribute
  // of the image node inside the background node.
  const std::string file = xml::XMLNode::parseString(shelltest::textOf(*defaults().data(entry(0).settings())), "settings")
                               .childNode("background")
                               .childNode("image")
                               .attributeValue(0);
  // The store hands back what it holds under the key without loading the file again.
  EXPECT_EQ(newImages.getImage(file, std::string(KEY_IMAGE_BACKGROUND)).surface(), background.image().surface());
}

TEST_F(ShellNavigationTest, TheQuizPlayerSetIsHeldWithoutOwningItAndTheAdEngineSetIsKept) {
  // This player is never added to the window, so the local pointer is its only owner and reset()
  // below destroys it.
  auto player = std::make_shared<UIViewQuiz>(kScreen, *app_, entry(0));
  app_->setViewQuiz(player);
  EXPECT_EQ(app_->viewQuiz(), player.get());
  player.reset();
  EXPECT_EQ(app_->viewQuiz(), nullptr) << "the delegate does not own the player";

  auto engine = std::make_unique<Advertisements>();
  // The address is noted before the move, to recognise the engine afterwards.
  const Advertisements* newEngine = engine.get();
  app_->setAdv(std::move(engine));
  EXPECT_EQ(app_->adv(), newEngine);
}

TEST_F(ShellNavigationTest, ABaseViewMadeWithItsFrameAloneIsClearAndTakesItsDelegateLater) {
  UIViewQuizBase view({10, 20, 30, 40});
  EXPECT_EQ(view.frame(), (base::Rect{10, 20, 30, 40}));
  EXPECT_EQ(view.backgroundColor(), base::Color::clear());
  // A view made with a frame alone has no delegate yet, so this call has to come before
  // mindlarkAppDelegate() is used.
  view.setMindlarkAppDelegate(*app_);
  EXPECT_EQ(&view.mindlarkAppDelegate(), app_.get());
}

// The table's top and height before a banner opens, and the height it should have afterwards.
struct ResizeCase {
  float tableY;
  float tableHeight;
  float expectedHeight;
};

std::ostream& operator<<(std::ostream& out, const ResizeCase& table) {
  return out << "table at y " << table.tableY << ", " << table.tableHeight << " high";
}

class ShellResizeMenuTest : public ShellNavigationTest, public testing::WithParamInterface<ResizeCase> {};

TEST_P(ShellResizeMenuTest, AnOpeningBannerShortensATableThatReachesBelowItsSlot) {
  ui::TableView* table = menu_->getTableView();
  ASSERT_NE(table, nullptr);
  table->setFrame({0, GetParam().tableY, 320, GetParam().tableHeight});
  // The argument tells a full-screen advertisement from a banner, and false means a banner, the
  // only kind that shortens the table.
  app_->AdViewOpen(false);
  EXPECT_EQ(table->frame(), base::Rect(0, GetParam().tableY, 320, GetParam().expectedHeight));
  // A second banner finds the table ending at its slot already and takes nothing more off, and
  // closing gives nothing back.
  app_->AdViewOpen(false);
  app_->AdViewClose(false);
  EXPECT_EQ(table->frame(), base::Rect(0, GetParam().tableY, 320, GetParam().expectedHeight))
      << "never lengthened again";
}

// The banner's slot starts at y 430 on the 480 high screen. A table at 44 with height 436 ends at
// 480 and is cut to 430 - 44 = 386; one of height 386 ends exactly at 430 and stays, as does the
// one ending at 344. The last case ends half a point too low and loses that half.
INSTANTIATE_TEST_SUITE_P(Tables, ShellResizeMenuTest,
                         testing::Values(ResizeCase{44, 436, 386}, ResizeCase{0, 480, 430}, ResizeCase{44, 386, 386},
                                         ResizeCase{44, 300, 300}, ResizeCase{44, 386.5f, 386}));

TEST_F(ShellNavigationTest, AFullScreenAdvertisementLeavesTheTableAlone) {
  ui::TableView* table = menu_->getTableView();
  ASSERT_NE(table, nullptr);
  const base::Rect before = table->frame();
  app_->AdViewOpen(true);
  EXPECT_EQ(table->frame(), before);
}

TEST_F(ShellScreensTest, ResizingWithoutACatalogueDoesNothing) {
  // The loop is not run after the launch, so the first-run catalogue does not exist yet when the
  // banner's slot is passed in.
  launch();
  app_->resizeMenu({0, 430, 320, 50});
  app_->AdViewOpen(false);
  EXPECT_EQ(app_->viewMenu(), nullptr);
}

// One ad callback with the exact log lines it should produce. A plain function pointer is enough
// because the lambdas below capture nothing.
struct CallbackCase {
  const char* name;
  void (*call)(MindlarkAppDelegate&);
  std::vector<std::string> lines;
};

class ShellAdCallbackTest : public shelltest::ShellTest, public testing::WithParamInterface<CallbackCase> {};

TEST_P(ShellAdCallbackTest, EachCallbackLogsItsLine) {
  launch();
  // The launch writes lines of its own, among them a "Failed" from the ad engine, which would
  // otherwise be compared as well.
  log_.clear();
  GetParam().call(*app_);
  // The whole log is compared, so an additional line or a different order fails too.
  EXPECT_EQ(log_.lines(), GetParam().lines);
}

// The engine of this build serves nothing, so every show it is asked for reports "Failed"
// before the callback's own line.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, ShellAdCallbackTest,
    testing::Values(
        CallbackCase{"bannerOpens", [](MindlarkAppDelegate& app) { app.AdViewOpen(false); }, {"AdWillOpen"}},
        CallbackCase{"fullScreenOpens", [](MindlarkAppDelegate& app) { app.AdViewOpen(true); }, {"AdWillOpen"}},
        CallbackCase{"bannerCloses", [](MindlarkAppDelegate& app) { app.AdViewClose(false); }, {"AdWillClose"}},
        CallbackCase{"fullScreenCloses", [](MindlarkAppDelegate& app) { app.AdViewClose(true); }, {"AdWillClose"}},
        CallbackCase{"fullScreenFailed", [](MindlarkAppDelegate& app) { app.AllNetworksFailed(0); }, {"Failed"}},
        CallbackCase{"bannerFailed", [](MindlarkAppDelegate& app) { app.AllNetworksFailed(1); }, {"Failed"}},
        CallbackCase{"initialized", [](MindlarkAppDelegate& app) { app.AdSystemInitialized(); }, {"Initialized"}},
        CallbackCase{"firstFullScreenAd", [](MindlarkAppDelegate& app) { app.firstAdLoaded(true); },
                     {"Failed", "First FS Ad Loaded"}},
        CallbackCase{"firstBanner", [](MindlarkAppDelegate& app) { app.firstAdLoaded(false); },
                     {"Failed", "First Ad Loaded"}}),
    testsupport::CaseName());

}  // namespace
