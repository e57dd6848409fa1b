/*
 * Turns bar button items into a row of views and paints the bar behind them. setItems builds
 * itemViews_ in step with items_, leaving a null where an item has no view; layoutSubviews reads
 * each null as flexible space and shares the spare width among them. The bar's colour is worked
 * out from style and tint on demand in barColor(), which both painting and layout use, and layout
 * passes it on to the buttons.
 */
#include "platform/ui/toolbar.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/control.h"
#include "platform/ui/widget_colors.h"

namespace ui {
namespace {

constexpr base::Color kBlackBarColor{0.09f, 0.09f, 0.09f, 1};
constexpr float kTranslucentAlpha = 0.6f;
constexpr float kButtonHeight = 30;
constexpr float kButtonPadding = 10;
constexpr float kButtonCornerRadius = 5;
constexpr float kButtonFontSize = 12;
constexpr base::Color kDoneColor{0.16f, 0.36f, 0.86f, 1};
constexpr base::Color kTitleShadow{0, 0, 0, 0.45f};

// The button a toolbar makes for a titled item: its title in white over a bezel of the
// bar's colour (none for the plain style), darker while a finger holds it.
class BarButton final : public Control {
 public:
  // The title, style, target and action are read from the item once, here. The width is the
  // title's, rounded up, plus padding: 41.3 gives 42 + 20 = 62. A title 6 wide would give 26 and
  // is raised to 30, so a button is never narrower than it is high.
  explicit BarButton(const BarButtonItem& item) : style_(item.style()) {
    title_.setText(item.title());
    title_.setFont(graphics::Font::boldSystem(kButtonFontSize));
    title_.setMaxLines(1);
    const float width = std::ceil(title_.size().width) + 2 * kButtonPadding;
    setFrame({0, 0, std::max(width, kButtonHeight), kButtonHeight});
    addTarget(item.target(), item.action(), ControlEvent::touchUpInside);
  }

  std::optional<std::string> shownText() const override { return title_.text(); }

  void setBarColor(base::Color color) {
    barColor_ = color;
    setNeedsRender();
  }

  void drawContent(graphics::Canvas& canvas) override {
    const base::Rect area{0, 0, bounds().width(), bounds().height()};
    if (style_ != BarButtonItemStyle::plain) {
      // A done button keeps its own blue whatever colour the bar has.
      const base::Color base = style_ == BarButtonItemStyle::done ? kDoneColor : barColor_;
      // Holding the button scales both ends of the gradient, from 0.95 and 0.7 to 0.57 and 0.42;
      // the outline stays the same. The plain style has no bezel to darken, so its title turns
      // grey instead.
      const float shade = isHighlighted() ? 0.6f : 1.0f;
      canvas.fillVerticalGradient(area, kButtonCornerRadius, darken(base, 0.95f * shade), darken(base, 0.7f * shade));
      canvas.strokeRoundedRect(area, kButtonCornerRadius, 1, darken(base, 0.45f));
    }
    const base::Size size = title_.size();
    canvas.drawText(title_, {std::round((area.width() - size.width) / 2), std::round((area.height() - size.height) / 2)},
                    isHighlighted() && style_ == BarButtonItemStyle::plain ? base::Color::gray(0.8f) : base::Color::white(),
                    graphics::TextShadow{kTitleShadow, {0, -1}});
  }

