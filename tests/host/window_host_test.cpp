#include "platform/host/window_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/log.h"
#include "platform/base/wall_clock.h"
#include "platform/ui/animation.h"
#include "platform/ui/control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "tests/host/virtual_x_server.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace host {
namespace {

constexpr base::Color kBlue{0, 0, 1, 1};
constexpr base::Color kGreen{0, 1, 0, 1};
// A window that fits the offscreen driver's 1024 by 768 display.
constexpr float kScale = 1.5;

void pushQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// Software rendering keeps what was presented readable, and loads no GL driver (whose
// allocations LeakSanitizer could not name once SDL has unloaded it). SDL forgets its hints
// as it quits, so every window asks again.
void preferSoftwareRendering() {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// A window host under SDL's offscreen video driver (set for every test), with a blue
// window whose button, top left, turns it green.
class WindowHostTest : public testing::Test {
 protected:
  explicit WindowHostTest(std::shared_ptr<runloop::Clock> clock = std::make_shared<runloop::RealClock>())
      : loop_(std::move(clock)) {
    preferSoftwareRendering();
    window_->setStatusBarHidden(true);
    window_->setBackgroundColor(kBlue);
    window_->addSubview(button_);
    button_->addTarget(
        window_,
        [window = window_.get()] {
          window->setBackgroundColor(kGreen);
          runloop::RunLoop::main().post(pushQuit);
        },
        ui::ControlEvent::touchUpInside);
    host_ = WindowHost::open(*window_, loop_, kScale);
  }

  void pushMouse(std::uint32_t type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(host_->sdlWindow());
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }

  // Over the lower half of the window, with content five times its height.
  std::shared_ptr<ui::ScrollView> addScrollView() {
    const auto scroll = std::make_shared<ui::ScrollView>(base::Rect{0, 200, 320, 200});
    scroll->setContentSize({320, 1000});
    window_->addSubview(scroll);
    return scroll;
  }

  void pushWheel(int x, int y, float preciseX, float preciseY) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = SDL_GetWindowID(host_->sdlWindow());
    event.wheel.preciseX = preciseX;
    event.wheel.preciseY = preciseY;
    event.wheel.x = static_cast<int>(preciseX);
    event.wheel.y = static_cast<int>(preciseY);
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    SDL_PushEvent(&event);
  }

  // The presented pixel, as ARGB.
  std::uint32_t presentedPixel(int x, int y) {
    std::uint32_t pixel = 0;
    const SDL_Rect one{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(host_->sdlWindow()), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0)
        << SDL_GetError();
    return pixel;
  }

  runloop::RunLoop loop_;
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>();
  std::shared_ptr<ui::Control> button_ = std::make_shared<ui::Control>(base::Rect{0, 0, 100, 100});
  std::unique_ptr<WindowHost> host_;
};

TEST_F(WindowHostTest, OpensAWindowOfTheScaledScreenTitledMindlark) {
  ASSERT_TRUE(host_) << SDL_GetError();
  int width = 0, height = 0;
  SDL_GetWindowSize(host_->sdlWindow(), &width, &height);
  EXPECT_EQ(width, 480);
  EXPECT_EQ(height, 720);
  EXPECT_STREQ(SDL_GetWindowTitle(host_->sdlWindow()), "Mindlark");
}

TEST_F(WindowHostTest, PaintsTheFirstFrameAndClosesWithTheWindow) {
  ASSERT_TRUE(host_) << SDL_GetError();
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = SDL_GetWindowID(host_->sdlWindow());
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  host_->run();
  EXPECT_EQ(host_->framesPresented(), 1);
  EXPECT_EQ(presentedPixel(300, 500), 0xff0000ffu);
}

struct KeyCase {
  std::string name;
  SDL_Keycode key;
  std::uint16_t modifiers;
  bool closes;

  friend void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }
};

