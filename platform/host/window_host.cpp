#include "platform/host/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/log.h"
#include "platform/base/wall_clock.h"
#include "platform/host/window_placement.h"

namespace host {

namespace {

// The longest single wait; a timer far off is simply waited for again.
constexpr double kLongestWaitMilliseconds = 60'000;

constexpr std::string_view kHeadlessAdvice = "; to run without a window, use --headless --script FILE";

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

// Starts SDL's video on the display the session names, or on the driver the user chose.
// Left to itself SDL falls back to its offscreen driver where no display opens, and the
// window would run unseen until killed. Returns why it could not start.
std::optional<std::string> startVideo() {
  // SDL also reads this hint from the environment variable SDL_VIDEODRIVER, so a choice made there
  // counts.
  const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (chosen != nullptr && *chosen != '\0') {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
    return std::nullopt;
  }
  std::string drivers, displays;
  int count = 0;
  for (const auto& [variable, driver] : {std::pair{"DISPLAY", "x11"}, std::pair{"WAYLAND_DISPLAY", "wayland"}}) {
    const std::string display = environmentValue(variable);
    if (display.empty()) continue;
    drivers += (count == 0 ? "" : ",") + std::string(driver);
    displays += (count == 0 ? "" : " and ") + std::string(variable) + "=" + display;
    ++count;
  }
  if (count == 0) return "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)";

  // SDL tries a comma-separated list in order: with both variables set it is "x11,wayland".
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // A later window must again go by the session, not by this choice.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (started) return std::nullopt;
  return (count == 1 ? "the display " : "the displays ") + displays + " cannot be opened";
}

// The usable area of the first display (the desktop less its panels), when the display tells it.
std::optional<PixelRect> usableArea() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return std::nullopt;
  return PixelRect{usable.x, usable.y, usable.w, usable.h};
}

// Where the display's usable area is unknown: at the asked scale, wherever SDL centres it.
WindowPlacement centredBySdl(float scale) {
  return {scale,
          {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(std::lround(ui::Window::kWidth * scale)),
           static_cast<int>(std::lround(ui::Window::kHeight * scale))}};
}

// None where no window manager frames the window, or where the driver cannot tell (offscreen).
// SDL learns the frame from the window manager's note on the window, which comes as an event.
FrameBorders bordersOf(SDL_Window* window) {
  SDL_PumpEvents();
  FrameBorders borders;
  if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0) return {};
  return borders;
}

// Ctrl+Q and Ctrl+W, by the keys' labels on the keyboard's layout, whatever lock is on; no other
// key does anything, as the phone had none.
bool closesTheWindow(const SDL_Keysym& key) {
  const int held = key.mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_ALT | KMOD_GUI);
  return (held & KMOD_CTRL) != 0 && (held & ~KMOD_CTRL) == 0 && (key.sym == SDLK_q || key.sym == SDLK_w);
}

// The window placed again where it fits with its frame; as it was placed when it has none.
WindowPlacement fitWithFrame(SDL_Window* window, const PixelRect& usable, float scale,
                             const WindowPlacement& frameless) {
  const FrameBorders borders = bordersOf(window);
  if (borders == FrameBorders{}) return frameless;
  const WindowPlacement placement = placeWindow(usable, borders, scale);
  SDL_SetWindowSize(window, placement.content.width, placement.content.height);
  SDL_SetWindowPosition(window, placement.content.x, placement.content.y);
  return placement;
}

void logReducedScale(float asked, const WindowPlacement& placement, const PixelRect& usable) {
  if (placement.scale >= asked) return;
  std::ostringstream line;
  line << "A window at scale " << asked << " would not fit the display's usable " << usable.width << " by "
       << usable.height << " pixels: it opens at scale " << placement.scale << ".";
  base::log(line.str());
}

}  // namespace

// Lets any thread wake the main thread from its wait for SDL events. It is shared with the handler
// given to the run loop, so a handler still running elsewhere keeps it alive after the host has
// gone.
struct WindowHost::WakeSignal {
  explicit WakeSignal(std::uint32_t eventType) : eventType(eventType) {}

