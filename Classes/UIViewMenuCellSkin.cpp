#include "Classes/CatalogueSkin.h"
#include "Classes/UIImageManager.h"
#include "Classes/UIViewMenuCell.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace {

// A row label as every row part starts: framed by the part's coordinates, clear.
std::shared_ptr<ui::Label> makeRowLabel(const CatalogueSkin& skin, std::string_view part) {
  auto label = std::make_shared<ui::Label>(skin.coordinates({part, "coordinates"}));
  label->setBackgroundColor(base::Color::clear());
  return label;
}

std::shared_ptr<ui::ImageView> makeRowImage(const CatalogueSkin& skin, UIImageManager& images, std::string_view part,
                                            std::string_view key) {
  const std::string file = skin.text({part, "image"}, 0);
  const base::Rect frame = skin.coordinates({part, "coordinates"});
  auto view = std::make_shared<ui::ImageView>(images.getImage(file, std::string(key)));
  view->setFrame(frame);
  return view;
}

// The name starts at the top of its frame: the label takes the height its text needs,
// never more than the frame gives.
void fitHeight(ui::Label& label) {
  const base::Rect frame = label.frame();
  const base::Size needed = graphics::measureText(label.text(), label.font(), frame.size, label.lineBreakMode());
  label.setFrame({frame.x(), frame.y(), frame.width(), needed.height});
}

}  // namespace

base::Rect UIViewMenuCell::applySkin(const CatalogueSkin& skin, UIImageManager& images) {
  addSubview(makeRowImage(skin, images, "background", KEY_IMAGE_CELL_BACKGROUND));

  auto nameLabel = makeRowLabel(skin, "name");
  nameLabel->setText(name());
  addSubview(nameLabel);
  skin.styleLabel(*nameLabel, "name");

  setBackgroundColor(skin.color({"color"}));
  fitHeight(*nameLabel);

  auto descriptionLabel = makeRowLabel(skin, "description");
  descriptionLabel->setLineBreakMode(graphics::LineBreakMode::tailTruncation);
  descriptionLabel->setText(description());
  addSubview(descriptionLabel);
  skin.styleLabel(*descriptionLabel, "description");

  auto arrow = makeRowImage(skin, images, "arrow", KEY_IMAGE_CELL_ARROW);
  addSubview(arrow);
  setArrow(arrow.get());

  auto statusLabel = makeRowLabel(skin, "status");
  addSubview(statusLabel);
  setStatus(statusLabel.get());
  const bool ready = isReadyToPlay();
  statusLabel->setText("");
  arrow->setAlpha(ready ? 1 : 0);
  skin.styleLabel(*statusLabel, "status");

  return skin.coordinates({"icon", "coordinates"});
}