const KeyCase kKeyCases[] = {
    {"ControlQ", SDLK_q, KMOD_LCTRL, true},
    {"ControlW", SDLK_w, KMOD_RCTRL, true},
    {"ControlQWithCapsAndNumLock", SDLK_q, KMOD_LCTRL | KMOD_CAPS | KMOD_NUM, true},
    {"Q", SDLK_q, KMOD_NONE, false},
    {"W", SDLK_w, KMOD_NONE, false},
    {"ControlShiftQ", SDLK_q, KMOD_LCTRL | KMOD_LSHIFT, false},
    {"ControlAltW", SDLK_w, KMOD_LCTRL | KMOD_LALT, false},
    {"SuperQ", SDLK_q, KMOD_LGUI, false},
    {"ControlA", SDLK_a, KMOD_LCTRL, false},
    {"ControlItself", SDLK_LCTRL, KMOD_LCTRL, false},
    {"Escape", SDLK_ESCAPE, KMOD_NONE, false},
};

class WindowHostKeys : public WindowHostTest, public testing::WithParamInterface<KeyCase> {};

// Closing ends run() as the close button does, before the events queued after the key.
TEST_P(WindowHostKeys, OnlyControlQAndControlWCloseTheWindow) {
  ASSERT_TRUE(host_) << SDL_GetError();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(host_->sdlWindow());
  key.key.state = SDL_PRESSED;
  key.key.keysym.sym = GetParam().key;
  key.key.keysym.scancode = SDL_GetScancodeFromKey(GetParam().key);
  key.key.keysym.mod = GetParam().modifiers;
  SDL_PushEvent(&key);
  pushQuit();
  host_->run();
  const bool quitStillQueued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
  EXPECT_EQ(quitStillQueued, GetParam().closes);
  EXPECT_EQ(presentedPixel(300, 500), 0xff0000ffu) << "the key changed nothing on the screen";
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowHostKeys, testing::ValuesIn(kKeyCases), testsupport::CaseName());

TEST_F(WindowHostTest, AMouseClickIsATapInPoints) {
  ASSERT_TRUE(host_) << SDL_GetError();
  // (135, 135) in pixels is (90, 90) in points: inside the button; a click at 135 points
  // would miss it.
  pushMouse(SDL_MOUSEBUTTONDOWN, 135, 135);
  pushMouse(SDL_MOUSEBUTTONUP, 135, 135);
  host_->run();  // until the button's action has posted the quit
  EXPECT_EQ(host_->framesPresented(), 2);
  EXPECT_EQ(presentedPixel(300, 500), 0xff00ff00u);
}

TEST_F(WindowHostTest, WorkPostedFromAnotherThreadWakesTheWait) {
  ASSERT_TRUE(host_) << SDL_GetError();
  bool ran = false;
  loop_.startThread([&ran] {
    runloop::RunLoop::main().post([&ran] {
      ran = true;
      pushQuit();
    });
  });
  host_->run();
  EXPECT_TRUE(ran);
  EXPECT_EQ(host_->framesPresented(), 1);
}

TEST_F(WindowHostTest, WakesForTheNextTimer) {
  ASSERT_TRUE(host_) << SDL_GetError();
  const auto timer = loop_.scheduleTimer(0.05, runloop::Repeat::once, [](runloop::Timer&) { pushQuit(); });
  host_->run();
  EXPECT_FALSE(timer->isValid());
}

