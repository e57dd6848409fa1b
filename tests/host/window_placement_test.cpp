#include "platform/host/window_placement.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"

namespace host {
namespace {

struct PlacementCase {
  std::string name;
  PixelRect usable;
  FrameBorders borders;
  float scale;
  WindowPlacement expected;

  friend void PrintTo(const PlacementCase& placement, std::ostream* out) { *out << placement.name; }
};

// A frame as a window manager draws one: a title bar, thin edges.
constexpr FrameBorders kFrame{24, 2, 2, 2};

const PlacementCase kPlacementCases[] = {
    {"FitsWithoutAFrame", {0, 0, 1024, 768}, {}, 1, {1, {352, 144, 320, 480}}},
    {"TooTallWithoutAFrame", {0, 0, 1024, 768}, {}, 2, {1.6f, {256, 0, 512, 768}}},
    {"FitsWithItsFrame", {0, 0, 1920, 1080}, kFrame, 2, {2, {640, 71, 640, 960}}},
    // The content alone would fit 1024 pixels of height at 2.133; the title bar would push its
    // bottom off the screen.
    {"TooTallWithItsFrame", {0, 0, 1280, 1024}, {21, 1, 5, 1}, 3, {998.0f / 480, {307, 21, 665, 998}}},
    {"TooTallWithItsFrameBelowAPanel", {0, 30, 1920, 1050}, kFrame, 4, {1024.0f / 480, {618, 54, 683, 1024}}},
    {"TooWideWithItsFrame", {0, 0, 600, 2000}, {20, 10, 10, 10}, 3, {1.8125f, {10, 570, 580, 870}}},
    {"AFrameThatLeavesNoRoomIsLeftOut", {0, 0, 100, 50}, {60, 0, 0, 0}, 1, {50.0f / 480, {33, 0, 33, 50}}},
};

class WindowPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacementTest, FitsTheContentAndTheFrameOnTheUsableAreaCentred) {
  const PlacementCase& test = GetParam();
  const WindowPlacement placement = placeWindow(test.usable, test.borders, test.scale);
  EXPECT_FLOAT_EQ(placement.scale, test.expected.scale);
  EXPECT_EQ(placement.content, test.expected.content);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowPlacementTest, testing::ValuesIn(kPlacementCases), testsupport::CaseName());

}  // namespace
}  // namespace host
