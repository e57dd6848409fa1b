#pragma once

#include <nlohmann/json.hpp>

#include "platform/ui/window.h"

namespace host {

// The window's view tree as the script's tree command writes it, one object per view:
// {"kind": "Label", "frame": [x, y, w, h], "alpha": 1.0, "hidden": false, "touches": true,
//  "text": "...", "children": [...]}. Frames are in window points, model values (where an
// animation ends); "text" appears only for views that show a text or title; children run
// back to front, and the window's modal views (alerts) follow its root views.
nlohmann::json viewTree(const ui::Window& window);

}  // namespace host