// Nothing is posted and no timer falls due when the minute turns: the host must wake for
// the status bar's clock by itself, and then paint the new minute.
TEST_F(WindowHostTest, WakesToRepaintTheStatusBarClockAtTheNextMinute) {
  ASSERT_TRUE(host_) << SDL_GetError();
  const base::WallTime minute{std::chrono::minutes(29'000'000)};
  base::setWallClockOverride(minute + std::chrono::milliseconds(59'500));
  window_->setStatusBarHidden(false);
  pushQuit();
  host_->run();  // the first frame
  // Half a second before the minute turns, the host sleeps that long and no longer.
  EXPECT_EQ(host_->waitMilliseconds(), 500);

  base::setWallClockOverride(minute + std::chrono::seconds(60));
  pushQuit();
  host_->run();
  base::setWallClockOverride(std::nullopt);
  // The first frame, and the one for the new minute.
  EXPECT_EQ(host_->framesPresented(), 2);
}

// The host on a virtual clock, turned one turn at a time; between turns the clock moves on
// by as long as the host asks to sleep, as if no event came. A motion gets the same frames
// however long a busy machine keeps the host from each of them.
class WindowHostOnAppTime : public WindowHostTest {
 protected:
  // More than a minute of frames at sixty a second.
  static constexpr int kMostTurns = 10'000;

  WindowHostOnAppTime() : WindowHostOnAppTime(std::make_shared<runloop::VirtualClock>()) {}
  explicit WindowHostOnAppTime(const std::shared_ptr<runloop::VirtualClock>& clock)
      : WindowHostTest(clock), clock_(clock) {}

  // What is due runs, a frame is painted if one is due, and the events queued are handled.
  void turn() {
    pushQuit();
    host_->run();
  }

  // Turns the host until it would sleep until an event comes; false if it never does.
  bool runUntilStill() {
    turn();
    for (int turns = 1; turns < kMostTurns; ++turns) {
      const int milliseconds = host_->waitMilliseconds();
      if (milliseconds < 0) return true;
      clock_->advanceTo(clock_->now() + milliseconds / 1000.0);
      turn();
    }
    return false;
  }

  std::shared_ptr<runloop::VirtualClock> clock_;
};

TEST_F(WindowHostOnAppTime, KeepsPaintingWhileAnAnimationRuns) {
  ASSERT_TRUE(host_) << SDL_GetError();
  button_->setBackgroundColor({1, 0, 0, 1});
  bool stopped = false;
  ui::Animation::begin("slide");
  ui::Animation::setDuration(0.1);
  ui::Animation::setDidStop(window_, [&stopped](const std::string&, bool) { stopped = true; });
  button_->setFrame({200, 300, 100, 100});
  ui::Animation::commit();
  ASSERT_TRUE(runUntilStill());
  EXPECT_TRUE(stopped);
  // The first frame, at least one on the way, and the one at the end.
  EXPECT_GE(host_->framesPresented(), 3);
  EXPECT_EQ(presentedPixel(375, 525), 0xffff0000u);  // (250, 350) in points, where the button ended
  EXPECT_EQ(presentedPixel(75, 75), 0xff0000ffu);    // (50, 50), where it began
}

TEST_F(WindowHostTest, RedrawsOnlyWhenTheWindowChanged) {
  ASSERT_TRUE(host_) << SDL_GetError();
  // Three turns of the loop with nothing changed, then a change, then the quit.
  loop_.post([] {});
  loop_.post([this] {
    loop_.post([this] {
      window_->setBackgroundColor(kGreen);
      loop_.post(pushQuit);
    });
  });
  host_->run();
  EXPECT_EQ(host_->framesPresented(), 2);
}

TEST_F(WindowHostTest, TheWheelScrollsTheViewUnderThePointerByTheTouchpadsFractions) {
  ASSERT_TRUE(host_) << SDL_GetError();
  const std::shared_ptr<ui::ScrollView> scroll = addScrollView();
  // Towards the person, over the scroll view: further down the content, in pixels of the scale.
  pushWheel(static_cast<int>(160 * kScale), static_cast<int>(300 * kScale), 0, -1.5f);
  // Over the button, which lies in no scroll view: nothing scrolls.
  pushWheel(static_cast<int>(50 * kScale), static_cast<int>(50 * kScale), 0, -1);
  pushQuit();
  host_->run();
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 1.5f * ui::ScrollView::kWheelStep}));
}

