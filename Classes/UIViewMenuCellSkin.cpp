/*
 * Builds the child views of one catalogue row from the look's frames, styles and images. The order
 * of the addSubview calls is the stacking order, so moving one changes what covers what. The arrow
 * and the status label are also kept in the entry, which changes them later during a download.
 */
#include "Classes/CatalogueSkin.h"
#include "Classes/UIImageManager.h"
#include "Classes/UIViewMenuCell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace {

std::shared_ptr<ui::Label> makeRowLabel(const CatalogueLabelLook& look) {
  auto label = std::make_shared<ui::Label>(look.frame);
  label->setBackgroundColor(base::Color::clear());
  return label;
}

std::shared_ptr<ui::ImageView> makeRowImage(const CatalogueImageLook& look, UIImageManager& images,
                                            std::string_view key) {
  auto view = std::make_shared<ui::ImageView>(images.getImage(look.file, std::string(key)));
  view->setFrame(look.frame);
  return view;
}

// The label keeps its x, y and width and takes the height its text needs within its frame,
// so it never grows.
void fitHeight(ui::Label& label, float textHeight) {
  // A frame of 200 by 40 with a text height of 18 becomes 200 by 18 at the same corner.
  const base::Rect frame = label.frame();
  label.setFrame({frame.x(), frame.y(), frame.width(), textHeight});
}

}  // namespace

ui::ImageView& UIViewMenuCell::applySkin(const CatalogueEntryLook& look, UIImageManager& images, float nameHeight) {
  addSubview(makeRowImage(look.background, images, KEY_IMAGE_CELL_BACKGROUND));

  auto nameLabel = makeRowLabel(look.name);
  nameLabel->setText(name());
  addSubview(nameLabel);
  look.name.style.applyTo(*nameLabel);

  setBackgroundColor(look.color);
  fitHeight(*nameLabel, nameHeight);

  auto descriptionLabel = makeRowLabel(look.description);
  descriptionLabel->setLineBreakMode(graphics::LineBreakMode::tailTruncation);
  descriptionLabel->setText(description());
  addSubview(descriptionLabel);
  look.description.style.applyTo(*descriptionLabel);

  auto arrow = makeRowImage(look.arrow, images, KEY_IMAGE_CELL_ARROW);
  addSubview(arrow);
  // The entry keeps a bare pointer, valid because the arrow was added to the view tree first; the
  // returned reference relies on the same.
  setArrow(arrow.get());

  auto statusLabel = makeRowLabel(look.status);
  addSubview(statusLabel);
  setStatus(statusLabel.get());
  // Readiness is read once here, as it parses both documents. An entry that is not ready starts
  // with its arrow at alpha 0, and finishDownload fades it in.
  const bool ready = isReadyToPlay();
  statusLabel->setText("");
  arrow->setAlpha(ready ? 1 : 0);
  look.status.style.applyTo(*statusLabel);
  return *arrow;
}