  void signal() {
    // One event in the queue is enough for any number of signals until handle takes it out.
    if (pending.exchange(true)) return;
    std::lock_guard lock(mutex);
    SDL_Event event{};
    event.type = eventType;
    // When nothing was queued the flag must drop again, or every later signal would take an event
    // to be on its way and return early.
    if (!open || SDL_PushEvent(&event) <= 0) pending = false;
  }
  // After this no thread pushes into SDL's queue any more.
  void close() {
    // Waits for a push in progress, as signal holds the same lock over SDL_PushEvent.
    std::lock_guard lock(mutex);
    open = false;
  }

  const std::uint32_t eventType;
  std::atomic<bool> pending{false};
  std::mutex mutex;
  bool open = true;
};

void WindowHost::SdlDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void WindowHost::SdlDeleter::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void WindowHost::SdlDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

WindowHost::WindowHost(ui::Window& window, runloop::RunLoop& runLoop, float scale)
    : window_(window), runLoop_(runLoop), scale_(scale) {}

std::unique_ptr<WindowHost> WindowHost::open(ui::Window& window, runloop::RunLoop& runLoop, float scale) {
  // Owned from the start, so that when openSdl fails halfway the destructor releases whatever was
  // already made.
  std::unique_ptr<WindowHost> host(new WindowHost(window, runLoop, scale));
  if (const std::optional<std::string> problem = host->openSdl()) {
    base::log("Could not open the window: " + *problem + std::string(kHeadlessAdvice));
    return nullptr;
  }
  return host;
}

std::optional<std::string> WindowHost::openSdl() {
  if (std::optional<std::string> problem = startVideo()) return problem;
  videoStarted_ = true;
  const std::optional<PixelRect> usable = usableArea();
  // The window manager's frame is known only once the window is shown: placed first as if it
  // had none, the window is then fitted and placed again with it.
  WindowPlacement placement = usable ? placeWindow(*usable, {}, scale_) : centredBySdl(scale_);
  sdlWindow_.reset(SDL_CreateWindow("Mindlark", placement.content.x, placement.content.y, placement.content.width,
                                    placement.content.height, SDL_WINDOW_SHOWN));
  if (!sdlWindow_) return SDL_GetError();
  // Before the window is placed again: SDL may make the window anew for its renderer, where
  // it was placed first.
  renderer_.reset(SDL_CreateRenderer(sdlWindow_.get(), -1, 0));
  if (!renderer_) return SDL_GetError();
  if (usable) {
    placement = fitWithFrame(sdlWindow_.get(), *usable, scale_, placement);
    logReducedScale(scale_, placement, *usable);
  }
  scale_ = placement.scale;
  pixelWidth_ = placement.content.width;
  pixelHeight_ = placement.content.height;
  // ARGB8888 is cairo's ARGB32 on a little-endian machine.
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pixelWidth_,
                                   pixelHeight_));
  if (!texture_) return SDL_GetError();
  SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
  frame_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_));
  if (cairo_surface_status(frame_.get()) != CAIRO_STATUS_SUCCESS) {
    return "no frame buffer of " + std::to_string(pixelWidth_) + " by " + std::to_string(pixelHeight_) + " pixels";
  }

  wakeEventType_ = SDL_RegisterEvents(1);
  if (wakeEventType_ == static_cast<std::uint32_t>(-1)) return SDL_GetError();
  wake_ = std::make_shared<WakeSignal>(wakeEventType_);
  runLoop_.setWakeHandler([wake = wake_] { wake->signal(); });
  return std::nullopt;
}

WindowHost::~WindowHost() {
  if (wake_) {
    runLoop_.setWakeHandler(nullptr);
    // A thread may still hold a copy of the handler.
    wake_->close();
  }
  // Released against the order of creation: a texture belongs to its renderer and the renderer to
  // its window, and all must go before SDL shuts down.
  texture_.reset();
  renderer_.reset();
  sdlWindow_.reset();
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
}

