/*
 * Settles the scale first, then derives the content's whole-pixel size and its position from it.
 */
#include "platform/host/window_placement.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/window.h"

namespace host {

WindowPlacement placeWindow(const PixelRect& usable, const FrameBorders& borders, float scale) {
  // Strict comparisons, so a frame that is kept leaves at least one pixel each way and the scale
  // stays above zero.
  const bool roomy = usable.width > borders.left + borders.right && usable.height > borders.top + borders.bottom;
  const FrameBorders frame = roomy ? borders : FrameBorders{};
  const int frameWidth = frame.left + frame.right;
  const int frameHeight = frame.top + frame.bottom;
  // For 1280 by 720 at the origin and only a 30 pixel top border: min(4, 1.4375), so at scale 2
  // the content becomes 460 by 690 at (410, 30).
  const float fitting = std::min(static_cast<float>(usable.width - frameWidth) / ui::Window::kWidth,
                                 static_cast<float>(usable.height - frameHeight) / ui::Window::kHeight);
  const float fitted = std::min(scale, fitting);
  const int width = static_cast<int>(std::lround(ui::Window::kWidth * fitted));
  const int height = static_cast<int>(std::lround(ui::Window::kHeight * fitted));
  // Half the spare room gives the frame's outer corner; adding its left and top borders gives the
  // content's.
  return {fitted,
          {usable.x + (usable.width - width - frameWidth) / 2 + frame.left,
           usable.y + (usable.height - height - frameHeight) / 2 + frame.top, width, height}};
}

}  // namespace host
