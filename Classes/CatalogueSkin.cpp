/*
 * Reads the look of the catalogue from the document's ui subtree and packs it into plain structs
 * that the rows can share. Every read goes through element(), which walks from the root down the
 * scope and then the path; text() takes one attribute there, and the number, colour, frame and
 * font readers build on it. The look builders at the end only combine these readers.
 */
#include "Classes/CatalogueSkin.h"

#include "platform/base/numbers.h"
#include "platform/ui/label.h"

void CatalogueLabelStyle::applyTo(ui::Label& label) const {
  label.setNumberOfLines(lines);
  label.setFont(font);
  label.setTextColor(color);
  label.setShadowColor(shadowColor);
  label.setShadowOffset(shadowOffset);
}

// The flag comes from the full count, before the extra names are dropped. Six names store five and
// set tooDeep_, so element() refuses the path instead of reading the shallower element that the
// first five would name. Names are kept as views, so their text must outlive the path.
CatalogueSkin::Path::Path(std::initializer_list<std::string_view> names) : tooDeep_(names.size() > kMaxDepth) {
  for (const std::string_view name : names) {
    if (depth_ == kMaxDepth) break;
    names_[depth_++] = name;
  }
}

xml::XMLNode CatalogueSkin::element(const Path& path) const {
  // A row skin's scope takes two levels, so {"description", "shadow", "color"} makes exactly five
  // and passes, while a path of four names makes six and gets the empty node.
  if (path.isTooDeep() || scope_.depth() + path.depth() > Path::kMaxDepth) return {};
  xml::XMLNode node = root_.childNode("ui");
  for (const std::string_view name : scope_) node = node.childNode(name);
  for (const std::string_view name : path) node = node.childNode(name);
  return node;
}

std::string CatalogueSkin::text(const Path& path, int position) const {
  return element(path).attributeValue(position);
}

double CatalogueSkin::number(const Path& path, int position) const { return base::readDouble(text(path, position)); }

std::int32_t CatalogueSkin::wholeNumber(const Path& path, int position) const {
  return base::readInt32(text(path, position));
}

base::Rect CatalogueSkin::coordinates(const Path& path) const {
  const double x = number(path, 0);
  const double y = number(path, 1);
  const double width = number(path, 2);
  const double height = number(path, 3);
  return {base::narrowToFloat(x), base::narrowToFloat(y), base::narrowToFloat(width), base::narrowToFloat(height)};
}

base::Color CatalogueSkin::color(const Path& path) const {
  const double red = number(path, 0);
  const double green = number(path, 1);
  const double blue = number(path, 2);
  const double alpha = number(path, 3);
  return {base::narrowToFloat(red), base::narrowToFloat(green), base::narrowToFloat(blue), base::narrowToFloat(alpha)};
}

base::Size CatalogueSkin::offset(const Path& path) const {
  const double width = number(path, 0);
  const double height = number(path, 1);
  return {base::narrowToFloat(width), base::narrowToFloat(height)};
}

// A text of "2.9" gives 2 and "-1.5" gives -1.
int CatalogueSkin::lines(const Path& path) const { return base::truncateToInt32(number(path, 0)); }

graphics::Font CatalogueSkin::font(const Path& path) const {
  const std::string name = text(path, 0);
  const std::int32_t size = wholeNumber(path, 1);
  return graphics::Font::named(name, static_cast<float>(size));
}

// The part name is only the first step below the scope: "name" on a row skin reads
// ui/table/cell/name, but ui/name on a skin from belowUi().
CatalogueLabelLook CatalogueSkin::labelLook(std::string_view part) const {
  CatalogueLabelLook look;
  look.frame = coordinates({part, "coordinates"});
  look.style.lines = lines({part, "lines"});
  look.style.font = font({part, "font"});
  look.style.color = color({part, "color"});
  look.style.shadowColor = color({part, "shadow", "color"});
  look.style.shadowOffset = offset({part, "shadow", "offset"});
  return look;
}

CatalogueImageLook CatalogueSkin::imageLook(std::string_view part) const {
  CatalogueImageLook look;
  look.file = text({part, "image"}, 0);
  look.frame = coordinates({part, "coordinates"});
  return look;
}

// Paths without a part name, such as {"color"}, read the scope's own element, so this needs a row
// skin to describe a cell.
CatalogueEntryLook CatalogueSkin::entryLook() const {
  CatalogueEntryLook look;
  look.frame = coordinates({"coordinates"});
  look.background = imageLook("background");
  look.name = labelLook("name");
  look.color = color({"color"});
  look.description = labelLook("description");
  look.arrow = imageLook("arrow");
  look.status = labelLook("status");
  look.iconFrame = coordinates({"icon", "coordinates"});
  return look;
}