void WindowHost::run() {
  while (!runLoop_.isStopping()) {
    // Comes before the drawing so that the frame shows what the work changed.
    runLoop_.runReady();
    // A still window is drawn as soon as it needs it. A moving one waits for its beat, and
    // waitMilliseconds makes the wait end in time for it.
    if (window_.needsRender() && (!window_.isMoving() || runLoop_.now() >= beat_.nextFrame())) present();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitMilliseconds()) == 0) continue;
    // Empties the queue before the next frame, so a burst of mouse moves costs one drawing and not
    // one each.
    do {
      if (handle(event) == Next::close) return;
    } while (SDL_PollEvent(&event) != 0);
  }
}

WindowHost::Next WindowHost::handle(const SDL_Event& event) {
  if (event.type == wakeEventType_) {
    wake_->pending = false;
    return Next::goOn;
  }
  switch (event.type) {
    case SDL_QUIT:
      return Next::close;
    case SDL_KEYDOWN:
      if (closesTheWindow(event.key.keysym)) return Next::close;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Next::close;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) window_.setNeedsRenderFlag();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        mouseDown_ = true;
        window_.touchDown(pointOf(event.button.x, event.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (mouseDown_) window_.touchMoved(pointOf(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        window_.touchUp(pointOf(event.button.x, event.button.y));
      }
      break;
    case SDL_MOUSEWHEEL:
      // A touchpad's fractions of a step where SDL has them; SDL counts away from the person
      // as positive, which shows what lies further up.
      window_.wheelScroll(pointOf(event.wheel.mouseX, event.wheel.mouseY),
                          {event.wheel.preciseX, -event.wheel.preciseY});
      break;
    default:
      break;
  }
  return Next::goOn;
}

// Window pixels to points: at scale 2 the pixel 300, 100 is the point 150, 50.
base::Point WindowHost::pointOf(int x, int y) const {
  return {static_cast<float>(x) / scale_, static_cast<float>(y) / scale_};
}

// Steps from the last slot and not from the time of the frame, so small delays do not add up. Say
// the interval were 10 ms and the slot 100: a frame at 103 leaves the next at 110. A frame at 125
// finds 110 already past and starts afresh at 135, so missed frames are not made up in a rush. A
// frame well ahead of its slot also starts afresh.
void FrameBeat::framePresented(runloop::Seconds time) {
  next_ += kInterval;
  if (next_ < time || next_ > time + kInterval) next_ = time + kInterval;
}

void WindowHost::present() {
  // Takes the time before drawing, so that the drawing's own length does not stretch the interval.
  beat_.framePresented(runLoop_.now());
  window_.renderInto(frame_.get(), scale_);
  // cairo requires a flush before its pixels are read directly, as the next call does.
  cairo_surface_flush(frame_.get());
  SDL_UpdateTexture(texture_.get(), nullptr, cairo_image_surface_get_data(frame_.get()),
                    cairo_image_surface_get_stride(frame_.get()));
  SDL_RenderClear(renderer_.get());
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
  SDL_RenderPresent(renderer_.get());
  ++framesPresented_;
}

int WindowHost::waitMilliseconds() const {
  std::optional<double> milliseconds;
  // Negative when the frame is already due; the clamp at the end turns that into no wait.
  if (window_.needsRender()) milliseconds = (beat_.nextFrame() - runLoop_.now()) * 1000;
  if (const std::optional<runloop::Seconds> deadline = runLoop_.nextTimerDeadline()) {
    const double untilTimer = (*deadline - runLoop_.now()) * 1000;
    milliseconds = std::min(milliseconds.value_or(untilTimer), untilTimer);
  }
  if (const std::optional<base::WallTime> clockChange = window_.nextStatusBarChange()) {
    // The status bar follows the wall clock, so this wait is measured on it and not on the run
    // loop's clock.
    const double untilChange = std::chrono::duration<double, std::milli>(*clockChange - base::wallNow()).count();
    milliseconds = std::min(milliseconds.value_or(untilChange), untilChange);
  }
  // With nothing to wait for, -1 lets SDL sleep until an event comes, a wake from another thread
  // included.
  if (!milliseconds) return -1;
  // Rounded up because 0.4 ms cut to 0 would spin the loop until the deadline; it becomes 1. An
  // overdue -3 becomes 0, and a timer 90 seconds off becomes 60000.
  return static_cast<int>(std::clamp(std::ceil(*milliseconds), 0.0, kLongestWaitMilliseconds));
}

}  // namespace host
