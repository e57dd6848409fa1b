/*
 * Checks that a Rect made from x, y, width and height includes its near edges and excludes its far
 * ones.
 */
#include "platform/base/geometry.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Rect, ContainsItsInsideButNotItsFarEdges) {
  const Rect rect(10, 20, 30, 40);
  EXPECT_TRUE(rect.contains({10, 20}));
  EXPECT_TRUE(rect.contains({39.9f, 59.9f}));
  // The far x edge is 10 + 30 = 40, so 40 is already outside.
  EXPECT_FALSE(rect.contains({40, 30}));
  EXPECT_FALSE(rect.contains({20, 60}));
  EXPECT_EQ(rect.intersection({30, 50, 100, 100}), Rect(30, 50, 10, 10));
  EXPECT_TRUE(rect.intersection({100, 100, 5, 5}).isEmpty());
}

}  // namespace
}  // namespace base
