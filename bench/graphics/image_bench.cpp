/*
 * Times PNG decoding and encoding, first on generated pictures of two sizes and then on the
 * catalogue background from the resources folder. Each benchmark prepares its input before the
 * timed loop, so building pixels, reading the file and any preparatory encode or decode stay out
 * of the figures. DoNotOptimize keeps the compiler from dropping results that nothing else uses.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/graphics/image.h"

namespace {

// A smooth picture with some grain, like an icon or a background photograph.
graphics::Image sample(int width, int height) {
  graphics::RgbaPixels pixels{width, height, {}};
  pixels.rgba.reserve(static_cast<std::size_t>(width) * height * 4);
  // The start value is fixed and unsigned arithmetic wraps, so a given size yields the same
  // picture in every run.
  unsigned grain = 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      grain = grain * 1103515245 + 12345;
      // The top four of 32 bits give 0 to 15, so blue, for instance, stays between 90 and 105.
      const int noise = static_cast<int>(grain >> 28);
      pixels.rgba.push_back(static_cast<std::uint8_t>(x * 255 / width + noise));
      pixels.rgba.push_back(static_cast<std::uint8_t>(y * 200 / height + noise));
      pixels.rgba.push_back(static_cast<std::uint8_t>(90 + noise));
      pixels.rgba.push_back(255);
    }
  }
  return graphics::Image::fromRgba(pixels);
}

void decodePng(benchmark::State& state) {
  const base::Bytes png = sample(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))).encodePng();
  for (auto _ : state) benchmark::DoNotOptimize(graphics::Image::decode(png));
  // Throughput counts compressed PNG bytes, not decoded pixels.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * png.size()));
}

void encodePng(benchmark::State& state) {
  const graphics::Image image = sample(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(image.encodePng());
}

// The icon of a catalogue row and the full-screen background.
BENCHMARK(decodePng)->Args({57, 57})->Args({320, 480})->Unit(benchmark::kMicrosecond);
BENCHMARK(encodePng)->Args({57, 57})->Args({320, 480})->Unit(benchmark::kMicrosecond);

// The bundled catalogue background as every start reads it, and the same drawn screen written
// as a screenshot is.
base::Bytes bundledBackground() {
  // Binary mode and stream-buffer iterators keep whitespace and line ends as stored; a file that
  // cannot be opened gives empty bytes.
  std::ifstream file(std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources" / "Background.png", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void decodeBundledBackground(benchmark::State& state) {
  const base::Bytes png = bundledBackground();
  for (auto _ : state) benchmark::DoNotOptimize(graphics::Image::decode(png));
}

void encodeScreen(benchmark::State& state) {
  const graphics::Image screen = graphics::Image::decode(bundledBackground());
  for (auto _ : state) benchmark::DoNotOptimize(screen.encodePng(graphics::PngContent::drawing));
}

BENCHMARK(decodeBundledBackground)->Unit(benchmark::kMicrosecond);
BENCHMARK(encodeScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