 private:
  BarButtonItemStyle style_;
  base::Color barColor_ = kDefaultBarColor;
  graphics::TextLayout title_;
};

}  // namespace

Toolbar::Toolbar() : Toolbar(base::Rect{0, 0, 320, kDefaultHeight}) {}

Toolbar::Toolbar(base::Rect frame) : View(frame) {}

void Toolbar::setBarStyle(BarStyle style) {
  barStyle_ = style;
  // A layout is needed, not just a render, because layoutSubviews is what hands the new colour to
  // the buttons.
  setNeedsLayout();
}

void Toolbar::setTintColor(std::optional<base::Color> color) {
  tintColor_ = color;
  setNeedsLayout();
}

base::Color Toolbar::barColor() const {
  // A tint replaces the colour of any style, but the translucent style still thins it: a tint with
  // alpha 0.5 ends up at 0.3.
  base::Color color = tintColor_.value_or(barStyle_ == BarStyle::standard ? kDefaultBarColor : kBlackBarColor);
  if (barStyle_ == BarStyle::blackTranslucent) {
    color.alpha *= kTranslucentAlpha;
  }
  return color;
}

void Toolbar::setItems(std::vector<BarButtonItem> items) {
  // The old views go before the new ones are added, so a custom view found in both lists is taken
  // out and added again. One that has since moved to another parent is left there.
  for (const std::shared_ptr<View>& view : itemViews_) {
    if (view && view->superview() == this) {
      view->removeFromSuperview();
    }
  }
  items_ = std::move(items);
  itemViews_.clear();
  for (const BarButtonItem& item : items_) {
    // Stays null for the remaining kinds, and for a custom item whose view is null; layout treats
    // both as flexible space.
    std::shared_ptr<View> view;
    if (item.kind() == BarButtonItem::Kind::customView) {
      view = item.view();
    } else if (item.kind() == BarButtonItem::Kind::titled) {
      view = std::make_shared<BarButton>(item);
    }
    if (view) {
      addSubview(view);
    }
    // Nulls are stored too, so that an index into itemViews_ is also the item's index, which
    // viewForItem relies on.
    itemViews_.push_back(std::move(view));
  }
  setNeedsLayout();
}

View* Toolbar::viewForItem(std::size_t index) const { return index < itemViews_.size() ? itemViews_[index].get() : nullptr; }

void Toolbar::layoutSubviews() {
  const base::Size size = bounds().size;
  float fixedWidth = 0;
  int flexibleCount = 0;
  int fixedCount = 0;
  for (const std::shared_ptr<View>& view : itemViews_) {
    if (view) {
      fixedWidth += view->frame().width();
      ++fixedCount;
    } else {
      ++flexibleCount;
    }
  }
  // There is a gap between neighbouring views only, so three views make two gaps, even with
  // flexible space between them.
  const float spacing = kItemSpacing * static_cast<float>(std::max(0, fixedCount - 1));
  // When the views need more than the bar's width this is 0, and they run on past the right edge.
  // Otherwise a spare 200 points with two flexible spaces gives 100 each.
  const float freeWidth = std::max(0.0f, size.width - 2 * kEdgeMargin - fixedWidth - spacing);
  const float flexibleWidth = flexibleCount > 0 ? freeWidth / static_cast<float>(flexibleCount) : 0;

  const base::Color color = barColor();
  float x = kEdgeMargin;
  bool afterFixed = false;
  for (const std::shared_ptr<View>& view : itemViews_) {
    if (!view) {
      x += flexibleWidth;
      continue;
    }
    // A gap goes before every view but the first, which matches the count used for spacing above.
    if (afterFixed) {
      x += kItemSpacing;
    }
    const base::Size itemSize = view->frame().size;
    // Only the frame is rounded; x keeps its fraction, so rounding errors do not add up along the
    // row.
    view->setFrame({std::round(x), std::round((size.height - itemSize.height) / 2), itemSize.width, itemSize.height});
    // Custom views are positioned but keep their own colours.
    if (auto* button = dynamic_cast<BarButton*>(view.get())) {
      button->setBarColor(color);
    }
    x += itemSize.width;
    afterFixed = true;
  }
}

void Toolbar::drawContent(graphics::Canvas& canvas) {
  const base::Rect area{0, 0, bounds().width(), bounds().height()};
  const base::Color color = barColor();
  canvas.fillVerticalGradient(area, 0, mix(color, base::Color::white(), 0.3f), color);
  base::Color line = darken(color, 0.5f);
  // The edge line keeps an alpha of at least 0.8, so it stays distinct on a translucent bar. At y
  // = 0.5 its 1 point of thickness lies just inside the top.
  line.alpha = std::max(line.alpha, 0.8f);
  canvas.strokeLine({0, 0.5f}, {area.width(), 0.5f}, 1, line);
}

}  // namespace ui
