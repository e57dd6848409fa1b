/*
 * Checks that the process generator can be replayed from a seed or replaced by a source, and that
 * chance_random draws nothing from it.
 */
#include "platform/base/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace base {
namespace {

TEST(ProcessRandom, RepeatsForTheSameSeedAndTakesAnInjectedSource) {
  process_random::seed(42);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(process_random::next());
  process_random::seed(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(process_random::next(), first[i]);
  // Values stay within 31 bits, so they also fit a signed 32-bit integer.
  for (std::uint32_t value : first) EXPECT_LE(value, 0x7FFFFFFFu);

  std::uint32_t counter = 0;
  process_random::setSource([&] { return counter++; });
  EXPECT_EQ(process_random::next(), 0u);
  EXPECT_EQ(process_random::next(), 1u);
  // The source refers to the local counter, so it has to be removed before the test returns. An
  // empty source brings the seeded generator back.
  process_random::setSource({});
  process_random::seed(42);
  EXPECT_EQ(process_random::next(), first[0]);
}

TEST(ChanceRandom, IsIndependentOfTheProcessGenerator) {
  process_random::seed(7);
  const std::uint32_t expected = process_random::next();
  process_random::seed(7);
  // These draws would shift the process sequence if the two shared state.
  for (int i = 0; i < 10; ++i) chance_random::next();
  EXPECT_EQ(process_random::next(), expected);
  chance_random::setSource([] { return 199u; });
  EXPECT_EQ(chance_random::next() % 100, 99u);
  chance_random::setSource({});
}

}  // namespace
}  // namespace base
