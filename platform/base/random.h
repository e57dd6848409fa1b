#pragma once

#include <cstdint>
#include <functional>

namespace base {

// The process's pseudo-random generator: seeded once at launch, drawn from the main thread.
// Tests replace its source to make draws known.
namespace process_random {
void seed(std::uint32_t seed);
// A value from 0 to 2^31 - 1.
std::uint32_t next();
void setSource(std::function<std::uint32_t()> source);  // an empty function restores the generator
}  // namespace process_random

// A separate 32-bit generator, seeded from the system's entropy, for chance draws
// (modulo 100) that must not disturb the process generator's sequence.
namespace chance_random {
std::uint32_t next();
void setSource(std::function<std::uint32_t()> source);
}  // namespace chance_random

}  // namespace base
