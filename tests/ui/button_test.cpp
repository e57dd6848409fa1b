/*
 * Checks a button's per-state values, its title label and its painted pixels against each other.
 * The fixture lays a paper-coloured page and puts a rounded-rect button in front of it. Tests give
 * values to control states, change the state with press, move and release, and read the outcome
 * from the getters, from titleLabel() or from rendered pixels. A Screen holds the picture of the
 * moment it was rendered, so each state change needs a new render() before pixels are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

// Differs from white, red, green and blue, so a border, a fill or a title in one of those can be
// told from bare page.
constexpr base::Color kPaper{0.9f, 0.9f, 0.8f, 1};
constexpr base::Color kRed{1, 0, 0, 1};
constexpr base::Color kGreen{0, 1, 0, 1};
constexpr base::Color kBlue{0, 0, 1, 1};

// Builds a square of side * side opaque pixels, 64 bytes for the default side of 4. Alpha is fixed
// at 255 whatever the colour says. The casts cut off fractions, so 0.9 becomes 229, and they need
// components between 0 and 1.
graphics::Image solidImage(base::Color color, int side = 4) {
  graphics::RgbaPixels pixels{side, side, {}};
  for (int i = 0; i < side * side; ++i) {
    pixels.rgba.insert(pixels.rgba.end(),
                       {static_cast<std::uint8_t>(color.red * 255), static_cast<std::uint8_t>(color.green * 255),
                        static_cast<std::uint8_t>(color.blue * 255), 255});
  }
  return graphics::Image::fromRgba(pixels);
}

// Compares the surfaces themselves and renders nothing, so it tells which image a getter handed
// back, not how it looks.
bool samePicture(const graphics::Image& a, const graphics::Image& b) { return a.surface() == b.surface(); }

class ButtonTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    add(std::make_shared<View>(base::Rect{0, 0, 320, 480}))->setBackgroundColor(kPaper);
    // Added after the page so that it lies in front. It covers x 60 to 260 and y 100 to 160, which
    // makes (160, 130), the point the tests press, its centre.
    button = add(std::make_shared<Button>(ButtonType::roundedRect, base::Rect{60, 100, 200, 60}));
  }

  // Counts pixels within the button's frame whose distance to the colour is at most the tolerance.
  // Callers ask for more than 20 to prove that a title was drawn and for exactly 0 to prove that a
  // colour is absent.
  int inkNear(const testsupport::Screen& screen, base::Color color, int tolerance = 40) {
    return screen.countPixels(testsupport::UiHarness::frameInWindow(*button), [&](const testsupport::Pixel& pixel) {
      return testsupport::distance(pixel, testsupport::Pixel::of(color)) <= tolerance;
    });
  }

  std::shared_ptr<Button> button;
};

TEST_F(ButtonTest, AStateWithoutItsOwnValueAnswersWithTheNormalOne) {
  const graphics::Image normalImage = solidImage(kRed);
  const graphics::Image highlightedImage = solidImage(kGreen);
  button->setTitle("Normal", ControlState::normal);
  button->setTitleColor(kRed, ControlState::normal);
  button->setTitleShadowColor(kBlue, ControlState::normal);
  button->setBackgroundImage(normalImage, ControlState::normal);

  // Only the normal state has values at this point, so each answer here has to come from the
  // fallback.
  for (ControlState state : {ControlState::highlighted, ControlState::selected, ControlState::disabled}) {
    SCOPED_TRACE(static_cast<int>(state));
    EXPECT_EQ(button->title(state), "Normal");
    EXPECT_EQ(button->titleColor(state), kRed);
    EXPECT_EQ(button->titleShadowColor(state), kBlue);
    EXPECT_TRUE(samePicture(button->backgroundImage(state), normalImage));
  }

  // Each highlighted value differs from its normal counterpart, so an answer that still fell back
  // would show.
  button->setTitle("Held", ControlState::highlighted);
  button->setTitleColor(kGreen, ControlState::highlighted);
  button->setTitleShadowColor(kRed, ControlState::highlighted);
  button->setBackgroundImage(highlightedImage, ControlState::highlighted);
  EXPECT_EQ(button->title(ControlState::highlighted), "Held");
  EXPECT_EQ(button->titleColor(ControlState::highlighted), kGreen);
  EXPECT_EQ(button->titleShadowColor(ControlState::highlighted), kRed);
  EXPECT_TRUE(samePicture(button->backgroundImage(ControlState::highlighted), highlightedImage));
  // The normal state keeps its own, and the other states still fall back to it.
  EXPECT_EQ(button->title(ControlState::normal), "Normal");
  EXPECT_EQ(button->titleColor(ControlState::normal), kRed);
  EXPECT_EQ(button->title(ControlState::selected), "Normal");
}

TEST_F(ButtonTest, GettersReturnWhatWasSetUnclampedAndAnEmptyTitleCounts) {
  // Three components lie outside 0 to 1. The getter has to give them back exactly, so the setter
  // may not clamp what it stores.
  const base::Color outOfRange{1.5f, -0.25f, 2, 0.5f};
  button->setTitleColor(outOfRange, ControlState::highlighted);
  EXPECT_EQ(button->titleColor(ControlState::highlighted), outOfRange);

  // Real text goes in first: a setter that ignored empty strings would leave "Find Out Now!"
  // behind and fail the checks below.
  button->setTitle("Find Out Now!", ControlState::normal);
  button->setTitle("Find Out Now!", ControlState::highlighted);
  button->setTitle("", ControlState::normal);
  button->setTitle("", ControlState::highlighted);
  EXPECT_EQ(button->title(ControlState::normal), "");
  EXPECT_EQ(button->title(ControlState::highlighted), "");
  EXPECT_EQ(button->titleLabel().text(), "");
}

TEST_F(ButtonTest, DefaultsOfEachType) {
  // Never added to a window, so these defaults must hold from construction alone.
  auto custom = std::make_shared<Button>();
  EXPECT_EQ(custom->buttonType(), ButtonType::custom);
  EXPECT_EQ(custom->titleColor(ControlState::normal), base::Color::white());
  EXPECT_EQ(custom->title(ControlState::normal), "");
  EXPECT_EQ(custom->titleShadowColor(ControlState::normal), base::Color::clear());
  EXPECT_TRUE(custom->backgroundImage(ControlState::normal).isEmpty());

  EXPECT_EQ(button->buttonType(), ButtonType::roundedRect);
  const base::Color normal = button->titleColor(ControlState::normal);
  // Pins only the tint, more blue than red, and leaves the exact shade free to change.
  EXPECT_GT(normal.blue, normal.red);
  EXPECT_EQ(button->titleColor(ControlState::highlighted), base::Color::white());
  EXPECT_EQ(button->titleLabel().shadowOffset(), (base::Size{0, 0}));
}

TEST_F(ButtonTest, OneFontAndOneShadowOffsetServeEveryState) {
  const graphics::Font font = graphics::Font::named("Helvetica-Bold", 21);
  // Font and shadow offset are set on the label, not per state. They have to survive the title
  // changes that follow and the switch to highlighted and back.
  button->titleLabel().setFont(font);
  button->titleLabel().setShadowOffset({2, -1});
  button->setTitle("A", ControlState::normal);
  button->setTitle("B", ControlState::highlighted);
  press({160, 130});
  EXPECT_EQ(button->titleLabel().text(), "B");
  EXPECT_EQ(button->titleLabel().font(), font);
  EXPECT_EQ(button->titleLabel().shadowOffset(), (base::Size{2, -1}));
  release({160, 130});
  EXPECT_EQ(button->titleLabel().text(), "A");
  EXPECT_EQ(button->titleLabel().font(), font);
}

// Follows one touch from press to release and then disables the button, checking after each step
// that the label shows the values of the current state.
TEST_F(ButtonTest, TheTitleLabelFollowsTheStateWhileTracked) {
  button->setTitle("Rest", ControlState::normal);
  button->setTitleColor(kRed, ControlState::normal);
  button->setTitleShadowColor(kBlue, ControlState::normal);
  button->setTitle("Held", ControlState::highlighted);
  button->setTitleColor(kGreen, ControlState::highlighted);

  press({160, 130});
  EXPECT_EQ(button->state(), ControlState::highlighted);
  EXPECT_EQ(button->titleLabel().text(), "Held");
  EXPECT_EQ(button->titleLabel().textColor(), kGreen);
  // No shadow colour of its own: the normal one.
  EXPECT_EQ(button->titleLabel().shadowColor(), kBlue);

  // y 300 is 140 points below the button's bottom edge, so the state returns to normal while the
  // finger is still down.
  move({160, 300});
  EXPECT_EQ(button->state(), ControlState::normal);
  EXPECT_EQ(button->titleLabel().text(), "Rest");
  EXPECT_EQ(button->titleLabel().textColor(), kRed);
  // Ends the touch before the button is disabled, so the disabled state is tested without a press
  // in progress.
  release({160, 300});

  button->setEnabled(false);
  EXPECT_EQ(button->state(), ControlState::disabled);
  EXPECT_EQ(button->titleLabel().text(), "Rest");
  EXPECT_EQ(button->shownText(), "Rest");
}

TEST_F(ButtonTest, ARoundedRectIsWhiteWithAGreyBorderAndTurnsBlueWhileHeld) {
  button->setTitle("Continue", ControlState::normal);
  testsupport::Screen rest = render();
  // Ten points in from the left edge at mid-height: past the border and clear of the centred
  // title, so this reads the fill alone.
  EXPECT_TRUE(testsupport::pixelNear(rest.at(70, 130), base::Color::white()));
  // Half a point inside the left edge, where the border runs. The two bounds on red accept a mid
  // grey and rule out both the white fill and the paper.
  const testsupport::Pixel border = rest.at(60.5f, 130);
  EXPECT_LT(border.red, 200);
  EXPECT_GT(border.red, 100);
  // The corner lies outside the rounded rectangle.
  EXPECT_TRUE(testsupport::pixelNear(rest.at(60.5f, 100.5f), kPaper, 12));
  EXPECT_GT(inkNear(rest, button->titleColor(ControlState::normal)), 20);

  press({160, 130});
  testsupport::Screen held = render();
  const testsupport::Pixel fill = held.at(70, 130);
  EXPECT_GT(fill.blue, 180);
  EXPECT_LT(fill.red, 40);
  // The fill was just shown to be blue, so white pixels in the frame now come from the title.
  EXPECT_GT(inkNear(held, base::Color::white(), 30), 20);
  release({160, 130});
  EXPECT_TRUE(testsupport::pixelNear(render().at(70, 130), base::Color::white()));
}

TEST_F(ButtonTest, ABackgroundImageTakesThePlaceOfTheRoundedRectPerState) {
  button->setBackgroundImage(solidImage(kRed), ControlState::normal);
  button->setBackgroundImage(solidImage(kGreen), ControlState::highlighted);
  // One point in from the corner, close to where the rounded rectangle leaves the paper showing.
  // Finding the image's colour there shows that the 4 by 4 image is stretched over the full frame.
  EXPECT_TRUE(testsupport::pixelNear(render().at(61, 101), kRed));
  press({160, 130});
  EXPECT_TRUE(testsupport::pixelNear(render().at(61, 101), kGreen));
  move({160, 400});
  EXPECT_TRUE(testsupport::pixelNear(render().at(61, 101), kRed));
  release({160, 400});
}

TEST_F(ButtonTest, TheTitleIsDrawnInTheStateColourOverTheImage) {
  // The image has the page's colour, so it disappears against the page and only the title counts
  // as ink.
  button->setBackgroundImage(solidImage(kPaper), ControlState::normal);
  button->setTitle("Try Again?", ControlState::normal);
  button->setTitleColor(kRed, ControlState::normal);
  button->setTitleColor(kBlue, ControlState::highlighted);
  const testsupport::Screen rest = render();
  EXPECT_GT(inkNear(rest, kRed), 20);
  EXPECT_EQ(inkNear(rest, kBlue), 0);
  // Centred in the frame: across by the ink, down by the label that the label centres in.
  const auto ink = rest.inkBounds(testsupport::UiHarness::frameInWindow(*button), kPaper);
  ASSERT_TRUE(ink.has_value());
  // Compares the left gap with the right one: ink from 110 to 210 would leave 50 on both sides.
  EXPECT_NEAR(ink->x() - 60, 260 - ink->maxX(), 2);
  // The label fills the button, in the button's own coordinates, so the label's vertical centring
  // also centres the title in the button.
  EXPECT_EQ(button->titleLabel().frame(), (base::Rect{0, 0, 200, 60}));
  EXPECT_GT(ink->y(), 110);
  EXPECT_LT(ink->maxY(), 150);

  // The highlighted state has no image of its own and falls back to the paper one, so again only
  // the title's colour changes.
  press({160, 130});
  const testsupport::Screen held = render();
  EXPECT_GT(inkNear(held, kBlue), 20);
  EXPECT_EQ(inkNear(held, kRed), 0);
}

TEST_F(ButtonTest, ACustomButtonWithoutImagesDrawsOnlyItsTitle) {
  // Placed below the fixture's button, which ends at y 160, so ink found in this area belongs to
  // the custom button.
  auto custom = add(std::make_shared<Button>(ButtonType::custom, base::Rect{60, 300, 200, 60}));
  EXPECT_FALSE(render().hasInk({60, 300, 200, 60}, kPaper));
  custom->setTitle("Continue", ControlState::normal);
  custom->setTitleColor(kBlue, ControlState::normal);
  EXPECT_TRUE(render().hasInk({60, 300, 200, 60}, kPaper));
}

TEST_F(ButtonTest, TapsSendUpInsideToTargets) {
  std::vector<std::string> events;
  // Serves only as a lifetime token for the two actions; it has to stay alive until the tap is
  // over.
  auto page = std::make_shared<int>(0);
  button->addTarget(page, [&] { events.push_back("down"); }, ControlEvent::touchDown);
  button->addTarget(page, [&] { events.push_back("up"); }, ControlEvent::touchUpInside);
  tap({160, 130});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
}

}  // namespace
}  // namespace ui
