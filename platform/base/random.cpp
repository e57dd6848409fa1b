/*
 * Two independent random streams, each an engine with its own mutex and an optional replacement
 * source. The process stream starts from seed 1 and so repeats from run to run, while the chance
 * stream is seeded from the system's random device.
 */
#include "platform/base/random.h"

#include <mutex>
#include <random>

namespace base {

namespace {

struct Generator {
  std::mutex mutex;
  std::mt19937 engine;
  std::function<std::uint32_t()> source;

  explicit Generator(std::uint32_t seed) : engine(seed) {}

  std::uint32_t draw() {
    std::lock_guard lock(mutex);
    // The source runs with the mutex held, so it must not draw from the same generator. Setting an
    // empty function returns to the engine, which did not advance meanwhile.
    return source ? source() : static_cast<std::uint32_t>(engine());
  }
};

Generator& processGenerator() {
  static Generator generator(1);
  return generator;
}

Generator& chanceGenerator() {
  static Generator generator(std::random_device{}());
  return generator;
}

}  // namespace

namespace process_random {

void seed(std::uint32_t seed) {
  Generator& generator = processGenerator();
  std::lock_guard lock(generator.mutex);
  generator.engine.seed(seed);
}

// Clears the top bit, also for a replacement source: 0xFFFFFFFF becomes 0x7FFFFFFF.
std::uint32_t next() { return processGenerator().draw() & 0x7FFFFFFFu; }

void setSource(std::function<std::uint32_t()> source) {
  Generator& generator = processGenerator();
  std::lock_guard lock(generator.mutex);
  generator.source = std::move(source);
}

}  // namespace process_random

namespace chance_random {

std::uint32_t next() { return chanceGenerator().draw(); }

void setSource(std::function<std::uint32_t()> source) {
  Generator& generator = chanceGenerator();
  std::lock_guard lock(generator.mutex);
  generator.source = std::move(source);
}

}  // namespace chance_random

}  // namespace base
