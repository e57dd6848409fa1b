/*
 * Builds the labels, text views and buttons of a quiz page from elements of its settings document.
 * Small readers turn the attributes of one node into a number, rectangle, colour, offset or font,
 * and the three make functions combine them into a styled view. The caller supplies the texts and,
 * for a button, the frame and image keys. The views are returned without being added to a
 * container or given handlers.
 */
#include "Classes/QuizPageElements.h"

#include "Classes/UIImageManager.h"
#include "platform/base/numbers.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"

namespace quizpage {

float readNumber(const xml::XMLNode& node, int position) {
  return base::narrowToFloat(base::readDouble(node.attributeValue(position)));
}

base::Rect readRect(const xml::XMLNode& node) {
  return {readNumber(node, 0), readNumber(node, 1), readNumber(node, 2), readNumber(node, 3)};
}

base::Color readColor(const xml::XMLNode& node) {
  return {readNumber(node, 0), readNumber(node, 1), readNumber(node, 2), readNumber(node, 3)};
}

base::Color readTitleColor(const xml::XMLNode& node) {
  // Positions 1 and 2 are swapped on the way in: attributes 1, 0.2, 0.6, 1 give green 0.6 and blue
  // 0.2.
  return {readNumber(node, 0), readNumber(node, 2), readNumber(node, 1), readNumber(node, 3)};
}

base::Size readOffset(const xml::XMLNode& node) { return {readNumber(node, 0), readNumber(node, 1)}; }

graphics::Font readFont(const xml::XMLNode& node) {
  return graphics::Font::named(node.attributeValue(0), static_cast<float>(base::readInt32(node.attributeValue(1))));
}

std::shared_ptr<ui::Label> makeLabel(const xml::XMLNode& element, std::string text) {
  auto label = std::make_shared<ui::Label>(readRect(element.childNode("coordinates")));
  label->setBackgroundColor(base::Color::clear());
  label->setTextAlignment(graphics::TextAlignment::center);
  label->setText(std::move(text));
  label->setNumberOfLines(base::readTruncated(element.childNode("lines").attributeValue(0)));
  // A missing color element reads as four zeros, alpha included, which makes the text fully
  // transparent.
  label->setTextColor(readColor(element.childNode("color")));
  const xml::XMLNode shadow = element.childNode("shadow");
  label->setShadowColor(readColor(shadow.childNode("color")));
  label->setShadowOffset(readOffset(shadow.childNode("offset")));
  label->setFont(readFont(element.childNode("font")));
  return label;
}

// Takes no lines or shadow from the element, unlike makeLabel; whether the text scrolls is the
// page's choice, not the document's.
std::shared_ptr<ui::TextView> makeTextView(const xml::XMLNode& element, std::string text, Scrolling scrolling) {
  auto textView = std::make_shared<ui::TextView>(readRect(element.childNode("coordinates")));
  textView->setBackgroundColor(base::Color::clear());
  textView->setTextAlignment(graphics::TextAlignment::center);
  textView->setEditable(false);
  textView->setText(std::move(text));
  textView->setTextColor(readColor(element.childNode("color")));
  textView->setFont(readFont(element.childNode("font")));
  textView->setScrollEnabled(scrolling == Scrolling::on);
  return textView;
}

std::shared_ptr<ui::Button> makeButton(const xml::XMLNode& element, const std::string& title, UIImageManager& images,
                                       ButtonImageKeys keys, base::Rect frame) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::roundedRect);
  button->setBackgroundColor(base::Color::clear());
  button->setTitle(title, ui::ControlState::normal);
  // Both states need the title, since installOverlayLabels reads it once for each state.
  button->setTitle(title, ui::ControlState::highlighted);

  const xml::XMLNode normal = element.childNode("normal");
  const xml::XMLNode highlighted = element.childNode("highlighted");
  // The store holds one picture per key, so the two keys should differ: with a shared key and
  // different file names, each load would push out the other picture and every new button would
  // decode both again. A name that leads to no picture gives an empty image, and the button is
  // still built.
  button->setBackgroundImage(images.getImage(normal.childNode("image").attributeValue(0), std::string(keys.normal)),
                             ui::ControlState::normal);
  button->setBackgroundImage(
      images.getImage(highlighted.childNode("image").attributeValue(0), std::string(keys.highlighted)),
      ui::ControlState::highlighted);

  const xml::XMLNode normalTitle = normal.childNode("title");
  const xml::XMLNode highlightedTitle = highlighted.childNode("title");
  // Only the title colours use the swapped order; the shadow colours beside them are read in the
  // usual one.
  button->setTitleColor(readTitleColor(normalTitle.childNode("color")), ui::ControlState::normal);
  button->setTitleShadowColor(readColor(normalTitle.childNode("shadow_color")), ui::ControlState::normal);
  button->setTitleColor(readTitleColor(highlightedTitle.childNode("color")), ui::ControlState::highlighted);
  button->setTitleShadowColor(readColor(highlightedTitle.childNode("shadow_color")), ui::ControlState::highlighted);
  // The shadow offset and the font come from the button element itself, so they are the same in
  // both states, unlike the images and colours.
  button->titleLabel().setShadowOffset(readOffset(element.childNode("shadow_offset")));

  // Has to be set before the button is handed to installOverlayLabels, which places both labels by
  // this frame.
  button->setFrame(frame);
  button->titleLabel().setFont(readFont(element.childNode("font")));
  button->setExclusiveTouch(true);
  return button;
}

}  // namespace quizpage
