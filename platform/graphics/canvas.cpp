/*
 * Draws shapes, images and text through a borrowed cairo context, multiplying colours and images
 * by the canvas's alpha. Shapes set a source, build a path and then fill or stroke it, while
 * images are clipped, scaled and painted. Text normally takes a detour: it is painted once into a
 * surface kept by its layout, then copied to whole device pixels. Where that surface would not fit
 * the transformation or the size limits, the text is drawn directly. Saves and restores, like
 * alpha groups, must be paired by the caller.
 */
#include "platform/graphics/canvas.h"
#include "platform/graphics/text_painted.h"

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

// The alpha is multiplied in as it comes, so the caller clamps it first.
void addStop(cairo_pattern_t* pattern, double offset, base::Color color, float alpha) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, clamp01(color.red), clamp01(color.green), clamp01(color.blue),
                                    clamp01(color.alpha) * alpha);
}

// Whether the current transformation maps the unit grid onto the device pixel grid with a
// whole scale and no rotation.
bool mapsPixelsToWholePixels(cairo_t* context) {
  cairo_matrix_t matrix;
  cairo_get_matrix(context, &matrix);
  auto whole = [](double value) { return std::fabs(value - std::round(value)) < 1e-3; };
  // Scale 2 with a shift of 10 passes; scale 1.5, scale 0.5 or a shift of 10.5 does not, since
  // pixels would then be blended or dropped.
  return matrix.xy == 0 && matrix.yx == 0 && matrix.xx >= 1 && matrix.yy >= 1 && whole(matrix.xx) &&
         whole(matrix.yy) && whole(matrix.x0) && whole(matrix.y0);
}

}  // namespace

void Canvas::save() { cairo_save(context_); }
void Canvas::restore() { cairo_restore(context_); }
void Canvas::translate(float dx, float dy) { cairo_translate(context_, dx, dy); }

// A clip can only shrink the one in force; restoring an earlier save is what widens it again.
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
  // These are the bounds of the clip in user space, so with a clip that is not a rectangle a
  // hidden rect may still count as visible. A rect that merely touches an edge does not.
  cairo_clip_extents(context_, &left, &top, &right, &bottom);
  return rect.x() < right && rect.maxX() > left && rect.y() < bottom && rect.maxY() > top;
}

void Canvas::pushAlphaGroup() { cairo_push_group(context_); }

// The group comes back as the context's source and is painted with the passed alpha alone; alpha_
// has its effect on what is painted inside the group.
void Canvas::popAlphaGroup(float alpha) {
  cairo_pop_group_to_source(context_);
  cairo_paint_with_alpha(context_, clamp01(alpha));
}

// The three alphas multiply: a colour at 0.5 on a canvas at 0.5 paints at 0.25.
void Canvas::setSource(base::Color color, float alpha) {
  cairo_set_source_rgba(context_, clamp01(color.red), clamp01(color.green), clamp01(color.blue),
                        clamp01(color.alpha) * clamp01(alpha) * clamp01(alpha_));
}

void Canvas::roundedRectPath(base::Rect rect, float radius) {
  // The radius is held to half the shorter side so that arcs cannot overlap: radius 30 in a 100 by
  // 20 rect becomes 10. Zero or less gives a plain rectangle.
  const double r = std::min({static_cast<double>(radius), rect.width() / 2.0, rect.height() / 2.0});
  if (r <= 0) {
    cairo_rectangle(context_, rect.x(), rect.y(), rect.width(), rect.height());
    return;
  }
  const double left = rect.x();
  const double top = rect.y();
  const double right = rect.maxX();
  const double bottom = rect.maxY();
  // Without a new sub-path, cairo would join any current point to the first arc with a line. The
  // arcs run clockwise from the top right, and cairo adds the straight sides between them.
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
  // A gradient bypasses setSource, so the canvas's alpha has to go into the stops.
  const float alpha = std::clamp(alpha_, 0.0f, 1.0f);
  addStop(gradient.get(), 0, top, alpha);
  addStop(gradient.get(), 1, bottom, alpha);
  // The context takes its own reference to the pattern, so gradient may release its one on return.
  cairo_set_source(context_, gradient.get());
  roundedRectPath(rect, radius);
  cairo_fill(context_);
}

