#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/ui/catalogue_screen.h"
#include "platform/graphics/image.h"
#include "platform/ui/window.h"

namespace {

using bench::CatalogueScreen;

graphics::SurfacePtr surfaceFor(float scale) {
  return graphics::SurfacePtr{cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                                         static_cast<int>(std::lround(ui::Window::kWidth * scale)),
                                                         static_cast<int>(std::lround(ui::Window::kHeight * scale)))};
}

// A steady frame of the catalogue: the same six rows again.
void BM_CatalogueFrame(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0));
  CatalogueScreen screen;
  graphics::SurfacePtr surface = surfaceFor(scale);
  screen.window().renderInto(surface.get(), scale);
  for (auto _ : state) {
    screen.window().renderInto(surface.get(), scale);
    benchmark::ClobberMemory();
  }
  state.counters["visible_rows"] = static_cast<double>(screen.table().indexPathsForVisibleRows().size());
}
BENCHMARK(BM_CatalogueFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Frames of a drag: the table moves by seven points a frame, back and forth through its
// twenty rows, so that rows keep coming into sight and cells are reused.
void BM_CatalogueScrollingFrame(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0));
  CatalogueScreen screen;
  graphics::SurfacePtr surface = surfaceFor(scale);
  screen.window().renderInto(surface.get(), scale);
  const float maximum = screen.table().maximumContentOffset().y;
  float offset = 0;
  float step = 7;
  for (auto _ : state) {
    offset += step;
    if (offset > maximum || offset < 0) {
      step = -step;
      offset += 2 * step;
    }
    screen.table().setContentOffset({0, offset});
    screen.window().renderInto(surface.get(), scale);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CatalogueScrollingFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The frames of glides, sixty a second, as the window paints them: each frame the glide moves
// the table on, rows come into sight and cells are reused. When a glide ends the next flick
// goes the other way (not timed).
void BM_CatalogueGlideFrame(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0));
  CatalogueScreen screen;
  graphics::SurfacePtr surface = surfaceFor(scale);
  screen.window().renderInto(surface.get(), scale);
  float direction = 1;
  int flicks = 0;
  for (auto _ : state) {
    if (!screen.table().isMovingOnItsOwn()) {
      state.PauseTiming();
      screen.flick(direction);
      direction = -direction;
      ++flicks;
      state.ResumeTiming();
    }
    screen.loop().runFor(1.0 / 60);
    screen.window().renderInto(surface.get(), scale);
    benchmark::ClobberMemory();
  }
  state.counters["flicks"] = flicks;
}
BENCHMARK(BM_CatalogueGlideFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
