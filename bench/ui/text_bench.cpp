#include <benchmark/benchmark.h>

#include "platform/graphics/text_layout.h"

namespace {

// One wrapped, truncated measurement of a catalogue name, as the catalogue fits each entry.
void measureWrappedName(benchmark::State& state) {
  const graphics::Font font = graphics::Font::named("Helvetica-Bold", 15);
  graphics::measureText("warm-up", font, {204, 35}, graphics::LineBreakMode::tailTruncation);
  for (auto _ : state) {
    benchmark::DoNotOptimize(graphics::measureText("Quiz number 12: how well do you know the sea and its ships?", font,
                                                   {204, 35}, graphics::LineBreakMode::tailTruncation));
  }
}
BENCHMARK(measureWrappedName)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The same text when it fits: no ellipsis to place.
void measureNameThatFits(benchmark::State& state) {
  const graphics::Font font = graphics::Font::named("Helvetica-Bold", 15);
  graphics::measureText("warm-up", font, {204, 35}, graphics::LineBreakMode::tailTruncation);
  for (auto _ : state) {
    benchmark::DoNotOptimize(graphics::measureText("Quiz number 12: how well do you know the sea and its ships?", font,
                                                   {204, 1000}, graphics::LineBreakMode::tailTruncation));
  }
}
BENCHMARK(measureNameThatFits)->Unit(benchmark::kMicrosecond);

}  // namespace
