#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/graphics/font.h"
#include "platform/xml/XMLNode.h"

namespace ui {
class Label;
}

constexpr std::string_view KEY_IMAGE_CELL_BACKGROUND = "cell_background";
constexpr std::string_view KEY_IMAGE_CELL_ARROW = "cell_arrow";

// The look of every catalogue row, read from the ui subtree of the catalogue document.
//
// One rule reads every value: from the root, take the first child named "ui", then "table",
// then "cell", then the first child of each name of the path (names compared without regard
// to ASCII case), and take the attribute at a position; attribute names are never looked
// at. Each value walks from the root again, so every row reads what the document holds at
// that moment. Nothing is tested or defaulted: a missing element or attribute reads as the
// empty text, and a text that begins with no number reads as 0, so a damaged skin still
// gives a catalogue, and the next catalogue download can mend it.
//
// A skin refers to the root it was made with, which must outlive it. Main thread only.
class CatalogueSkin {
 public:
  // Element names below ui/table/cell, outermost first.
  using Path = std::initializer_list<std::string_view>;

  explicit CatalogueSkin(const xml::XMLNode& rootNodeMenu) : root_(rootNodeMenu) {}

  std::string text(Path path, int position) const;
  // The leading decimal number, in double precision.
  double number(Path path, int position) const;
  // The leading whole number (a fraction is dropped), 32 bits.
  std::int32_t wholeNumber(Path path, int position) const;

  // The attribute groups, one read per attribute, in position order.
  // x, y, width, height.
  base::Rect coordinates(Path path) const;
  // Red, green, blue, alpha.
  base::Color color(Path path) const;
  // Width, height.
  base::Size offset(Path path) const;
  // The number truncated toward zero.
  int lines(Path path) const;
  // The name as written, at the whole-number size.
  graphics::Font font(Path path) const;

  // The five style values of a row label, from the label element of that name ("name",
  // "description", "status") in this order: lines, font, color, shadow/color, shadow/offset.
  // Nothing else of the label changes.
  void styleLabel(ui::Label& label, std::string_view part) const;

 private:
  xml::XMLNode element(Path path) const;

  const xml::XMLNode& root_;
};
