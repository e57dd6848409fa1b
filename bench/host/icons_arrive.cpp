#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "bench/ui/catalogue_screen.h"
#include "platform/host/window_host.h"
#include "platform/ui/animation.h"

namespace {

// As the catalogue fetches them: one icon a tick of its timer, fading in over the placeholder.
constexpr runloop::Seconds kIconTick = 2.0;
constexpr runloop::Seconds kFade = 0.65;
constexpr int kRows = 60;

void pushQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The row's icon arrives as the catalogue's cell shows it: a new image over the placeholder,
// the one fading in as the other fades out, and the placeholder let go once they are done.
void iconArrives(ui::View& entry, const graphics::Image& image) {
  // The entry's placeholder icon lies below its arrow, the front-most view.
  const std::shared_ptr<ui::View> placeholder = entry.subviews()[entry.subviews().size() - 2];
  auto icon = std::make_shared<ui::ImageView>(image);
  icon->setFrame(placeholder->frame());
  icon->setAlpha(0);
  entry.addSubview(icon);
  ui::Animation::begin("icon");
  ui::Animation::setDuration(kFade);
  ui::Animation::setDidStop(placeholder, [placeholder = placeholder.get()](const std::string&, bool) {
    placeholder->removeFromSuperview();
  });
  icon->setAlpha(1);
  placeholder->setAlpha(0);
  ui::Animation::commit();
}

// A still catalogue of 60 rows in the window host on the real clock (SDL's offscreen driver,
// software rendering, as the tests run it) while every row's icon arrives at the catalogue's
// pace, top row first: the six rows in sight paint their fades, the 54 below them nothing.
// Counts the frames that reach the window and the processor time the whole process takes, as
// a share of one core over the two minutes, and over the icons that arrive out of sight.
void BM_StillWindowWhileIconsArrive(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  bench::CatalogueScreen screen(std::make_shared<runloop::RealClock>(), kRows);
  const std::unique_ptr<host::WindowHost> window =
      host::WindowHost::open(screen.window(), screen.loop(), static_cast<float>(state.range(0)));
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  const graphics::Image image = bench::resource("animal_facts.png");
  // From each icon's arrival to the next one's, by where its row lies.
  struct Spent {
    int frames = 0;
    double processorSeconds = 0;
    int icons = 0;
  };
  Spent inSight;
  Spent outOfSight;
  for (auto _ : state) {
    // The first frame, and the screen still.
    screen.loop().post(pushQuit);
    window->run();
    int row = 0;
    Spent* spent = nullptr;
    int frames = 0;
    double processor = 0;
    const auto tick = screen.loop().scheduleTimer(kIconTick, runloop::Repeat::repeating, [&](runloop::Timer& timer) {
      if (spent != nullptr) {
        spent->frames += window->framesPresented() - frames;
        spent->processorSeconds += processorSeconds() - processor;
        ++spent->icons;
      }
      if (row == kRows) {
        timer.invalidate();
        pushQuit();
        return;
      }
      spent = screen.table().cellForRow({0, row}) != nullptr ? &inSight : &outOfSight;
      frames = window->framesPresented();
      processor = processorSeconds();
      iconArrives(screen.catalogue().entry(row), image);
      ++row;
    });
    window->run();
  }
  const auto corePercent = [](const Spent& spent) { return 100 * spent.processorSeconds / (spent.icons * kIconTick); };
  const Spent all{inSight.frames + outOfSight.frames, inSight.processorSeconds + outOfSight.processorSeconds,
                  inSight.icons + outOfSight.icons};
  state.counters["scale"] = window->scale();
  state.counters["frames"] = all.frames;
  state.counters["frames_out_of_sight"] = outOfSight.frames;
  state.counters["core_percent"] = corePercent(all);
  state.counters["core_percent_out_of_sight"] = corePercent(outOfSight);
}
BENCHMARK(BM_StillWindowWhileIconsArrive)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
