/*
 * Checks that ScopedEnvironment changes a variable for the length of a block and puts back the
 * earlier state when the block ends. Both tests set up that state directly through put, hold the
 * object in an inner block, and read the variable inside the block and after it. They unset the
 * variable at the end so that no value carries over to a later test.
 */
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {
namespace {

constexpr const char* kName = "MINDLARK_SCOPED_ENVIRONMENT_TEST";

// An unset variable gives nullopt and an empty one gives "", because getenv returns null just for
// the first; the cases tell the two apart.
std::optional<std::string> current() {
  const char* value = std::getenv(kName);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void put(const std::optional<std::string>& value) {
  if (value) {
    ::setenv(kName, value->c_str(), 1);
  } else {
    ::unsetenv(kName);
  }
}

TEST(ScopedEnvironment, PutsBackWhatTheVariableHeldBefore) {
  const struct {
    std::optional<std::string> before;
    std::optional<std::string> during;
  } cases[] = {
      {"outer", "inner"}, {"outer", std::nullopt}, {"outer", ""}, {std::nullopt, "inner"}, {"", std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << "before " << test.before.value_or("(unset)") << ", during "
                                    << test.during.value_or("(unset)"));
    put(test.before);
    {
      const ScopedEnvironment environment(kName, test.during);
      EXPECT_EQ(current(), test.during);
    }
    EXPECT_EQ(current(), test.before);
  }
  ::unsetenv(kName);
}

TEST(ScopedEnvironment, AVariableListedTwiceGoesBackToWhatItHeldBeforeBoth) {
  put("outer");
  {
    // The later entry wins, so the variable ends up unset. On the way out it must return to
    // "outer", not to the "first" that the second entry replaced.
    const ScopedEnvironment twice(ScopedEnvironment::Values{{kName, "first"}, {kName, std::nullopt}});
    EXPECT_EQ(current(), std::nullopt);
  }
  EXPECT_EQ(current(), "outer");
  ::unsetenv(kName);
}

}  // namespace
}  // namespace testsupport