void Canvas::strokeRoundedRect(base::Rect rect, float radius, float lineWidth, base::Color color) {
  if (rect.isEmpty() || lineWidth <= 0) {
    return;
  }
  // A stroke is centred on its path. With a width of 2 in a 100 wide rect, the path is 98 wide and
  // starts 1 in, so the line covers exactly the outer 2 on each side. The radius shrinks by the
  // same inset to keep the outer corner at the radius asked for.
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
  // The padded source below has no outer edge, so this clip is what confines the paint to the
  // rect.
  cairo_clip(context_);
  cairo_translate(context_, rect.x(), rect.y());
  cairo_scale(context_, rect.width() / size.width, rect.height() / size.height);
  cairo_set_source_surface(context_, surface, 0, 0);
  cairo_pattern_t* source = cairo_get_source(context_);
  // Stretched edges stay sharp instead of fading into the transparent outside.
  cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
  // Checked after the translation and scale, because the whole mapping from image to device
  // decides whether copying is exact.
  if (mapsPixelsToWholePixels(context_)) {
    // Each image pixel covers whole device pixels (an image at its size on a 1x or 2x
    // screen): copying them is exact and much cheaper than filtering.
    cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
  }
  cairo_paint_with_alpha(context_, clamp01(alpha) * clamp01(alpha_));
  cairo_restore(context_);
}

namespace {

// Beyond this a painted text would cost more memory than drawing it each time.
constexpr long kMaxPaintedPixels = 2048L * 2048L;

struct ContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// Unlike Canvas::setSource, this takes the whole alpha from its caller, so the same drawing code
// serves both the canvas and a kept surface.
void setSourceColor(cairo_t* context, base::Color color, float alpha) {
  cairo_set_source_rgba(context, clamp01(color.red), clamp01(color.green), clamp01(color.blue),
                        clamp01(color.alpha) * clamp01(alpha));
}

// The layout's kept lines at origin, in the context's current source.
void showLayout(cairo_t* context, TextLayout& layout, base::Point origin) {
  PangoLayout* pango = layout.pangoLayout();
  const std::vector<TextLayout::LinePlacement>* cut = layout.cutLines();
  // Pango places a whole layout by its top left corner but a single line by its baseline, hence
  // the different starting points.
  if (cut == nullptr) {
    cairo_move_to(context, origin.x, origin.y);
    pango_cairo_show_layout(context, pango);
    return;
  }
  for (const TextLayout::LinePlacement& line : *cut) {
    cairo_move_to(context, origin.x + line.x, origin.y + line.baseline);
    pango_cairo_show_layout_line(context, pango_layout_get_line_readonly(pango, line.index));
  }
}

void showTextAndShadow(cairo_t* context, TextLayout& layout, base::Point origin, base::Color color,
                       const std::optional<TextShadow>& shadow, float alpha) {
  // The shadow goes first so that the text covers it; either is skipped when its own colour is
  // fully transparent.
  if (shadow && shadow->color.alpha > 0) {
    setSourceColor(context, shadow->color, alpha);
    showLayout(context, layout, {origin.x + shadow->offset.width, origin.y + shadow->offset.height});
  }
  if (color.alpha > 0) {
    setSourceColor(context, color, alpha);
    showLayout(context, layout, origin);
  }
}

}  // namespace