TEST_F(WindowHostOnAppTime, PaintsTheScrollBarsFadeAndNothingOnceTheScreenIsStill) {
  ASSERT_TRUE(host_) << SDL_GetError();
  addScrollView();
  pushWheel(static_cast<int>(160 * kScale), static_cast<int>(300 * kScale), 0, -1);
  ASSERT_TRUE(runUntilStill());
  // The bar has faded and its last frame is painted.
  EXPECT_EQ(loop_.pendingActivities(), 0);
  EXPECT_FALSE(window_->needsRender());
  // The first frame, the wheel's, and the frames of the fade.
  const int framesWhenStill = host_->framesPresented();
  EXPECT_GE(framesWhenStill, 4);
  turn();
  EXPECT_EQ(host_->framesPresented(), framesWhenStill) << "a still screen paints nothing";
}

// The catalogue's rows as the application keeps them: a cell of its own for every row, made
// before any shows, six rows in sight, each with a grey placeholder until its icon arrives and
// fades in over it; the placeholder goes once the fade ends.
class IconRows : public ui::TableViewDataSource {
 public:
  static constexpr int kCount = 30;
  static constexpr float kHeight = 80;
  static constexpr runloop::Seconds kFade = 0.65;
  static base::Rect iconFrame() { return {10, 10, 60, 60}; }

  IconRows() {
    for (int row = 0; row < kCount; ++row) {
      auto cell = std::make_shared<ui::TableViewCell>();
      auto placeholder = std::make_shared<ui::View>(iconFrame());
      placeholder->setBackgroundColor({0.5f, 0.5f, 0.5f, 1});
      cell->addSubview(placeholder);
      cells_.push_back(std::move(cell));
    }
  }

  int numberOfRows(ui::TableView&, int) override { return kCount; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath indexPath) override {
    return cells_[static_cast<std::size_t>(indexPath.row)];
  }

  void iconArrives(int row, std::function<void()> faded) {
    ui::TableViewCell& cell = *cells_[static_cast<std::size_t>(row)];
    const std::shared_ptr<ui::View> placeholder = cell.subviews().back();
    auto icon = std::make_shared<ui::View>(iconFrame());
    icon->setBackgroundColor(kGreen);
    icon->setAlpha(0);
    cell.addSubview(icon);
    ui::Animation::begin("icon");
    ui::Animation::setDuration(kFade);
    ui::Animation::setDidStop(placeholder, [placeholder = placeholder.get(), faded](const std::string&, bool) {
      placeholder->removeFromSuperview();
      faded();
    });
    icon->setAlpha(1);
    placeholder->setAlpha(0);
    ui::Animation::commit();
  }

 private:
  std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
};

// A still catalogue in the window while icons arrive.
class WindowHostWhileIconsArrive : public WindowHostOnAppTime {
 protected:
  WindowHostWhileIconsArrive() {
    table_->setRowHeight(IconRows::kHeight);
    table_->setDataSource(rows_);
    window_->addSubview(table_);
  }

  // The frames presented from the icon's arrival until the screen is still.
  int framesForIcon(int row) {
    EXPECT_TRUE(runUntilStill());
    const int before = host_->framesPresented();
    const runloop::Seconds arrival = clock_->now();
    bool faded = false;
    rows_->iconArrives(row, [&faded] { faded = true; });
    EXPECT_TRUE(runUntilStill());
    EXPECT_TRUE(faded);
    EXPECT_GE(clock_->now(), arrival + IconRows::kFade);
    return host_->framesPresented() - before;
  }

  // The pixel at a point of the icon of a row in sight.
  std::uint32_t presentedIconPixel(int row) {
    return presentedPixel(static_cast<int>(40 * kScale), static_cast<int>((40 + IconRows::kHeight * row) * kScale));
  }

  std::shared_ptr<IconRows> rows_ = std::make_shared<IconRows>();
  std::shared_ptr<ui::TableView> table_ = std::make_shared<ui::TableView>(base::Rect{0, 0, 320, 480});
};

