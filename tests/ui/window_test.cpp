/*
 * Builds small trees of coloured views in a 320 by 480 point window and checks two things: which
 * colours come out at chosen points, and whether the window asks for another frame. Time is the
 * harness's virtual clock, so an animation stands exactly where the waits have put it. A render
 * gives the picture and also settles the request for a frame, so the order of change, render, wait
 * and check is part of what is tested. The table of motion cases sends many scenes through one
 * script. Tests that pin the wall clock change state outside the window and put it back at their
 * end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>

#include "platform/base/wall_clock.h"
#include "platform/ui/animation.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "tests/support/case_name.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

using testsupport::pixelNear;

constexpr base::Color kRed{1, 0, 0, 1};
constexpr base::Color kBlue{0, 0, 1, 1};
constexpr base::Color kWhite{1, 1, 1, 1};

// The frame is in the parent's coordinates, and a view added later lies above its earlier
// siblings. Many callers drop the returned pointer, so they rely on the parent to keep the view
// alive.
std::shared_ptr<View> filled(View& parent, base::Rect frame, base::Color color) {
  auto view = std::make_shared<View>(frame);
  view->setBackgroundColor(color);
  parent.addSubview(view);
  return view;
}

class WindowTest : public testsupport::UiTest {};

TEST_F(WindowTest, IsThePhoneScreenAndTheCurrentWindow) {
  EXPECT_EQ(window().frame(), (base::Rect{0, 0, 320, 480}));
  EXPECT_EQ(Window::current(), &window());
  for (float scale : {1.0f, 2.0f, 3.0f}) {
    const testsupport::Screen screen = render(scale);
    EXPECT_EQ(screen.pixelWidth(), static_cast<int>(320 * scale));
    EXPECT_EQ(screen.pixelHeight(), static_cast<int>(480 * scale));
  }
  {
    // Constructing a window is enough to make it the current one. When it goes at the end of the
    // block, the harness's window must be current again, not a pointer to the one destroyed.
    Window second;
    EXPECT_EQ(Window::current(), &second);
  }
  EXPECT_EQ(Window::current(), &window());
}

TEST_F(WindowTest, LaterViewsPaintOverEarlierOnes) {
  filled(window(), {0, 0, 200, 200}, kRed);
  // The squares share the area from 100 to 200 both ways, so the probe at (150, 150) tells the
  // painting order. The probe at (310, 470) lies in neither and shows the window's own black.
  filled(window(), {100, 100, 200, 200}, kBlue);
  const testsupport::Screen screen = render();
  EXPECT_TRUE(pixelNear(screen.at(50, 50), kRed));
  EXPECT_TRUE(pixelNear(screen.at(150, 150), kBlue));
  EXPECT_TRUE(pixelNear(screen.at(310, 470), base::Color::black()));
}

TEST_F(WindowTest, HiddenAndInvisibleViewsAreNotPainted) {
  filled(window(), {0, 0, 100, 100}, kRed)->setHidden(true);
  filled(window(), {100, 0, 100, 100}, kRed)->setAlpha(0);
  // The parent has no colour of its own, so ink could come only from the red child. That child is
  // itself visible, and only its parent's hidden flag keeps it off the screen.
  auto parent = filled(window(), {200, 0, 100, 100}, base::Color::clear());
  parent->setHidden(true);
  filled(*parent, {0, 0, 50, 50}, kRed);
  EXPECT_FALSE(render().hasInk({0, 0, 320, 480}, base::Color::black()));
}

TEST_F(WindowTest, ATranslucentParentFadesItsSubtreeAsOneLayer) {
  filled(window(), {0, 0, 320, 480}, kWhite);
  auto page = filled(window(), {0, 0, 200, 200}, base::Color::clear());
  filled(*page, {0, 0, 100, 100}, kRed);
  filled(*page, {50, 50, 100, 100}, kBlue);
  // The page is painted whole and then faded over white, so red gives (1, 0.5, 0.5). If each child
  // were faded by itself, the overlap would mix in red and come out as (0.5, 0.25, 0.75) instead
  // of (0.5, 0.5, 1).
  page->setAlpha(0.5f);
  const testsupport::Screen screen = render();
  EXPECT_TRUE(pixelNear(screen.at(25, 25), {1, 0.5f, 0.5f, 1}, 3));
  // Where blue covers red inside the page, only blue shows through, at half strength.
  EXPECT_TRUE(pixelNear(screen.at(75, 75), {0.5f, 0.5f, 1, 1}, 3));
  EXPECT_TRUE(pixelNear(screen.at(250, 250), kWhite));
}

TEST_F(WindowTest, ClipsToBoundsCutsTheSubtreeAndScrollsItsContent) {
  auto scroller = filled(window(), {50, 50, 100, 100}, base::Color::clear());
  scroller->setClipsToBounds(true);
  scroller->setBoundsOrigin({0, 40});
  // Scrolled by 40, this square would cover 50 to 250 across and 10 to 210 down in the window. The
  // black probes at (160, 60) and (60, 155) lie inside that area, so only the clip to 50..150 can
  // keep them black.
  filled(*scroller, {0, 0, 200, 200}, kRed);
  filled(*scroller, {0, 100, 100, 20}, kBlue);
  const testsupport::Screen screen = render();
  EXPECT_TRUE(pixelNear(screen.at(60, 60), kRed));
  EXPECT_TRUE(pixelNear(screen.at(60, 115), kBlue));  // 100 - 40 + 50 + 5
  EXPECT_TRUE(pixelNear(screen.at(160, 60), base::Color::black()));
  EXPECT_TRUE(pixelNear(screen.at(60, 155), base::Color::black()));
}

TEST_F(WindowTest, ViewsWithFramesOrAlphaThatAreNoNumbersDoNotSpoilTheFrame) {
  // Comparisons with NaN are false, so a range check written the usual way can let one through to
  // the drawing code. Infinity and 1e30 test the other danger, values too large for any pixel
  // coordinate.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  filled(window(), {nan, 0, 100, 100}, kBlue);
  filled(window(), {0, 0, inf, 100}, kBlue);
  filled(window(), {0, 0, 100, 100}, kBlue)->setAlpha(nan);
  filled(window(), {1e30f, -1e30f, 1e30f, 1e30f}, kBlue);
  auto label = std::make_shared<Label>(base::Rect{0, 0, 1e30f, inf});
  label->setText("Any text");
  window().addSubview(label);
  // Added last, so it is painted only if drawing gets past all the bad views before it.
  filled(window(), {100, 100, 100, 100}, kRed);
  const testsupport::Screen screen = render();
  EXPECT_TRUE(pixelNear(screen.at(150, 150), kRed));
  EXPECT_TRUE(pixelNear(screen.at(250, 250), base::Color::black()));
}

TEST_F(WindowTest, RendersMidSlideAndMidFadeAtTheClocksTime) {
  filled(window(), {0, 0, 320, 480}, kWhite);
  auto catalogue = filled(window(), {0, 0, 320, 480}, kRed);
  auto player = filled(window(), {320, 0, 320, 480}, kBlue);
  Animation::begin("goto quiz");
  Animation::setDuration(0.65);
  catalogue->setFrame({-320, 0, 320, 480});
  player->setFrame({0, 0, 320, 480});
  Animation::commit();

  // No time has passed since the commit, so the catalogue still fills the screen although its
  // model frame is already off to the left.
  EXPECT_TRUE(pixelNear(render().at(300, 240), kRed));
  wait(0.325);
  // Halfway, the seam between the pages stands at x = 160. The probes lie ten points to either
  // side of it.
  const testsupport::Screen halfway = render();
  EXPECT_TRUE(pixelNear(halfway.at(150, 240), kRed));
  EXPECT_TRUE(pixelNear(halfway.at(170, 240), kBlue));
  wait(0.325);
  EXPECT_TRUE(pixelNear(render().at(5, 240), kBlue));

  Animation::begin("fade");
  Animation::setDuration(1);
  player->setAlpha(0);
  Animation::commit();
  wait(0.5);
  // The red catalogue has slid off the screen by now, so the fading blue page lies over the white
  // one: half of each gives (0.5, 0.5, 1).
  EXPECT_TRUE(pixelNear(render().at(160, 240), {0.5f, 0.5f, 1, 1}, 4));
  wait(0.5);
  EXPECT_TRUE(pixelNear(render().at(160, 240), kWhite));
}

TEST_F(WindowTest, NeedsRenderWhileSomethingChangedOrAnimates) {
  auto view = filled(window(), {0, 0, 100, 100}, kRed);
  EXPECT_TRUE(window().needsRender());
  render();
  EXPECT_FALSE(window().needsRender());
  view->setBackgroundColor(kBlue);
  EXPECT_TRUE(window().needsRender());
  render();

  Animation::begin("move");
  Animation::setDuration(0.5);
  view->setFrame({100, 0, 100, 100});
  Animation::commit();
  // This frame is drawn at the start of the block. The request a quarter of a second later
  // therefore comes from the motion, not from the change of frame.
  render();
  wait(0.25);
  EXPECT_TRUE(window().needsRender());
  render();
  wait(0.25);
  // The block has ended, but the last frame drawn showed it moving: one more shows the end.
  EXPECT_TRUE(window().needsRender());
  render();
  EXPECT_FALSE(window().needsRender());

  // A view that is in no window must not make this one paint, whatever changes in it.
  std::make_shared<View>(base::Rect{0, 0, 1, 1})->setBackgroundColor(kBlue);
  EXPECT_FALSE(window().needsRender());
}

TEST_F(WindowTest, TheStatusBarCoversTheTopTwentyPointsUnlessHidden) {
  filled(window(), {0, 0, 320, 480}, kRed);
  EXPECT_TRUE(pixelNear(render().at(5, 5), kRed));
  // With the wall clock held still, the minute cannot turn between the render and the checks,
  // which would ask for another frame or change the time shown.
  base::setWallClockOverride(base::wallNow());
  window().setStatusBarHidden(false);
  EXPECT_TRUE(window().needsRender());
  const testsupport::Screen screen = render(2);
  const testsupport::Pixel bar = screen.at(5, 5);
  // Equal red and blue tell a grey bar from the red page beneath, without tying the test to the
  // exact shade. The probe at y = 21 further down is just below the bar's twenty points.
  EXPECT_EQ(bar.red, bar.blue);
  EXPECT_GT(bar.red, 150);
  EXPECT_TRUE(screen.hasInk({130, 2, 60, 16}, base::Color::gray(0.85f), 60));  // the time
  EXPECT_TRUE(pixelNear(screen.at(5, 21), kRed));
  base::setWallClockOverride(std::nullopt);
}

TEST_F(WindowTest, AnIdleWindowNeedsRenderWhenTheStatusBarClockTurnsToTheNextMinute) {
  using std::chrono::seconds;
  // A whole number of minutes, so that the seconds added below are the seconds past the minute.
  // From 30 seconds past, the bar next changes at 60.
  const base::WallTime minute{std::chrono::minutes(29'000'000)};
  base::setWallClockOverride(minute + seconds(30));
  EXPECT_EQ(window().nextStatusBarChange(), std::nullopt);  // hidden
  window().setStatusBarHidden(false);
  render();
  EXPECT_FALSE(window().needsRender());
  EXPECT_EQ(window().nextStatusBarChange(), minute + seconds(60));

  // One second before the turn the bar still shows the same minute, so a repaint here would be
  // wasted.
  base::setWallClockOverride(minute + seconds(59));
  EXPECT_FALSE(window().needsRender());
  base::setWallClockOverride(minute + seconds(60));
  EXPECT_TRUE(window().needsRender());
  render();
  EXPECT_FALSE(window().needsRender());
  EXPECT_EQ(window().nextStatusBarChange(), minute + seconds(120));

  window().setStatusBarHidden(true);
  // Hiding the bar is a change that needs a frame of its own. Once that is drawn, ten minutes may
  // pass without another request, since no clock is on show.
  render();
  base::setWallClockOverride(minute + seconds(600));
  EXPECT_FALSE(window().needsRender());
  EXPECT_EQ(window().nextStatusBarChange(), std::nullopt);
  base::setWallClockOverride(std::nullopt);
}

TEST_F(WindowTest, TheStatusBarSlidesOutOverTheTopEdge) {
  filled(window(), {0, 0, 320, 480}, kRed);
  window().setStatusBarHidden(false);
  EXPECT_FALSE(pixelNear(render().at(5, 15), kRed));
  window().setStatusBarHidden(true, StatusBarAnimation::slide);
  // The state changes at once while the bar is still sliding, so callers see the outcome, not the
  // picture of the moment.
  EXPECT_TRUE(window().isStatusBarHidden());
  wait(Window::kStatusBarSlideDuration / 2);
  // Raised by half its height, the bar covers the points from 0 to 10: y = 2 is still under it and
  // y = 15 already shows the page.
  const testsupport::Screen halfway = render();
  EXPECT_FALSE(pixelNear(halfway.at(5, 2), kRed));
  EXPECT_TRUE(pixelNear(halfway.at(5, 15), kRed));
  EXPECT_TRUE(settle());
  EXPECT_TRUE(pixelNear(render().at(5, 2), kRed));
}

TEST_F(WindowTest, ModalViewsPaintAboveEveryRootViewAddedLater) {
  auto alert = std::make_shared<View>(base::Rect{60, 200, 200, 80});
  alert->setBackgroundColor(kBlue);
  window().showModal(alert);
  // This page fills the window and is added after the alert, so ordinary order would cover the
  // alert. The probe at (100, 240) lies in both.
  filled(window(), {0, 0, 320, 480}, kRed);
  const testsupport::Screen screen = render();
  EXPECT_TRUE(pixelNear(screen.at(100, 240), kBlue));
  EXPECT_TRUE(pixelNear(screen.at(10, 10), kRed));
}

TEST_F(WindowTest, RendersIntoTheCallersSurface) {
  filled(window(), {0, 0, 320, 480}, kRed);
  // 640 by 960 pixels hold the 320 by 480 points at the scale of 2 passed below. The scale must
  // match the surface, or the page would not reach the last pixel.
  graphics::SurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960)};
  window().renderInto(surface.get(), 2);
  // Cairo may hold drawing back, so the surface has to be flushed before its memory is read
  // directly.
  cairo_surface_flush(surface.get());
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
  // The bottom right pixel: row 959, column 639. A row of this format is 640 pixels of four bytes
  // with no padding, which makes the plain index right. The value reads as alpha, red, green,
  // blue.
  EXPECT_EQ(pixels[639 + 959 * 640], 0xffff0000u);
}

// A screen with a view that animates: whether the window paints frames for it.
struct MotionCase {
  std::string name;
  // Builds the screen in the window and returns the view that animates, 50 by 50 points.
  std::function<std::shared_ptr<View>(Window&)> build;
  // Recorded in a block of one second.
  std::function<void(View&)> animate;
  // Expected of both isMoving and needsRender halfway through the block, and of needsRender again
  // just after its end.
  bool paintsFrames;

  // GoogleTest finds this by its name and argument types when it prints a parameter. Without it a
  // failure would show the raw bytes of the struct.
  friend void PrintTo(const MotionCase& motion, std::ostream* out) { *out << motion.name; }
};

void fadeIn(View& view) { view.setAlpha(1); }
void slideToTopLeft(View& view) { view.setFrame({0, 0, 50, 50}); }

// A red square, faded out, in the parent at the place.
std::shared_ptr<View> square(View& parent, base::Point place) {
  auto view = filled(parent, {place, {50, 50}}, kRed);
  // Starting from nothing gives fadeIn something to animate. It also makes the case that fades to
  // 0 one with no visible difference between its two ends.
  view->setAlpha(0);
  return view;
}

// The view shows 200 points of its content, from the offset down, at y 100 to 300 of the window.
// Content at y = 300 is thus out of sight at offset 0, and appears at the top edge plus 100 at
// offset 200.
std::shared_ptr<ScrollView> scrollView(Window& window, base::Point offset) {
  auto scroll = std::make_shared<ScrollView>(base::Rect{0, 100, 320, 200});
  scroll->setContentSize({320, 2000});
  scroll->setContentOffset(offset);
  window.addSubview(scroll);
  return scroll;
}

// Several places are chosen at a limit. A square at y = 480 only touches the screen's lower edge
// and does not count as seen, while one at 199 in the unscrolled scroll view has a single point in
// sight and does.
const MotionCase kMotionCases[] = {
    {"InSight", [](Window& window) { return square(window, {100, 100}); }, fadeIn, true},
    {"InNoWindow", [](Window&) { return square(*std::make_shared<View>(), {100, 100}); }, fadeIn, false},
    {"OffTheScreen", [](Window& window) { return square(window, {100, 480}); }, fadeIn, false},
    // On the screen, but below the scroll view's part in sight.
    {"ScrolledOutOfSight", [](Window& window) { return square(*scrollView(window, {0, 0}), {100, 300}); }, fadeIn,
     false},
    {"ScrolledIntoSight", [](Window& window) { return square(*scrollView(window, {0, 200}), {100, 300}); }, fadeIn,
     true},
    {"OnePointOfItInSightOfTheScrollView",
     [](Window& window) { return square(*scrollView(window, {0, 0}), {100, 199}); }, fadeIn, true},
    {"UnderAHiddenAncestor",
     [](Window& window) {
       auto page = filled(window, {0, 0, 320, 480}, base::Color::clear());
       page->setHidden(true);
       // The hidden page is the square's grandparent, and the view between them is visible, so
       // looking at the direct parent alone would give the wrong answer.
       return square(*filled(*page, {0, 0, 200, 200}, base::Color::clear()), {100, 100});
     },
     fadeIn, false},
    {"UnderAnInvisibleAncestor",
     [](Window& window) {
       auto page = filled(window, {0, 0, 320, 480}, base::Color::clear());
       page->setAlpha(0);
       return square(*page, {100, 100});
     },
     fadeIn, false},
    {"BehindAnOpaqueFullScreenPage",
     [](Window& window) {
       auto catalogue = filled(window, {0, 0, 320, 480}, kWhite);
       auto row = square(*filled(*catalogue, {0, 80, 320, 80}, kWhite), {10, 10});
       // The cover is no sibling of the square but of the catalogue two levels above it, so
       // covering has to be judged by painting order across the whole tree.
       filled(window, {0, 0, 320, 480}, kBlue);
       return row;
     },
     fadeIn, false},
    {"BehindAnOpaqueModalView",
     [](Window& window) {
       auto row = square(window, {100, 100});
       auto advertisement = std::make_shared<View>(base::Rect{0, 0, 320, 480});
       advertisement->setBackgroundColor(base::Color::black());
       window.showModal(advertisement);
       return row;
     },
     fadeIn, false},
    {"InAModalView",
     [](Window& window) {
       // The blue page covers everything in the ordinary tree. The square still shows, since modal
       // views are painted above it.
       filled(window, {0, 0, 320, 480}, kBlue);
       auto alert = std::make_shared<View>(base::Rect{60, 200, 200, 80});
       window.showModal(alert);
       return square(*alert, {10, 10});
     },
     fadeIn, true},
    {"InAViewOfNoSizeThatDoesNotClip",
     [](Window& window) { return square(*filled(window, {0, 0, 0, 0}, base::Color::clear()), {100, 100}); }, fadeIn,
     true},
    {"InsideAnOpaqueView", [](Window& window) { return square(*filled(window, {0, 0, 320, 480}, kBlue), {100, 100}); },
     fadeIn, true},
    {"BehindAnOpaqueViewThatLeavesAPointOfIt",
     [](Window& window) {
       auto row = square(window, {100, 100});
       // The square reaches from y = 100 to 150 and this page ends at 149, leaving one row of
       // points uncovered.
       filled(window, {0, 0, 320, 149}, kBlue);
       return row;
     },
     fadeIn, true},
    {"BehindATranslucentView",
     [](Window& window) {
       auto row = square(window, {100, 100});
       filled(window, {0, 0, 320, 480}, {0, 0, 1, 0.5f});
       return row;
     },
     fadeIn, true},
    {"BehindAnOpaqueViewInATranslucentParent",
     [](Window& window) {
       auto row = square(window, {100, 100});
       auto page = filled(window, {0, 0, 320, 480}, base::Color::clear());
       page->setAlpha(0.5f);
       // Opaque by its own colour and alpha, yet painted through a parent at half strength, so it
       // hides nothing.
       filled(*page, {0, 0, 320, 480}, kBlue);
       return row;
     },
     fadeIn, true},
    {"FadingFromNothingToNothing", [](Window& window) { return square(window, {100, 100}); },
     [](View& view) { view.setAlpha(0); }, false},
    {"SlidingIntoSight",
     [](Window& window) {
       // It starts beyond the lower right corner and ends in sight, so both ends of the motion
       // count, not just where it stands at the start.
       auto view = filled(window, {400, 600, 50, 50}, kRed);
       return view;
     },
     slideToTopLeft, true},
    {"CarriedIntoSightByItsParent",
     [](Window& window) {
       auto parked = filled(window, {-320, 0, 320, 480}, base::Color::clear());
       // The parked page is clear, and only this child gives it something to show. The page moves
       // and the child has no animation of its own.
       filled(*parked, {100, 100, 50, 50}, kRed);
       return parked;
     },
     [](View& view) { view.setFrame({0, 0, 320, 480}); }, true},
};

class WindowMotion : public testsupport::UiHarness, public testing::TestWithParam<MotionCase> {};

TEST_P(WindowMotion, PaintsFramesOnlyForAnAnimationThatCanBeSeenAndEndsItOnTimeEither) {
  const std::shared_ptr<View> view = GetParam().build(window());
  render();
  bool stopped = false;
  Animation::begin("motion");
  Animation::setDuration(1);
  // The end must be reported on time in the cases that paint nothing too, so ending a block cannot
  // depend on frames being drawn.
  Animation::setDidStop(view, [&stopped](const std::string&, bool) { stopped = true; });
  GetParam().animate(*view);
  Animation::commit();
  // A change in the window asks for a frame, which finds whether more follow.
  render();
  wait(0.5);
  EXPECT_EQ(window().isMoving(), GetParam().paintsFrames);
  EXPECT_EQ(window().needsRender(), GetParam().paintsFrames);
  // Makes the last frame drawn one from the middle of the motion, which is why one more is due
  // after the end.
  render();
  wait(0.5);
  EXPECT_TRUE(stopped);
  // The last frame drawn showed the motion: one more shows its end, then nothing.
  EXPECT_EQ(window().needsRender(), GetParam().paintsFrames);
  render();
  EXPECT_FALSE(window().needsRender());
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowMotion, testing::ValuesIn(kMotionCases), testsupport::CaseName());

// Scrolled into sight halfway through its fade, the view shows at half strength at once, and
// the rest of the fade is painted.
TEST_F(WindowTest, AViewScrolledIntoSightMidFadeShowsTheFadeFromThere) {
  const std::shared_ptr<ScrollView> scroll = scrollView(window(), {0, 0});
  scroll->setBackgroundColor(kWhite);
  const std::shared_ptr<View> row = square(*scroll, {100, 300});
  render();
  Animation::begin("fade");
  Animation::setDuration(1);
  // With a linear curve the strength equals the share of time passed, so the colours below follow
  // directly: over white, 0.5 gives (1, 0.5, 0.5) and 0.75 gives (1, 0.25, 0.25).
  Animation::setCurve(AnimationCurve::linear);
  row->setAlpha(1);
  Animation::commit();
  render();
  wait(0.5);
  // The row is at 300 to 350 in the content and only 0 to 200 shows, so the running fade asks for
  // no frames.
  EXPECT_FALSE(window().needsRender());

  // Now 200 to 400 shows. The row's middle, at 325 in the content, lands at 100 + 325 - 200 = 225
  // in the window, where the probes look.
  scroll->setContentOffset({0, 200});
  EXPECT_TRUE(window().needsRender());
  EXPECT_TRUE(pixelNear(render().at(125, 225), {1, 0.5f, 0.5f, 1}, 3));
  wait(0.25);
  EXPECT_TRUE(window().needsRender());
  EXPECT_TRUE(pixelNear(render().at(125, 225), {1, 0.25f, 0.25f, 1}, 3));
  wait(0.25);
  EXPECT_TRUE(window().needsRender());
  EXPECT_TRUE(pixelNear(render().at(125, 225), kRed));
  EXPECT_FALSE(window().needsRender());
}

}  // namespace
}  // namespace ui
