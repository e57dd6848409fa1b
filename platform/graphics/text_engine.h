#pragma once

#include <pango/pangocairo.h>

#include <memory>

namespace graphics {

struct GObjectDeleter {
  void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;

// The Pango context that every font and layout of a thread uses: made once (the first
// reads the app's fonts, font_config.h), at 72 dpi so that one point is one user-space
// unit, with unhinted metrics so that a layout measures the same at every scale and on
// every surface.
PangoContext* textContext();
PangoFontMap* textFontMap();

}  // namespace graphics
