#pragma once

#include <ostream>

namespace host {

// A rect of the display, in pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
  friend std::ostream& operator<<(std::ostream& out, const PixelRect& rect) {
    return out << "(" << rect.x << ", " << rect.y << ") " << rect.width << " by " << rect.height;
  }
};

// The window manager's frame around a window's content (title bar, edges), in pixels; none
// without a window manager.
struct FrameBorders {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  friend bool operator==(const FrameBorders&, const FrameBorders&) = default;
};

struct WindowPlacement {
  // Pixels per point.
  float scale = 1;
  // The content, without the frame.
  PixelRect content;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The content of 320 by 480 points at the asked scale, or at the largest at which it fits the
// usable area (not empty) together with its frame, centred there with the frame. A frame
// that leaves the content no room is left out of the reckoning.
WindowPlacement placeWindow(const PixelRect& usable, const FrameBorders& borders, float scale);

}  // namespace host
