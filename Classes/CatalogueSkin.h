#pragma once

#include <array>
#include <cstddef>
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

// The five style values of a row label, applied in this order: lines, font, text colour,
// shadow colour, shadow offset. Nothing else of the label changes.
struct CatalogueLabelStyle {
  int lines = 0;
  graphics::Font font;
  base::Color color;
  base::Color shadowColor;
  base::Size shadowOffset;

  void applyTo(ui::Label& label) const;
};

// A row label element: its frame and its style.
struct CatalogueLabelLook {
  base::Rect frame;
  CatalogueLabelStyle style;
};

// A row image element: the resource file name of its picture and its frame.
struct CatalogueImageLook {
  std::string file;
  base::Rect frame;
};

// Everything that dresses a catalogue row. It is the same for every row of a catalogue.
struct CatalogueEntryLook {
  base::Rect frame;
  base::Color color;
  CatalogueImageLook background;
  CatalogueLabelLook name;
  CatalogueLabelLook description;
  CatalogueImageLook arrow;
  CatalogueLabelLook status;
  base::Rect iconFrame;
};

// The catalogue's look, read from the ui subtree of the catalogue document: the rows' values
// below ui/table/cell, the table's and the toolbar's below ui.
//
// One rule reads every value: from the root, take the first child named "ui", then the first
// child of each name of the skin's scope and of the path (names compared without regard to
// ASCII case), and take the attribute at a position; attribute names are never looked at.
// Nothing is tested or defaulted: a missing element or attribute reads as the empty text,
// and a text that begins with no number reads as 0, so a damaged skin still gives a
// catalogue, and the next catalogue download can mend it.
//
// A skin refers to the root it was made with, which must outlive it. Main thread only.
class CatalogueSkin {
 public:
  // Element names, outermost first. No value of a skin lies deeper than kMaxDepth below ui
  // (ui/table/cell/description/shadow/color is the deepest): a path that goes deeper, with
  // the scope's names counted, names no element. A value, so that it can be kept.
  class Path {
   public:
    static constexpr std::size_t kMaxDepth = 5;

    Path(std::initializer_list<std::string_view> names);

    auto begin() const { return names_.begin(); }
    auto end() const { return names_.begin() + static_cast<std::ptrdiff_t>(depth_); }
    std::size_t depth() const { return depth_; }
    bool isTooDeep() const { return tooDeep_; }

   private:
    std::array<std::string_view, kMaxDepth> names_{};
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
  };

  // The rows' values: paths below ui/table/cell, such as {"name", "shadow", "color"}.
  explicit CatalogueSkin(const xml::XMLNode& rootNodeMenu) : CatalogueSkin(rootNodeMenu, {"table", "cell"}) {}
  // Any value of the skin: paths below ui, such as {"table", "coordinates"} or
  // {"toolbar", "tint_color"}.
  static CatalogueSkin belowUi(const xml::XMLNode& rootNodeMenu) { return CatalogueSkin(rootNodeMenu, {}); }

  std::string text(const Path& path, int position) const;
  // The leading decimal number, in double precision.
  double number(const Path& path, int position) const;
  // The leading whole number (a fraction is dropped), 32 bits.
  std::int32_t wholeNumber(const Path& path, int position) const;

  // The attribute groups, one read per attribute, in position order.
  // x, y, width, height.
  base::Rect coordinates(const Path& path) const;
  // Red, green, blue, alpha.
  base::Color color(const Path& path) const;
  // Width, height.
  base::Size offset(const Path& path) const;
  // The number truncated toward zero.
  int lines(const Path& path) const;
  // The name as written, at the whole-number size.
  graphics::Font font(const Path& path) const;

  // The label element of that name ("name", "description", "status"): coordinates, lines,
  // font, color, shadow/color, shadow/offset.
  CatalogueLabelLook labelLook(std::string_view part) const;
  // An image element ("background", "arrow"): image, coordinates.
  CatalogueImageLook imageLook(std::string_view part) const;
  // Every value of a row. The document does not change while the entries are built, so the
  // build reads this once rather than once per row: ten thousand rows cost one reading.
  CatalogueEntryLook entryLook() const;

 private:
  CatalogueSkin(const xml::XMLNode& rootNodeMenu, Path scope) : root_(rootNodeMenu), scope_(scope) {}
  xml::XMLNode element(const Path& path) const;

  const xml::XMLNode& root_;
  // The names between ui and every path.
  Path scope_;
};
