#include "platform/graphics/canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace graphics {
namespace {

double clamp01(float value) { return std::clamp(static_cast<double>(value), 0.0, 1.0); }

struct PatternDeleter {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};

void addStop(cairo_pattern_t* pattern, double offset, base::Color color, float alpha) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, clamp01(color.red), clamp01(color.green), clamp01(color.blue),
                                    clamp01(color.alpha) * alpha);
}

}  // namespace

void Canvas::save() { cairo_save(context_); }
void Canvas::restore() { cairo_restore(context_); }
void Canvas::translate(float dx, float dy) { cairo_translate(context_, dx, dy); }

void Canvas::clipToRect(base::Rect rect) {
  cairo_rectangle(context_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(context_);
}

bool Canvas::isVisible(base::Rect rect) const {
  if (rect.isEmpty()) {
    return false;
  }
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  cairo_clip_extents(context_, &left, &top, &right, &bottom);
  return rect.x() < right && rect.maxX() > left && rect.y() < bottom && rect.maxY() > top;
}

void Canvas::pushAlphaGroup() { cairo_push_group(context_); }

void Canvas::popAlphaGroup(float alpha) {
  cairo_pop_group_to_source(context_);
  cairo_paint_with_alpha(context_, clamp01(alpha));
}

void Canvas::setSource(base::Color color, float alpha) {
  cairo_set_source_rgba(context_, clamp01(color.red), clamp01(color.green), clamp01(color.blue),
                        clamp01(color.alpha) * clamp01(alpha) * clamp01(alpha_));
}

void Canvas::roundedRectPath(base::Rect rect, float radius) {
  const double r = std::min({static_cast<double>(radius), rect.width() / 2.0, rect.height() / 2.0});
  if (r <= 0) {
    cairo_rectangle(context_, rect.x(), rect.y(), rect.width(), rect.height());
    return;
  }
  const double left = rect.x();
  const double top = rect.y();
  const double right = rect.maxX();
  const double bottom = rect.maxY();
  cairo_new_sub_path(context_);
  cairo_arc(context_, right - r, top + r, r, -M_PI / 2, 0);
  cairo_arc(context_, right - r, bottom - r, r, 0, M_PI / 2);
  cairo_arc(context_, left + r, bottom - r, r, M_PI / 2, M_PI);
  cairo_arc(context_, left + r, top + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(context_);
}

void Canvas::fillRect(base::Rect rect, base::Color color) { fillRoundedRect(rect, 0, color); }

void Canvas::fillRoundedRect(base::Rect rect, float radius, base::Color color) {
  if (rect.isEmpty() || color.alpha <= 0) {
    return;
  }
  setSource(color);
  roundedRectPath(rect, radius);
  cairo_fill(context_);
}

void Canvas::fillVerticalGradient(base::Rect rect, float radius, base::Color top, base::Color bottom) {
  if (rect.isEmpty()) {
    return;
  }
  std::unique_ptr<cairo_pattern_t, PatternDeleter> gradient{
      cairo_pattern_create_linear(0, rect.y(), 0, rect.maxY())};
  const float alpha = std::clamp(alpha_, 0.0f, 1.0f);
  addStop(gradient.get(), 0, top, alpha);
  addStop(gradient.get(), 1, bottom, alpha);
  cairo_set_source(context_, gradient.get());
  roundedRectPath(rect, radius);
  cairo_fill(context_);
}

void Canvas::strokeRoundedRect(base::Rect rect, float radius, float lineWidth, base::Color color) {
  if (rect.isEmpty() || lineWidth <= 0) {
    return;
  }
  const float inset = lineWidth / 2;
  setSource(color);
  cairo_set_line_width(context_, lineWidth);
  roundedRectPath({rect.x() + inset, rect.y() + inset, rect.width() - lineWidth, rect.height() - lineWidth},
                  radius - inset);
  cairo_stroke(context_);
}

void Canvas::strokeLine(base::Point from, base::Point to, float lineWidth, base::Color color) {
  setSource(color);
  cairo_set_line_width(context_, lineWidth);
  cairo_move_to(context_, from.x, from.y);
  cairo_line_to(context_, to.x, to.y);
  cairo_stroke(context_);
}

void Canvas::drawImage(const Image& image, base::Rect rect, float alpha) {
  cairo_surface_t* surface = image.surface();
  const base::Size size = image.size();
  if (surface == nullptr || rect.isEmpty() || size.width <= 0 || size.height <= 0) {
    return;
  }
  cairo_save(context_);
  cairo_rectangle(context_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(context_);
  cairo_translate(context_, rect.x(), rect.y());
  cairo_scale(context_, rect.width() / size.width, rect.height() / size.height);
  cairo_set_source_surface(context_, surface, 0, 0);
  // Stretched edges stay sharp instead of fading into the transparent outside.
  cairo_pattern_set_extend(cairo_get_source(context_), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(context_, clamp01(alpha) * clamp01(alpha_));
  cairo_restore(context_);
}

void Canvas::drawText(TextLayout& layout, base::Point origin, base::Color color, const std::optional<TextShadow>& shadow) {
  if (layout.text().empty()) {
    return;
  }
  PangoLayout* pango = layout.pangoLayout();
  const std::vector<TextLayout::LinePlacement>* cut = layout.cutLines();
  auto paint = [&](base::Point at, base::Color paintColor) {
    if (paintColor.alpha <= 0) {
      return;
    }
    setSource(paintColor);
    if (cut == nullptr) {
      cairo_move_to(context_, at.x, at.y);
      pango_cairo_show_layout(context_, pango);
      return;
    }
    for (const TextLayout::LinePlacement& line : *cut) {
      cairo_move_to(context_, at.x + line.x, at.y + line.baseline);
      pango_cairo_show_layout_line(context_, pango_layout_get_line_readonly(pango, line.index));
    }
  };
  if (shadow) {
    paint({origin.x + shadow->offset.width, origin.y + shadow->offset.height}, shadow->color);
  }
  paint(origin, color);
}

}  // namespace graphics