// The result belongs to the layout and lasts until its painting is replaced; null means the caller
// must draw directly. The canvas's alpha is not part of the match, so a fading view reuses one
// surface.
TextLayout::Painted* Canvas::paintedText(TextLayout& layout, base::Color color, const std::optional<TextShadow>& shadow,
                                         double scale, base::Point phase) {
  if (layout.painted_ && layout.painted_->matches(color, shadow, scale, phase)) {
    return layout.painted_.get();
  }
  base::Rect ink = layout.inkRect();
  if (shadow && shadow->color.alpha > 0) {
    const base::Rect moved = ink.offsetBy(shadow->offset.width, shadow->offset.height);
    const float left = std::min(ink.x(), moved.x());
    const float top = std::min(ink.y(), moved.y());
    // The surface must hold both copies: ink from 0 to 50 with a shadow 3 to the right needs 0 to
    // 53.
    ink = {left, top, std::max(ink.maxX(), moved.maxX()) - left, std::max(ink.maxY(), moved.maxY()) - top};
  }
  // A pixel of margin for antialiasing. Worked out in doubles: a shadow offset may be any
  // float, and one far away (or not a number) leaves nothing that fits an int.
  const double leftEdge = std::floor(phase.x + ink.x() * scale) - 1;
  const double topEdge = std::floor(phase.y + ink.y() * scale) - 1;
  // For ink from 0 to 10 at scale 2 and phase 0.25, the left edge is -1 and the right one 22, so
  // the width is 23.
  const double paintedWidth = std::ceil(phase.x + ink.maxX() * scale) + 1 - leftEdge;
  const double paintedHeight = std::ceil(phase.y + ink.maxY() * scale) + 1 - topEdge;
  constexpr double kFarthestEdge = 1 << 30;
  // Stated as what must hold and then negated, because comparisons with NaN are false and so end
  // here too. It has to precede the casts, as converting a double outside int's range is
  // undefined.
  if (!(paintedWidth > 0 && paintedHeight > 0 && paintedWidth * paintedHeight <= kMaxPaintedPixels &&
        std::abs(leftEdge) < kFarthestEdge && std::abs(topEdge) < kFarthestEdge)) {
    return nullptr;
  }
  const int left = static_cast<int>(leftEdge);
  const int top = static_cast<int>(topEdge);
  const int width = static_cast<int>(paintedWidth);
  const int height = static_cast<int>(paintedHeight);
  auto painted = std::make_unique<TextLayout::Painted>();
  painted->color = color;
  painted->shadow = shadow;
  painted->scale = scale;
  painted->phase = phase;
  painted->left = left;
  painted->top = top;
  painted->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  std::unique_ptr<cairo_t, ContextDeleter> context{cairo_create(painted->surface.get())};
  // Moves the painted area's corner to the surface's 0, 0 while keeping the fraction: phase 0.25
  // with left -1 shifts by 1.25.
  cairo_translate(context.get(), phase.x - left, phase.y - top);
  cairo_scale(context.get(), scale, scale);
  // Painted at full alpha, since drawText applies the canvas's alpha when it copies the surface.
  showTextAndShadow(context.get(), layout, {0, 0}, color, shadow, 1);
  context.reset();
  cairo_surface_flush(painted->surface.get());
  layout.painted_ = std::move(painted);
  return layout.painted_.get();
}

void Canvas::drawText(TextLayout& layout, base::Point origin, base::Color color, const std::optional<TextShadow>& shadow) {
  if (layout.text().empty()) {
    return;
  }
  cairo_matrix_t matrix;
  cairo_get_matrix(context_, &matrix);
  double x = origin.x;
  double y = origin.y;
  // Splits the device position into a whole pixel and a fraction: an origin of 10.3 at scale 2
  // lands at 20.6, giving pixel 20 and phase 0.6.
  cairo_user_to_device(context_, &x, &y);
  const double pixelX = std::floor(x);
  const double pixelY = std::floor(y);
  // The text keeps its place within the pixel, so painting it from the surface shows the
  // same pixels as drawing it here would.
  const base::Point phase{static_cast<float>(x - pixelX), static_cast<float>(y - pixelY)};
  // The surface is made for one positive scale, so rotated, skewed, mirrored or unevenly scaled
  // text is drawn directly.
  const bool upright = matrix.xy == 0 && matrix.yx == 0 && matrix.xx == matrix.yy && matrix.xx > 0;
  TextLayout::Painted* painted = upright ? paintedText(layout, color, shadow, matrix.xx, phase) : nullptr;
  if (painted == nullptr) {
    showTextAndShadow(context_, layout, origin, color, shadow, alpha_);
    return;
  }
  cairo_save(context_);
  // The surface already includes the scale, so it is placed without the transformation and at
  // whole offsets, one pixel onto one: pixel 20 with left -1 starts at 19.
  cairo_identity_matrix(context_);
  cairo_set_source_surface(context_, painted->surface.get(), pixelX + painted->left, pixelY + painted->top);
  if (alpha_ >= 1) {
    cairo_paint(context_);
  } else {
    cairo_paint_with_alpha(context_, clamp01(alpha_));
  }
  cairo_restore(context_);
}

}  // namespace graphics
