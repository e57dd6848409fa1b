#include <benchmark/benchmark.h>

#include "platform/runloop/run_loop.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

namespace {

// 10,000 views with labels, as a long page builds them: 5,000 rows, each a view holding a
// styled label, added to the window and taken through the display pass (layout hooks and
// draw hooks), then torn down.
void buildTenThousandViewsWithLabels(benchmark::State& state) {
  runloop::RunLoop loop(std::make_shared<runloop::VirtualClock>());
  auto window = std::make_shared<ui::Window>();
  const graphics::Font font = graphics::Font::named("Helvetica-Bold", 15);
  for (auto _ : state) {
    auto page = std::make_shared<ui::View>(base::Rect{0, 0, 320, 480});
    for (int row = 0; row < 5000; ++row) {
      auto cell = std::make_shared<ui::View>(base::Rect{0, static_cast<float>(row) * 44, 320, 44});
      auto label = std::make_shared<ui::Label>(base::Rect{10, 4, 300, 36});
      label->setBackgroundColor(base::Color::clear());
      label->setText("Answer " + std::to_string(row));
      label->setFont(font);
      label->setNumberOfLines(2);
      label->setTextAlignment(graphics::TextAlignment::center);
      cell->addSubview(label);
      page->addSubview(cell);
    }
    window->addSubview(page);
    window->displayPass();
    page->removeFromSuperview();
  }
}
BENCHMARK(buildTenThousandViewsWithLabels)->Unit(benchmark::kMillisecond);

}  // namespace
