/*
 * Stretches one image over the bounds and repaints when it is replaced; setting a new image leaves
 * the frame as it was.
 */
#include "platform/ui/image_view.h"

#include "platform/graphics/canvas.h"

namespace ui {

ImageView::ImageView() : ImageView(base::Rect{}) {}

ImageView::ImageView(base::Rect frame) : View(frame) { setUserInteractionEnabled(false); }

// The size has to be read here, before the body moves the image away.
ImageView::ImageView(graphics::Image image)
    : ImageView(base::Rect{{0, 0}, image.size()}) {
  image_ = std::move(image);
}

void ImageView::setImage(graphics::Image image) {
  image_ = std::move(image);
  setNeedsRender();
}

void ImageView::drawContent(graphics::Canvas& canvas) {
  canvas.drawImage(image_, {{0, 0}, bounds().size});
}

}  // namespace ui
