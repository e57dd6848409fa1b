#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/color.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/control.h"

namespace ui {

// Numbered as the old platform numbers them.
enum class SegmentedControlStyle { plain = 0, bordered = 1, bar = 2, bezeled = 7 };

// A row of equally wide titled segments of which at most one is selected. A tap on a
// segment selects it and, when the selection changed, sends valueChanged; setting the index
// in code sends nothing. Made from its titles, it sizes itself to fit them at its style's
// height (44 points, 30 for the bar style, 40 bezeled); a new style keeps the width and
// takes that style's height. The bar and bezeled styles paint in the tint colour (a slate
// blue without one), the others white with a blue selected segment.
class SegmentedControl : public Control {
 public:
  static constexpr int kNoSegment = -1;

  explicit SegmentedControl(std::vector<std::string> titles);

  int numberOfSegments() const { return static_cast<int>(titles_.size()); }
  // Empty for a segment it does not have.
  std::string titleForSegment(int segment) const;

  SegmentedControlStyle style() const { return style_; }
  void setStyle(SegmentedControlStyle style);
  std::optional<base::Color> tintColor() const { return tintColor_; }
  void setTintColor(std::optional<base::Color> color);

  // kNoSegment when none is selected; an index out of range selects none.
  int selectedSegmentIndex() const { return selectedSegment_; }
  void setSelectedSegmentIndex(int segment);

  // In the control's bounds; kNoSegment outside every segment.
  int segmentAt(base::Point point) const;
  base::Rect segmentRect(int segment) const;

  // The titles, separated by " | ", for the tree dump.
  std::optional<std::string> shownText() const override;

  void drawContent(graphics::Canvas& canvas) override;

 protected:
  void didEndTracking(const Touch& touch, bool inside) override;

 private:
  bool isTinted() const { return style_ == SegmentedControlStyle::bar || style_ == SegmentedControlStyle::bezeled; }
  void drawTinted(graphics::Canvas& canvas);
  void drawPlain(graphics::Canvas& canvas);
  void drawTitle(graphics::Canvas& canvas, int segment, base::Color color, base::Color shadow, float shadowDy);

  std::vector<std::string> titles_;
  std::vector<graphics::TextLayout> titleLayouts_;
  SegmentedControlStyle style_ = SegmentedControlStyle::plain;
  std::optional<base::Color> tintColor_;
  int selectedSegment_ = kNoSegment;
};

}  // namespace ui
