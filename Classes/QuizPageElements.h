#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/graphics/font.h"
#include "platform/xml/XMLNode.h"

class UIImageManager;
namespace ui {
class Button;
class Label;
class TextView;
}  // namespace ui

// The element groups of a quiz's settings document that style every view of its pages: a
// label element becomes a label, a text element a text view, a button element a button.
// Attributes are read by position; a missing element or attribute reads as 0 or "".
namespace quizpage {

// Attributes 0 to 3: x, y, width, height.
base::Rect readRect(const xml::XMLNode& node);
// Attributes 0 to 3: red, green, blue, alpha.
base::Color readColor(const xml::XMLNode& node);
// A button element's title colour, the one colour written red, blue, green, alpha.
base::Color readTitleColor(const xml::XMLNode& node);
// Attributes 0 and 1: width, height.
base::Size readOffset(const xml::XMLNode& node);
// Attribute 0 the name, attribute 1 the size in whole points.
graphics::Font readFont(const xml::XMLNode& node);
// The attribute at the position as a real number, narrowed to a view's precision.
float readNumber(const xml::XMLNode& node, int position);

// A label element: coordinates, lines, color, shadow/color, shadow/offset, font.
std::shared_ptr<ui::Label> makeLabel(const xml::XMLNode& element, std::string text);

enum class Scrolling { off, on };

// A text element: coordinates, color, font.
std::shared_ptr<ui::TextView> makeTextView(const xml::XMLNode& element, std::string text, Scrolling scrolling);

// The image-store keys a page's buttons keep their two background images under.
struct ButtonImageKeys {
  std::string_view normal;
  std::string_view highlighted;
};

// A button element: normal and highlighted image and title colours, shadow_offset, font; the
// frame is the page's own rule. The same title for both states, ready for its page to lay
// the overlay labels over it.
std::shared_ptr<ui::Button> makeButton(const xml::XMLNode& element, const std::string& title, UIImageManager& images,
                                       ButtonImageKeys keys, base::Rect frame);

}  // namespace quizpage
