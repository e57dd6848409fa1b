#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/ui/allocation_counter.h"
#include "bench/ui/catalogue_rows.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/window.h"

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// A full screen of the catalogue: background, 6 rows below a 44-point toolbar, with the
// status bar hidden as the application keeps it; each frame drawn into one reused surface.
void renderCatalogueScreen(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0));
  runloop::RunLoop loop(std::make_shared<runloop::VirtualClock>());
  auto window = std::make_shared<ui::Window>();
  window->setStatusBarHidden(true);
  const bench::CatalogueImages images;
  window->addSubview(std::make_shared<ui::ImageView>(images.background));
  auto table = std::make_shared<ui::View>(base::Rect{0, 44, 320, 436});
  table->setClipsToBounds(true);
  window->addSubview(table);
  for (int row = 0; row < 6; ++row) {
    table->addSubview(bench::catalogueRow(images, static_cast<float>(row) * 80, row));
  }
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface{cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(320 * scale)), static_cast<int>(std::lround(480 * scale)))};
  window->renderInto(surface.get(), scale);  // first layouts and glyph caches

  const std::uint64_t before = bench::allocationCount();
  for (auto _ : state) {
    window->renderInto(surface.get(), scale);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface.get()));
  }
  state.counters["allocations/frame"] = benchmark::Counter(
      static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(renderCatalogueScreen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
