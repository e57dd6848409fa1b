/*
 * Builds buttons, labels and text views from small XML snippets through the quizpage functions and
 * checks the frames, colours, fonts and images that come out. QuizElementsTest supplies the app
 * environment and the image manager; QuizOverlayLabelsTest adds a container on the screen, one
 * button with its two overlay labels, and handlers that write what happened into events_. The
 * touch tests drive that button through the window, then compare the recorded events and which
 * label is hidden. Several snippets use arbitrary attribute names on purpose, because the values
 * are read by position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/QuizOverlayLabels.h"
#include "Classes/QuizPageElements.h"
#include "Classes/UIImageManager.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "tests/support/app_environment.h"
#include "tests/support/ui_harness.h"

namespace {

using testsupport::pixelNear;

// Snippets given to this helper have to be wrapped in <element>, the root name passed along with
// the text.
xml::XMLNode element(const std::string& text) { return xml::XMLNode::parseString(text, "element"); }

// A button element as the settings documents write it; the title colours are given whole.
std::string buttonXml(const std::string& normalColor, const std::string& highlightedColor,
                      const std::string& font = R"(name="Helvetica-Bold" size="20")") {
  // The fixed parts are chosen so that a mix-up shows: the normal shadow is green and the
  // highlighted one blue, and the coordinates 1, 2, 3, 4 differ from the frames that the tests
  // pass to makeButton.
  return "<element><normal><image file=\"dog_breed_start_normal.png\"/><title><color " + normalColor +
         "/><shadow_color red=\"0\" green=\"1\" blue=\"0\" alpha=\"0.5\"/></title></normal>"
         "<highlighted><image file=\"dog_breed_start_highlighted.png\"/><title><color " +
         highlightedColor +
         "/><shadow_color red=\"0\" green=\"0\" blue=\"1\" alpha=\"0.5\"/></title></highlighted>"
         "<shadow_offset width=\"2\" height=\"-1\"/><coordinates x=\"1\" y=\"2\" width=\"3\" height=\"4\"/><font " +
         font + "/></element>";
}

class QuizElementsTest : public testsupport::UiTest {
 protected:
  // The default frame spans x 60 to 260 and y 200 to 250, so its centre is (160, 225), the point
  // that the touch tests press. Change the two together.
  std::shared_ptr<ui::Button> makeButton(const std::string& xml, base::Rect frame = {60, 200, 200, 50}) {
    return quizpage::makeButton(element(xml), "Find Out Now!", images_, {"test_normal", "test_highlighted"}, frame);
  }

  // Declared before images_, so the environment exists before the image manager is built and
  // outlives it.
  testsupport::AppEnvironment environment_;
  UIImageManager images_;
};

TEST_F(QuizElementsTest, ButtonTitleColoursAreReadRedBlueGreen) {
  struct Case {
    std::string attributes;
    base::Color expected;
  };
  // The names a to d say nothing about colour, so only the position can decide. The second value
  // lands in blue and the third in green: 0.25, 0.5, 0.75, 0.5 becomes red 0.25, green 0.75, blue
  // 0.5, alpha 0.5.
  const std::vector<Case> cases = {
      {R"(a="1" b="0" c="0" d="1")", {1, 0, 0, 1}},
      {R"(a="0" b="1" c="0" d="1")", {0, 0, 1, 1}},
      {R"(a="0" b="0" c="1" d="1")", {0, 1, 0, 1}},
      {R"(a="0.25" b="0.5" c="0.75" d="0.5")", {0.25f, 0.75f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    // The same attributes go to both states, so every case checks the normal and the highlighted
    // colour.
    auto button = makeButton(buttonXml(c.attributes, c.attributes));
    EXPECT_EQ(button->titleColor(ui::ControlState::normal), c.expected);
    EXPECT_EQ(button->titleColor(ui::ControlState::highlighted), c.expected);
  }
}

TEST_F(QuizElementsTest, ButtonTakesItsStylingFromTheElement) {
  auto button = makeButton(
      buttonXml(R"(r="1" b="0" g="0" a="1")", R"(r="0" b="1" g="0" a="1")", R"(name="Helvetica-Bold" size="17.9")"),
      {10.5f, 20.25f, 100, 40});
  EXPECT_EQ(button->buttonType(), ui::ButtonType::roundedRect);
  EXPECT_EQ(button->title(ui::ControlState::normal), "Find Out Now!");
  EXPECT_EQ(button->title(ui::ControlState::highlighted), "Find Out Now!");
  // Title shadow colours are the usual red, green, blue, alpha.
  EXPECT_EQ(button->titleShadowColor(ui::ControlState::normal), (base::Color{0, 1, 0, 0.5f}));
  EXPECT_EQ(button->titleShadowColor(ui::ControlState::highlighted), (base::Color{0, 0, 1, 0.5f}));
  EXPECT_EQ(button->titleLabel().shadowOffset(), (base::Size{2, -1}));
  // The size is cut to a whole number, not rounded: 17.9 gives 17, where rounding would give 18.
  EXPECT_EQ(button->titleLabel().font().size(), 17);
  // The frame is the one handed to makeButton, fractions kept; the element's own coordinates are
  // not used for it.
  EXPECT_EQ(button->frame(), (base::Rect{10.5f, 20.25f, 100, 40}));
  EXPECT_TRUE(button->isExclusiveTouch());
  EXPECT_EQ(button->backgroundColor(), base::Color::clear());
  EXPECT_FALSE(button->backgroundImage(ui::ControlState::normal).isEmpty());
  EXPECT_FALSE(button->backgroundImage(ui::ControlState::highlighted).isEmpty());
}

TEST_F(QuizElementsTest, LabelElementReadsEveryValueByPosition) {
  // Other attribute names, and a fraction where whole numbers are read.
  auto label = quizpage::makeLabel(element(R"(<element>
      <coordinates p="10.5" q="20.25" r="200" s="40"/>
      <lines n="2.5"/>
      <color a="0" b="1" c="0" d="1"/>
      <shadow><color a="1" b="0" c="0" d="0.5"/><offset w="2" h="-1"/></shadow>
      <font name="Helvetica" size="17.9"/>
    </element>)"),
                                   "Hello");
  EXPECT_EQ(label->frame(), (base::Rect{10.5f, 20.25f, 200, 40}));
  EXPECT_EQ(label->text(), "Hello");
  // The line count and the font size drop their fractions (2.5 gives 2, 17.9 gives 17), while the
  // coordinates above keep theirs.
  EXPECT_EQ(label->numberOfLines(), 2);
  EXPECT_EQ(label->textColor(), (base::Color{0, 1, 0, 1}));
  EXPECT_EQ(label->shadowColor(), (base::Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(label->shadowOffset(), (base::Size{2, -1}));
  EXPECT_EQ(label->font().size(), 17);
  EXPECT_EQ(label->textAlignment(), graphics::TextAlignment::center);
  EXPECT_EQ(label->backgroundColor(), base::Color::clear());
}

TEST_F(QuizElementsTest, TextElementScrollsOnlyWhereThePageAsks) {
  const xml::XMLNode text = element(R"(<element><coordinates x="1" y="2" width="30" height="40"/>
      <font name="Helvetica" size="15"/><color r="0" g="0" b="1" a="1"/></element>)");
  // One element serves both views, so the difference in scrolling can only come from the argument.
  auto question = quizpage::makeTextView(text, "Question?", quizpage::Scrolling::off);
  auto description = quizpage::makeTextView(text, "Description", quizpage::Scrolling::on);
  EXPECT_FALSE(question->isScrollEnabled());
  EXPECT_TRUE(description->isScrollEnabled());
  EXPECT_FALSE(description->isEditable());
  EXPECT_EQ(description->textColor(), (base::Color{0, 0, 1, 1}));
  EXPECT_EQ(description->textAlignment(), graphics::TextAlignment::center);
  EXPECT_EQ(description->frame(), (base::Rect{1, 2, 30, 40}));
  EXPECT_EQ(description->font().size(), 15);
}

// A default-constructed node stands for an element that the document lacks. The makers must still
// return a usable view, with a zero frame and a clear colour, and must not fail.
TEST_F(QuizElementsTest, MissingElementsReadAsZeroAndEmpty) {
  auto label = quizpage::makeLabel(xml::XMLNode(), "Text");
  EXPECT_EQ(label->frame(), base::Rect());
  EXPECT_EQ(label->textColor(), base::Color::clear());
  auto button = quizpage::makeButton(xml::XMLNode(), "Title", images_, {"test_normal", "test_highlighted"}, {});
  // The two image names are passed here as well, yet without an image element there is no
  // background.
  EXPECT_TRUE(button->backgroundImage(ui::ControlState::normal).isEmpty());
}

// The overlay labels of one button in a container on the screen, with the page's handlers
// recorded.
class QuizOverlayLabelsTest : public QuizElementsTest {
 protected:
  void SetUp() override {
    container_ = add(std::make_shared<ui::View>(base::Rect{0, 0, 320, 480}));
    auto button = makeButton(buttonXml(R"(r="1" b="0" g="0" a="1")", R"(r="0" b="1" g="0" a="1")"));
    // The lambdas read overlay_ when they are called, not when they are installed, so it is fine
    // that the assignment happens only after installOverlayLabels returns. No touch may be sent
    // before that.
    overlay_ = quizpage::installOverlayLabels(
        *container_, button,
        {token_, [this] { events_.push_back("tapped"); },
         [this] {
           events_.push_back("up");
           quizpage::showOverlayLabels(overlay_.labelNormal.get(), overlay_.labelHighlighted.get(), false);
         },
         [this] {
           events_.push_back("down");
           quizpage::showOverlayLabels(overlay_.labelNormal.get(), overlay_.labelHighlighted.get(), true);
         }});
  }

  // Both labels are tested in each helper, so a state with both shown or both hidden counts
  // neither as touched nor as at rest.
  bool touched() const { return overlay_.labelNormal->isHidden() && !overlay_.labelHighlighted->isHidden(); }
  bool atRest() const { return !overlay_.labelNormal->isHidden() && overlay_.labelHighlighted->isHidden(); }

  std::shared_ptr<ui::View> container_;
  // Only the lifetime of this object matters, not its content: it is the target that the handlers
  // are tied to, and resetting it stands for the page going away.
  std::shared_ptr<char> token_ = std::make_shared<char>();
  quizpage::OverlayButton overlay_;
  std::vector<std::string> events_;
};

TEST_F(QuizOverlayLabelsTest, LabelsCopyTheTitleStylingAndTheButtonShowsNoTitle) {
  const ui::Label& normal = *overlay_.labelNormal;
  const ui::Label& highlighted = *overlay_.labelHighlighted;
  EXPECT_EQ(overlay_.button->title(ui::ControlState::normal), "");
  EXPECT_EQ(overlay_.button->title(ui::ControlState::highlighted), "");
  // What the two states share is checked in the loop; the colours, which differ between them,
  // follow after it.
  for (const ui::Label* label : {&normal, &highlighted}) {
    EXPECT_EQ(label->text(), "Find Out Now!");
    EXPECT_EQ(label->frame(), overlay_.button->frame());
    EXPECT_EQ(label->numberOfLines(), 5);
    EXPECT_EQ(label->shadowOffset(), (base::Size{2, -1}));
    EXPECT_EQ(label->font(), overlay_.button->titleLabel().font());
    EXPECT_EQ(label->textAlignment(), graphics::TextAlignment::center);
    EXPECT_EQ(label->backgroundColor(), base::Color::clear());
  }
  EXPECT_EQ(normal.textColor(), (base::Color{1, 0, 0, 1}));
  EXPECT_EQ(normal.shadowColor(), (base::Color{0, 1, 0, 0.5f}));
  EXPECT_EQ(highlighted.textColor(), (base::Color{0, 0, 1, 1}));
  EXPECT_EQ(highlighted.shadowColor(), (base::Color{0, 0, 1, 0.5f}));
  EXPECT_TRUE(atRest());
  // Back to front: the button, then its normal and its highlighted label.
  const auto& views = container_->subviews();
  // An assertion rather than an expectation, because the lines below index into the list.
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0], overlay_.button);
  EXPECT_EQ(views[1], overlay_.labelNormal);
  EXPECT_EQ(views[2], overlay_.labelHighlighted);
}

TEST_F(QuizOverlayLabelsTest, ScreenShowsTheTitleInItsStateColourOverTheButtonImage) {
  const base::Rect area{60, 200, 200, 50};
  // The bounds accept the nearly pure title colours and leave out blended glyph edges. The teal
  // image is not counted as blueish, since its green is above 90.
  const auto reddish = [](const testsupport::Pixel& p) { return p.red > 180 && p.green < 90 && p.blue < 90; };
  const auto blueish = [](const testsupport::Pixel& p) { return p.blue > 180 && p.red < 90 && p.green < 90; };

  testsupport::Screen rest = render();
  EXPECT_GT(rest.countPixels(area, reddish), 20);
  EXPECT_EQ(rest.countPixels(area, blueish), 0);
  // The labels are clear: the button's teal image shows beside the text.
  const testsupport::Pixel beside = rest.at(68, 225);
  EXPECT_TRUE(beside.green > 100 && beside.blue > 100 && beside.red < 100) << beside;

  press({160, 225});
  // Rendered between press and release, because the highlighted label shows only while the touch
  // is held.
  testsupport::Screen held = render();
  EXPECT_GT(held.countPixels(area, blueish), 20);
  EXPECT_EQ(held.countPixels(area, reddish), 0);
  release({160, 225});
}

// A tap reports "tapped" before "up". Leaving the button reports "up" at once, and coming back
// inside gives no second "down", so that touch ends at rest and without a tap.
TEST_F(QuizOverlayLabelsTest, TouchSequences) {
  struct Case {
    std::string name;
    std::vector<std::pair<char, base::Point>> steps;  // p press, m move, r release, c cancel
    std::vector<std::string> events;
    bool touchedAtEnd;
  };
  const base::Point inside{160, 225};
  // Below the button, whose bottom edge is at y 250.
  const base::Point outside{160, 400};
  const std::vector<Case> cases = {
      {"tap", {{'p', inside}, {'r', inside}}, {"down", "tapped", "up"}, false},
      {"held", {{'p', inside}}, {"down"}, true},
      {"drag off", {{'p', inside}, {'m', outside}}, {"down", "up"}, false},
      {"off and back", {{'p', inside}, {'m', outside}, {'m', inside}}, {"down", "up"}, false},
      {"released outside", {{'p', inside}, {'m', outside}, {'r', outside}}, {"down", "up"}, false},
      {"cancelled", {{'p', inside}, {'c', inside}}, {"down", "up"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one button and one event list, so what the case before left behind is
    // cleared first.
    events_.clear();
    for (const auto& [kind, point] : c.steps) {
      if (kind == 'p') press(point);
      if (kind == 'm') move(point);
      if (kind == 'r') release(point);
      if (kind == 'c') window().cancelTouch();
    }
    EXPECT_EQ(events_, c.events);
    EXPECT_EQ(touched(), c.touchedAtEnd);
    // Cases such as "held" end with the finger still down. Letting go here means the next case
    // starts with no touch in progress; any event this adds is cleared at the top of the loop.
    if (window().hasActiveTouch()) release(outside);
  }
}

TEST_F(QuizOverlayLabelsTest, HandlersAreDroppedOnceTheirTargetIsGone) {
  // The fixture's reference has to be the last one: if the installed handlers kept the token
  // alive, the tap would still be recorded.
  token_.reset();
  tap({160, 225});
  EXPECT_TRUE(events_.empty());
}

}  // namespace
