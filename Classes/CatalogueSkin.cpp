#include "Classes/CatalogueSkin.h"

#include "platform/base/numbers.h"
#include "platform/ui/label.h"

xml::XMLNode CatalogueSkin::element(Path path) const {
  xml::XMLNode node = root_.childNode("ui").childNode("table").childNode("cell");
  for (const std::string_view name : path) node = node.childNode(name);
  return node;
}

std::string CatalogueSkin::text(Path path, int position) const { return element(path).attributeValue(position); }

double CatalogueSkin::number(Path path, int position) const { return base::readDouble(text(path, position)); }

std::int32_t CatalogueSkin::wholeNumber(Path path, int position) const {
  return base::readInt32(text(path, position));
}

base::Rect CatalogueSkin::coordinates(Path path) const {
  const double x = number(path, 0);
  const double y = number(path, 1);
  const double width = number(path, 2);
  const double height = number(path, 3);
  return {base::narrowToFloat(x), base::narrowToFloat(y), base::narrowToFloat(width), base::narrowToFloat(height)};
}

base::Color CatalogueSkin::color(Path path) const {
  const double red = number(path, 0);
  const double green = number(path, 1);
  const double blue = number(path, 2);
  const double alpha = number(path, 3);
  return {base::narrowToFloat(red), base::narrowToFloat(green), base::narrowToFloat(blue), base::narrowToFloat(alpha)};
}

base::Size CatalogueSkin::offset(Path path) const {
  const double width = number(path, 0);
  const double height = number(path, 1);
  return {base::narrowToFloat(width), base::narrowToFloat(height)};
}

int CatalogueSkin::lines(Path path) const { return base::truncateToInt32(number(path, 0)); }

graphics::Font CatalogueSkin::font(Path path) const {
  const std::string name = text(path, 0);
  const std::int32_t size = wholeNumber(path, 1);
  return graphics::Font::named(name, static_cast<float>(size));
}

void CatalogueSkin::styleLabel(ui::Label& label, std::string_view part) const {
  label.setNumberOfLines(lines({part, "lines"}));
  label.setFont(font({part, "font"}));
  label.setTextColor(color({part, "color"}));
  label.setShadowColor(color({part, "shadow", "color"}));
  label.setShadowOffset(offset({part, "shadow", "offset"}));
}
