#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/image.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace host {

// When the frames of a motion are painted: sixty a second, on a beat that holds from frame to
// frame while they come on time, although the waits between them are whole milliseconds; a
// frame that comes late, or early for a change, starts the beat again.
class FrameBeat {
 public:
  static constexpr runloop::Seconds kInterval = 1.0 / 60;

  void framePresented(runloop::Seconds time);
  runloop::Seconds nextFrame() const { return next_; }

 private:
  runloop::Seconds next_ = 0;
};

// The window on the desktop: an SDL window of 320 by 480 points at the scale, the mouse as
// the finger and its wheel (or a touchpad) to scroll, centred with the window manager's frame
// on the usable area of the display; a scale whose window and frame would not fit there is
// reduced to the largest that fits, with a log line. Ctrl+Q and Ctrl+W close it as its close
// button does; no other key does anything. It paints only when the window needs it: a change
// at once, a motion (an animation, a glide) on the frame beat; otherwise it sleeps in SDL's
// event wait until the next timer falls due or work is posted. Main thread only.
//
// It opens on the display that DISPLAY or WAYLAND_DISPLAY names, or on the video driver that
// SDL_VIDEODRIVER chooses; never on one of SDL's invisible drivers unless that is chosen.
class WindowHost {
 public:
  // Nothing, after a log line, when SDL cannot open a window.
  static std::unique_ptr<WindowHost> open(ui::Window& window, runloop::RunLoop& runLoop, float scale);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Turns the run loop and shows the window until the person closes it.
  void run();

  // Pixels per point, as fitted to the display.
  float scale() const { return scale_; }
  int framesPresented() const { return framesPresented_; }
  SDL_Window* sdlWindow() const { return sdlWindow_.get(); }
  // How long run() sleeps in SDL's event wait if no event comes, in milliseconds: until the
  // next frame of a motion, the next timer or the turn of the status bar clock's minute,
  // whichever is first; -1 (as long as it takes) when none is due.
  int waitMilliseconds() const;

 private:
  struct SdlDeleter {
    void operator()(SDL_Window* window) const;
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Texture* texture) const;
  };
  // Lets any thread wake the event wait, once per turn however often work is posted.
  struct WakeSignal;
  enum class Next { goOn, close };

  WindowHost(ui::Window& window, runloop::RunLoop& runLoop, float scale);
  // Why the window could not be opened; nothing once it is open.
  std::optional<std::string> openSdl();
  Next handle(const SDL_Event& event);
  base::Point pointOf(int x, int y) const;
  void present();

  ui::Window& window_;
  runloop::RunLoop& runLoop_;
  float scale_;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;

  bool videoStarted_ = false;
  std::unique_ptr<SDL_Window, SdlDeleter> sdlWindow_;
  std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;
  std::unique_ptr<SDL_Texture, SdlDeleter> texture_;
  graphics::SurfacePtr frame_;
  std::shared_ptr<WakeSignal> wake_;
  std::uint32_t wakeEventType_ = 0;

  bool mouseDown_ = false;
  FrameBeat beat_;
  int framesPresented_ = 0;
};

}  // namespace host