TEST_F(WindowHostWhileIconsArrive, AnIconOfARowInSightPaintsItsFadeThenNothing) {
  ASSERT_TRUE(host_) << SDL_GetError();
  const int frames = framesForIcon(2);
  // Sixty a second, and one with the end.
  EXPECT_NEAR(frames, IconRows::kFade * 60, 3);
  EXPECT_EQ(presentedIconPixel(2), 0xff00ff00u);
  const int framesWhenStill = host_->framesPresented();
  turn();
  EXPECT_EQ(host_->framesPresented(), framesWhenStill) << "a still screen paints nothing";
}

TEST_F(WindowHostWhileIconsArrive, AnIconOfARowOutOfSightPaintsAtMostOneFrame) {
  ASSERT_TRUE(host_) << SDL_GetError();
  EXPECT_LE(framesForIcon(20), 1);
}

// The cell is in the window, so the icon's arrival and the placeholder's removal each ask for
// a frame; the fade between them paints none.
TEST_F(WindowHostWhileIconsArrive, AnIconBehindAnOpaqueFullScreenPagePaintsNoFade) {
  ASSERT_TRUE(host_) << SDL_GetError();
  const auto page = std::make_shared<ui::View>(base::Rect{0, 0, 320, 480});
  page->setBackgroundColor(kBlue);
  window_->addSubview(page);
  EXPECT_LE(framesForIcon(2), 2);

  // Shown again, the row has its icon.
  page->removeFromSuperview();
  ASSERT_TRUE(runUntilStill());
  EXPECT_EQ(presentedIconPixel(2), 0xff00ff00u);
}

TEST(FrameBeat, KeepsSixtyFramesASecondThroughWaitsOfWholeMilliseconds) {
  FrameBeat beat;
  const runloop::Seconds start = 100;
  runloop::Seconds time = start;
  for (int frame = 0; frame < 600; ++frame) {
    beat.framePresented(time);
    // Painting takes a few milliseconds; then the host sleeps whole milliseconds until the beat.
    time += 0.005;
    time += std::ceil((beat.nextFrame() - time) * 1000) / 1000 + 0.0001;
  }
  EXPECT_NEAR(time - start, 10, 2 * FrameBeat::kInterval);

  // A frame that comes late, or early for a change, starts the beat from itself.
  for (const runloop::Seconds late : {0.5, 0.004}) {
    time += late;
    beat.framePresented(time);
    EXPECT_DOUBLE_EQ(beat.nextFrame(), time + FrameBeat::kInterval) << late;
  }
}

// A window host opened by each test itself, under the environment it sets.
class WindowHostPlacement : public testing::Test {
 protected:
  struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Frame&, const Frame&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Frame& frame) {
      return out << "(" << frame.x << ", " << frame.y << ") " << frame.width << " by " << frame.height;
    }
  };

  std::unique_ptr<WindowHost> open(float scale) {
    preferSoftwareRendering();
    return WindowHost::open(*window_, loop_, scale);
  }

  // Where the window lies on the display, once the display has said so.
  static Frame frameOf(const WindowHost& host) {
    SDL_PumpEvents();
    Frame frame;
    SDL_GetWindowPosition(host.sdlWindow(), &frame.x, &frame.y);
    SDL_GetWindowSize(host.sdlWindow(), &frame.width, &frame.height);
    return frame;
  }

  // On a display of 1024 by 768 pixels with nothing taken from it: the window centred, and
  // a scale too large for 768 pixels of height reduced to 768 / 480.
  void expectPlacedOn1024By768() {
    const struct {
      float scale;
      float fitted;
      Frame frame;
    } cases[] = {
        {1, 1, {352, 144, 320, 480}},
        {1.5, 1.5, {272, 24, 480, 720}},
        {1.6f, 1.6f, {256, 0, 512, 768}},
        {2, 1.6f, {256, 0, 512, 768}},
        {4, 1.6f, {256, 0, 512, 768}},
    };
    for (const auto& test : cases) {
      SCOPED_TRACE(testing::Message() << "scale " << test.scale);
      const base::LogCapture log;
      const std::unique_ptr<WindowHost> host = open(test.scale);
      ASSERT_TRUE(host) << testing::PrintToString(log.lines());
      EXPECT_FLOAT_EQ(host->scale(), test.fitted);
      EXPECT_EQ(frameOf(*host), test.frame);
      std::vector<std::string> expected;
      if (test.fitted != test.scale) {
        std::ostringstream line;
        line << "A window at scale " << test.scale
             << " would not fit the display's usable 1024 by 768 pixels: it opens at scale 1.6.";
        expected.push_back(line.str());
      }
      EXPECT_EQ(log.lines(), expected);
    }
  }

  runloop::RunLoop loop_{std::make_shared<runloop::RealClock>()};
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>();
};

