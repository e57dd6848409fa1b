#include "platform/host/window_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "platform/base/wall_clock.h"
#include "platform/ui/animation.h"
#include "platform/ui/control.h"

namespace host {
namespace {

constexpr base::Color kBlue{0, 0, 1, 1};
constexpr base::Color kGreen{0, 1, 0, 1};
constexpr float kScale = 2;

void pushQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// A window host under SDL's offscreen video driver (set for every test), with a blue
// window whose button, top left, turns it green.
class WindowHostTest : public testing::Test {
 protected:
  WindowHostTest() {
    // Software rendering keeps what was presented readable, and loads no GL driver (whose
    // allocations LeakSanitizer could not name once SDL has unloaded it).
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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

  // The presented pixel, as ARGB.
  std::uint32_t presentedPixel(int x, int y) {
    std::uint32_t pixel = 0;
    const SDL_Rect one{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(host_->sdlWindow()), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0)
        << SDL_GetError();
    return pixel;
  }

  runloop::RunLoop loop_{std::make_shared<runloop::RealClock>()};
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>();
  std::shared_ptr<ui::Control> button_ = std::make_shared<ui::Control>(base::Rect{0, 0, 100, 100});
  std::unique_ptr<WindowHost> host_;
};

TEST_F(WindowHostTest, OpensAWindowOfTheScaledScreenTitledMindlark) {
  ASSERT_TRUE(host_) << SDL_GetError();
  int width = 0, height = 0;
  SDL_GetWindowSize(host_->sdlWindow(), &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 960);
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

TEST_F(WindowHostTest, AMouseClickIsATapInPoints) {
  ASSERT_TRUE(host_) << SDL_GetError();
  // (190, 190) in pixels is (95, 95) in points: inside the button; a click at twice that
  // in points would miss it.
  pushMouse(SDL_MOUSEBUTTONDOWN, 190, 190);
  pushMouse(SDL_MOUSEBUTTONUP, 190, 190);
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
// the status bar's clock by itself.
TEST_F(WindowHostTest, WakesToRepaintTheStatusBarClockAtTheNextMinute) {
  ASSERT_TRUE(host_) << SDL_GetError();
  const base::WallTime minute{std::chrono::minutes(29'000'000)};
  base::setWallClockOverride(minute + std::chrono::milliseconds(59'500));
  window_->setStatusBarHidden(false);
  std::thread turnOfTheMinute([&minute] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    base::setWallClockOverride(minute + std::chrono::seconds(60));
  });
  const auto timer = loop_.scheduleTimer(1.5, runloop::Repeat::once, [](runloop::Timer&) { pushQuit(); });
  host_->run();
  turnOfTheMinute.join();
  base::setWallClockOverride(std::nullopt);
  // The first frame, and the one the clock's change woke the host for half a second later.
  EXPECT_EQ(host_->framesPresented(), 2);
}

TEST_F(WindowHostTest, KeepsPaintingWhileAnAnimationRuns) {
  ASSERT_TRUE(host_) << SDL_GetError();
  button_->setBackgroundColor({1, 0, 0, 1});
  ui::Animation::begin("slide");
  ui::Animation::setDuration(0.1);
  ui::Animation::setDidStop(window_, [](const std::string&, bool) { pushQuit(); });
  button_->setFrame({200, 300, 100, 100});
  ui::Animation::commit();
  host_->run();
  // The first frame, at least one on the way, and the one at the end.
  EXPECT_GE(host_->framesPresented(), 3);
  EXPECT_EQ(presentedPixel(2 * 250, 2 * 350), 0xffff0000u);  // where the button ended
  EXPECT_EQ(presentedPixel(2 * 50, 2 * 50), 0xff0000ffu);    // where it began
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

}  // namespace
}  // namespace host
