#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/ui/catalogue_screen.h"
#include "platform/host/window_host.h"

namespace {

void pushQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// The window host painting glides through the catalogue on the real clock, under SDL's
// offscreen video driver with software rendering (as the tests run it): how many frames a
// second reach the window while the table glides, and how many come once it is still. Each
// iteration is one glide from a flick to its stop, flicks going up and down by turns.
void BM_WindowGlide(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  bench::CatalogueScreen screen(std::make_shared<runloop::RealClock>());
  const std::unique_ptr<host::WindowHost> window =
      host::WindowHost::open(screen.window(), screen.loop(), static_cast<float>(state.range(0)));
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  float direction = 1;
  double glideSeconds = 0;
  int glideFrames = 0;
  int stillFrames = 0;
  for (auto _ : state) {
    screen.flick(direction);
    direction = -direction;
    const runloop::Seconds start = screen.loop().now();
    const int framesBefore = window->framesPresented();
    int framesAtStop = 0;
    std::shared_ptr<runloop::Timer> quit;
    const auto watch = screen.loop().scheduleTimer(0.001, runloop::Repeat::repeating, [&](runloop::Timer& timer) {
      if (screen.table().isMovingOnItsOwn()) return;
      glideSeconds += screen.loop().now() - start;
      framesAtStop = window->framesPresented();
      timer.invalidate();
      // Past the bar's fade, and as long again with nothing moving.
      quit = screen.loop().scheduleTimer(1, runloop::Repeat::once, [&](runloop::Timer&) {
        stillFrames += window->framesPresented() - framesAtStop;
        pushQuit();
      });
    });
    window->run();
    glideFrames += framesAtStop - framesBefore;
  }
  state.counters["scale"] = window->scale();
  state.counters["glide_frames_per_second"] = glideFrames / glideSeconds;
  // The bar's fade, and nothing after it.
  state.counters["frames_after_the_stop"] = static_cast<double>(stillFrames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowGlide)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
