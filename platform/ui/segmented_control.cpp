/*
 * Draws a row of equally wide titled segments, tinted or plain, and turns a touch that ends inside
 * into a selection. The constructor fills titles_ and titleLayouts_ in step, so one segment number
 * serves both. Drawing takes its places from segmentRect and touches go through segmentAt; both
 * divide the current bounds, so they agree after a resize. The selection setter stores either a
 * valid index or kNoSegment, which the drawing relies on.
 */
#include "platform/ui/segmented_control.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/ui/touch.h"
#include "platform/ui/widget_colors.h"

namespace ui {
namespace {

constexpr float kTitleFontSize = 13;
constexpr float kSegmentPadding = 12;
constexpr float kMinimumSegmentWidth = 44;
constexpr float kCornerRadius = 6;

constexpr base::Color kPlainFill = base::Color::white();
constexpr base::Color kPlainBorder{0.55f, 0.57f, 0.60f, 1};
constexpr base::Color kPlainTitle{0.30f, 0.32f, 0.36f, 1};
constexpr base::Color kSelectedTop{0.02f, 0.55f, 0.96f, 1};
constexpr base::Color kSelectedBottom{0.0f, 0.37f, 0.88f, 1};
constexpr base::Color kTitleShadowDark{0, 0, 0, 0.45f};

float heightFor(SegmentedControlStyle style) {
  switch (style) {
    case SegmentedControlStyle::bar:
      return 30;
    case SegmentedControlStyle::bezeled:
      return 40;
    case SegmentedControlStyle::plain:
    case SegmentedControlStyle::bordered:
      return 44;
  }
  // Reached only by a value that is none of the enumerators.
  return 44;
}

}  // namespace

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : titles_(std::move(titles)) {
  float widest = 0;
  for (const std::string& title : titles_) {
    graphics::TextLayout& layout = titleLayouts_.emplace_back();
    layout.setText(title);
    layout.setFont(graphics::Font::boldSystem(kTitleFontSize));
    layout.setMaxLines(1);
    layout.setLineBreakMode(graphics::LineBreakMode::tailTruncation);
    layout.setAlignment(graphics::TextAlignment::center);
    // Measured before any width is set on the layout; drawTitle sets one later.
    widest = std::max(widest, layout.size().width);
  }
  // The widest title decides for all: 61.3 points give 86 with the padding, while 15 points give
  // 39 and are raised to 44. Three segments of 86 make a frame 258 wide.
  const float segmentWidth = std::max(kMinimumSegmentWidth, std::ceil(widest + 2 * kSegmentPadding));
  setFrame({0, 0, segmentWidth * static_cast<float>(titles_.size()), heightFor(style_)});
}

std::string SegmentedControl::titleForSegment(int segment) const {
  return segment >= 0 && segment < numberOfSegments() ? titles_[static_cast<std::size_t>(segment)] : std::string();
}

// Changes only the height; the position and width stay as they were, even if set from outside.
void SegmentedControl::setStyle(SegmentedControlStyle style) {
  style_ = style;
  const base::Rect frame = this->frame();
  setFrame({frame.x(), frame.y(), frame.width(), heightFor(style)});
  setNeedsRender();
}

void SegmentedControl::setTintColor(std::optional<base::Color> color) {
  tintColor_ = color;
  setNeedsRender();
}

// An index out of range clears the selection. No action is sent from here, so a change made in
// code raises no valueChanged.
void SegmentedControl::setSelectedSegmentIndex(int segment) {
  selectedSegment_ = segment >= 0 && segment < numberOfSegments() ? segment : kNoSegment;
  setNeedsRender();
}

base::Rect SegmentedControl::segmentRect(int segment) const {
  // Also keeps a control without titles from dividing by zero below.
  if (segment < 0 || segment >= numberOfSegments()) {
    return {};
  }
  // Segment 2 of three in 300 points starts at 200 and is 100 wide.
  const float width = bounds().width() / static_cast<float>(numberOfSegments());
  return {width * static_cast<float>(segment), 0, width, bounds().height()};
}

int SegmentedControl::segmentAt(base::Point point) const {
  const base::Size size = bounds().size;
  // The right and bottom edges count as outside, and an empty control returns before the division.
  if (titles_.empty() || point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) {
    return kNoSegment;
  }
  const int segment = static_cast<int>(point.x / (size.width / static_cast<float>(numberOfSegments())));
  // Rounding in the division could give the segment count for a point just short of the right
  // edge; this keeps it on the last segment.
  return std::min(segment, numberOfSegments() - 1);
}

// Titles "Day" and "Week" give "Day | Week"; without titles the result is an empty string, not
// nullopt.
std::optional<std::string> SegmentedControl::shownText() const {
  std::string text;
  for (const std::string& title : titles_) {
    text += text.empty() ? title : " | " + title;
  }
  return text;
}

void SegmentedControl::didEndTracking(const Touch& touch, bool inside) {
  if (!inside) {
    return;
  }
  const int segment = segmentAt(touch.locationIn(*this));
  // Touching the selected segment again changes nothing and sends nothing.
  if (segment == kNoSegment || segment == selectedSegment_) {
    return;
  }
  // Set before the actions go out, so that a listener asking for the selection gets the new one.
  setSelectedSegmentIndex(segment);
  sendActions(ControlEvent::valueChanged);
}

void SegmentedControl::drawContent(graphics::Canvas& canvas) {
  if (isTinted()) {
    drawTinted(canvas);
  } else {
    drawPlain(canvas);
  }
}

// The order is the layering: the selected fill covers the base, the lines cover the edges of both,
// and the titles come last.
void SegmentedControl::drawTinted(graphics::Canvas& canvas) {
  const base::Rect area{0, 0, bounds().width(), bounds().height()};
  const base::Color tint = tintColor_.value_or(kDefaultBarColor);
  canvas.fillVerticalGradient(area, kCornerRadius, mix(tint, base::Color::white(), 0.35f), tint);
  if (selectedSegment_ != kNoSegment) {
    canvas.save();
    canvas.clipToRect(segmentRect(selectedSegment_));
    // Fills the whole area but shows only inside the clip, so an end segment keeps the control's
    // rounded corners and a middle one has straight sides.
    canvas.fillVerticalGradient(area, kCornerRadius, darken(tint, 0.55f), darken(tint, 0.75f));
    canvas.restore();
  }
  const base::Color edge = darken(tint, 0.5f);
  // Starts at 1 because a divider stands at the left edge of each segment but the first.
  for (int segment = 1; segment < numberOfSegments(); ++segment) {
    const float x = segmentRect(segment).x();
    canvas.strokeLine({x, 0}, {x, area.height()}, 1, edge);
  }
  canvas.strokeRoundedRect(area, kCornerRadius, 1, edge);
  for (int segment = 0; segment < numberOfSegments(); ++segment) {
    drawTitle(canvas, segment, base::Color::white(), kTitleShadowDark, -1);
  }
}

void SegmentedControl::drawPlain(graphics::Canvas& canvas) {
  const base::Rect area{0, 0, bounds().width(), bounds().height()};
  canvas.fillRoundedRect(area, kCornerRadius, kPlainFill);
  if (selectedSegment_ != kNoSegment) {
    // The clip is undone by restore before the lines are drawn, or they would show only within the
    // selected segment.
    canvas.save();
    canvas.clipToRect(segmentRect(selectedSegment_));
    canvas.fillVerticalGradient(area, kCornerRadius, kSelectedTop, kSelectedBottom);
    canvas.restore();
  }
  for (int segment = 1; segment < numberOfSegments(); ++segment) {
    const float x = segmentRect(segment).x();
    canvas.strokeLine({x, 0}, {x, area.height()}, 1, kPlainBorder);
  }
  canvas.strokeRoundedRect(area, kCornerRadius, 1, kPlainBorder);
  for (int segment = 0; segment < numberOfSegments(); ++segment) {
    const bool selected = segment == selectedSegment_;
    // The selected title is white with a dark shadow offset by -1; the others are dark with a
    // white shadow offset by 1.
    drawTitle(canvas, segment, selected ? base::Color::white() : kPlainTitle,
              selected ? kTitleShadowDark : base::Color::white(), selected ? -1.0f : 1.0f);
  }
}

void SegmentedControl::drawTitle(graphics::Canvas& canvas, int segment, base::Color color, base::Color shadow,
                                 float shadowDy) {
  const base::Rect rect = segmentRect(segment);
  graphics::TextLayout& layout = titleLayouts_[static_cast<std::size_t>(segment)];
  // Leaves 4 points on each side, matching the x offset below, and never goes negative in a very
  // narrow segment.
  layout.setWidth(std::max(0.0f, rect.width() - 2 * 4));
  // Read after the width is set, since the width can affect the measured size.
  const base::Size size = layout.size();
  // Centred vertically on a whole point: a title 17 high in a segment 44 high would start at 13.5
  // and is drawn at 14.
  canvas.drawText(layout, {rect.x() + 4, std::round((rect.height() - size.height) / 2)}, color,
                  graphics::TextShadow{shadow, {0, shadowDy}});
}

}  // namespace ui