TEST_F(WindowHostPlacement, OpensOnTheSessionsDisplayOrOnTheDriverTheUserChoseAndNeverUnseen) {
  const testsupport::TemporaryFolder runtime;  // an XDG_RUNTIME_DIR where no Wayland compositor listens
  const std::string goneDisplay = hosttest::unusedDisplay();
  const std::string none = "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)";
  using Values = testsupport::ScopedEnvironment::Values;
  const struct {
    const char* name;
    Values environment;
    // Nothing when the window opens.
    std::optional<std::string> problem;
  } cases[] = {
      {"an X display that is gone",
       {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", goneDisplay}, {"WAYLAND_DISPLAY", std::nullopt}},
       "the display DISPLAY=" + goneDisplay + " cannot be opened"},
      // After SDL was told which drivers to try: that choice must not stay as if the user's.
      {"no display",
       {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
       none},
      {"empty display names", {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, none},
      {"both displays gone",
       {{"SDL_VIDEODRIVER", std::nullopt},
        {"DISPLAY", goneDisplay},
        {"WAYLAND_DISPLAY", "mindlark-no-compositor"},
        {"XDG_RUNTIME_DIR", runtime.path().string()}},
       "the displays DISPLAY=" + goneDisplay + " and WAYLAND_DISPLAY=mindlark-no-compositor cannot be opened"},
      {"the offscreen driver chosen",
       {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
       std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const testsupport::ScopedEnvironment environment(test.environment);
    const base::LogCapture log;
    const std::unique_ptr<WindowHost> host = open(1);
    if (!test.problem) {
      ASSERT_TRUE(host) << testing::PrintToString(log.lines());
      EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
      continue;
    }
    EXPECT_FALSE(host);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Could not open the window: " + *test.problem +
                                                    "; to run without a window, use --headless --script FILE"});
  }
}

TEST_F(WindowHostPlacement, OpensCentredAndWholeOnTheOffscreenDisplay) {
  const testsupport::ScopedEnvironment environment("SDL_VIDEODRIVER", "offscreen");
  expectPlacedOn1024By768();
}

TEST_F(WindowHostPlacement, OpensCentredAndWholeOnARealXDisplay) {
  const std::optional<std::filesystem::path> xvfb = hosttest::findXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed, so there is no real X display to open the window on";
  const testsupport::TemporaryFolder scratch;
  const hosttest::VirtualXServer server(*xvfb, "1024x768x24", scratch.path());
  ASSERT_TRUE(server.display()) << hosttest::readText(scratch.path() / "xvfb.log");
  const testsupport::ScopedEnvironment environment(
      {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", *server.display()}, {"WAYLAND_DISPLAY", std::nullopt}});
  expectPlacedOn1024By768();
  const std::unique_ptr<WindowHost> host = open(1);
  ASSERT_TRUE(host);
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
}

}  // namespace
}  // namespace host
