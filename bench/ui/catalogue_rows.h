/*
 * Builds the pieces of a catalogue screen from plain views, with no table or cells behind them.
 * The images are loaded once into a struct that every row then borrows. A row comes back without a
 * parent: the caller sets its place through y and adds it to a view of its own.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace bench {

// The catalogue screen's content as plain views, styled as the first-run catalogue styles
// it: a background, and rows of a background image, an icon, three shadowed labels and an
// arrow.
struct CatalogueImages {
  // The files are read when the struct is constructed, so make it before any timed loop.
  graphics::Image background = load("Background.png");
  graphics::Image rowBackground = load("Cell_Background.png");
  graphics::Image icon = load("Dummy_Icon.png");
  graphics::Image arrow = load("Cell_Arrow.png");

  static graphics::Image load(const std::string& name) {
    return graphics::Image::fromFile(std::string(MINDLARK_SOURCE_DIR) + "/resources/" + name);
  }
};

// Adds the label to the row itself; the returned pointer is for further styling, as the
// description's line break mode needs.
inline std::shared_ptr<ui::Label> shadowedLabel(ui::View& row, base::Rect frame, const std::string& text,
                                                const graphics::Font& font, base::Color color, int lines) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setBackgroundColor(base::Color::clear());
  label->setText(text);
  label->setFont(font);
  label->setTextColor(color);
  label->setShadowColor({1, 1, 1, 0.8f});
  label->setShadowOffset({0, 1});
  label->setNumberOfLines(lines);
  row.addSubview(label);
  return label;
}

inline std::shared_ptr<ui::View> catalogueRow(const CatalogueImages& images, float y, int index) {
  auto row = std::make_shared<ui::View>(base::Rect{0, y, 320, 80});
  // Added first, so that the icon, labels and arrow lie over it.
  auto background = std::make_shared<ui::ImageView>(images.rowBackground);
  row->addSubview(background);
  auto icon = std::make_shared<ui::ImageView>(images.icon);
  icon->setFrame({11, 11, 57, 57});
  row->addSubview(icon);
  // The name's frame ends at 6 + 35 = 41, where the description's begins. The description's ends
  // at 67 and the status starts at 64, so those two overlap by three points.
  shadowedLabel(*row, {78, 6, 204, 35}, "Quiz number " + std::to_string(index) + ": how well do you know the sea?",
                graphics::Font::named("Helvetica-Bold", 15), {0.12f, 0.14f, 0.30f, 1}, 2);
  auto description = shadowedLabel(*row, {78, 41, 204, 26},
                                   "Twenty questions on ships, pirates, storms and the creatures of the deep",
                                   graphics::Font::named("Helvetica", 11), {0.36f, 0.38f, 0.47f, 1}, 2);
  description->setLineBreakMode(graphics::LineBreakMode::tailTruncation);
  shadowedLabel(*row, {78, 64, 204, 12}, "Downloading...", graphics::Font::named("Helvetica-Oblique", 10),
                {0.18f, 0.34f, 0.78f, 1}, 1);
  auto arrow = std::make_shared<ui::ImageView>(images.arrow);
  // Centred in the row's height: 28 + 24 / 2 = 40, half of 80.
  arrow->setFrame({286, 28, 24, 24});
  row->addSubview(arrow);
  return row;
}

}  // namespace bench
