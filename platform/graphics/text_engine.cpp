#include "platform/graphics/text_engine.h"

#include <pango/pangofc-fontmap.h>

#include "platform/graphics/font_config.h"

namespace graphics {
namespace {

struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

// A font map of the app's own fonts: the fontconfig one (asked for by its font type, so that
// PANGOCAIRO_BACKEND cannot choose another), which takes the app's configuration.
PangoFontMap* newFontMap() {
  FcConfig* config = appFontConfig();
  PangoFontMap* fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), config);
  return fontMap;
}

struct TextEngine {
  std::unique_ptr<PangoFontMap, GObjectDeleter> fontMap{newFontMap()};
  std::unique_ptr<PangoContext, GObjectDeleter> context{pango_font_map_create_context(fontMap.get())};

  TextEngine() {
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap.get()), 72);
    pango_cairo_context_set_resolution(context.get(), 72);
    std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options{cairo_font_options_create()};
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context.get(), options.get());
    // Glyphs at their exact positions: rounding them to whole points would space text
    // unevenly on a 2x screen.
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    pango_context_set_language(context.get(), pango_language_from_string("en"));
    pango_context_set_base_dir(context.get(), PANGO_DIRECTION_LTR);
  }
};

TextEngine& engine() {
  thread_local TextEngine instance;
  return instance;
}

}  // namespace

PangoContext* textContext() { return engine().context.get(); }
PangoFontMap* textFontMap() { return engine().fontMap.get(); }

}  // namespace graphics
