#pragma once

#include "platform/graphics/image.h"
#include "platform/ui/view.h"

namespace ui {

// Shows an image scaled to fill its bounds; without an image it draws nothing. Made from an
// image it takes the image's size at origin 0,0. Takes no touches by default.
class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(base::Rect frame);
  explicit ImageView(graphics::Image image);

  const graphics::Image& image() const { return image_; }
  void setImage(graphics::Image image);

  void drawContent(graphics::Canvas& canvas) override;

 private:
  graphics::Image image_;
};

}  // namespace ui
