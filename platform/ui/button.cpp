/*
 * Keeps a look per control state for a tappable title and picks what to show from the control's
 * flags. Title and colour setters store a value in the state's slot and then push the current
 * state's values into the label; a background image only asks for a repaint. Flag changes in
 * Control arrive through stateDidChange and refresh the label the same way. Drawing here covers
 * the background alone, since the label is a subview and paints itself on top.
 */
#include "platform/ui/button.h"

#include "platform/graphics/canvas.h"

namespace ui {
namespace {

constexpr float kTitleFontSize = 15;
constexpr base::Color kRoundedRectTitleColor{0.196f, 0.310f, 0.522f, 1};
constexpr base::Color kRoundedRectFill = base::Color::white();
constexpr base::Color kRoundedRectBorder{0.55f, 0.57f, 0.60f, 1};
constexpr base::Color kHighlightTop{0.02f, 0.55f, 0.96f, 1};
constexpr base::Color kHighlightBottom{0.0f, 0.37f, 0.88f, 1};

}  // namespace

Button::Button(ButtonType type, base::Rect frame) : Control(frame), type_(type) {
  // A label starts opaque white, which would cover the background drawn beneath it.
  titleLabel_->setBackgroundColor(base::Color::clear());
  titleLabel_->setTextAlignment(graphics::TextAlignment::center);
  titleLabel_->setLineBreakMode(graphics::LineBreakMode::middleTruncation);
  titleLabel_->setFont(graphics::Font::boldSystem(kTitleFontSize));
  titleLabel_->setShadowOffset({0, 0});
  addSubview(titleLabel_);
  updateTitleLabel();
}

// The enumerators are not consecutive (selected is 4), so they cannot index the four-entry array
// directly.
std::size_t Button::slot(ControlState state) {
  switch (state) {
    case ControlState::normal:
      return 0;
    case ControlState::highlighted:
      return 1;
    case ControlState::disabled:
      return 2;
    case ControlState::selected:
      return 3;
  }
  return 0;
}

// A value that was set wins even when it is clear or empty: a clear shadow colour set for
// highlighted hides the shadow there although normal has one.
template <typename T>
std::optional<T> Button::lookUp(ControlState state, std::optional<T> StateValues::*field) const {
  const std::optional<T>& own = states_[slot(state)].*field;
  return own ? own : states_[slot(ControlState::normal)].*field;
}

std::string Button::title(ControlState state) const {
  return lookUp(state, &StateValues::title).value_or(std::string());
}

void Button::setTitle(std::string title, ControlState state) {
  values(state).title = std::move(title);
  updateTitleLabel();
}

// Reached only when neither the state nor normal has a colour. Once a normal colour is set, a held
// rounded-rect button keeps that colour instead of turning white.
base::Color Button::defaultTitleColor(ControlState state) const {
  if (type_ == ButtonType::custom) {
    return base::Color::white();
  }
  return state == ControlState::highlighted ? base::Color::white() : kRoundedRectTitleColor;
}

base::Color Button::titleColor(ControlState state) const {
  return lookUp(state, &StateValues::titleColor).value_or(defaultTitleColor(state));
}

void Button::setTitleColor(base::Color color, ControlState state) {
  values(state).titleColor = color;
  updateTitleLabel();
}

base::Color Button::titleShadowColor(ControlState state) const {
  return lookUp(state, &StateValues::titleShadowColor).value_or(base::Color::clear());
}

void Button::setTitleShadowColor(base::Color color, ControlState state) {
  values(state).titleShadowColor = color;
  updateTitleLabel();
}

graphics::Image Button::backgroundImage(ControlState state) const {
  return lookUp(state, &StateValues::backgroundImage).value_or(graphics::Image());
}

void Button::setBackgroundImage(graphics::Image image, ControlState state) {
  values(state).backgroundImage = std::move(image);
  setNeedsRender();
}

ControlState Button::state() const {
  if (!isEnabled()) {
    return ControlState::disabled;
  }
  if (isHighlighted()) {
    return ControlState::highlighted;
  }
  return isSelected() ? ControlState::selected : ControlState::normal;
}

// Control has already asked for a repaint of the background, so only the label has to be brought
// up to date.
void Button::stateDidChange() { updateTitleLabel(); }

void Button::updateTitleLabel() {
  const ControlState now = state();
  titleLabel_->setText(title(now));
  titleLabel_->setTextColor(titleColor(now));
  titleLabel_->setShadowColor(titleShadowColor(now));
}

void Button::layoutSubviews() { titleLabel_->setFrame({0, 0, bounds().width(), bounds().height()}); }

void Button::drawContent(graphics::Canvas& canvas) {
  const base::Rect area{0, 0, bounds().width(), bounds().height()};
  // Without an image for highlighted, the lookup gives the normal one, so the button's background
  // then looks the same while held.
  const graphics::Image image = backgroundImage(state());
  if (!image.isEmpty()) {
    canvas.drawImage(image, area);
    return;
  }
  if (type_ != ButtonType::roundedRect) {
    return;
  }
  if (isHighlighted()) {
    canvas.fillVerticalGradient(area, kCornerRadius, kHighlightTop, kHighlightBottom);
  } else {
    canvas.fillRoundedRect(area, kCornerRadius, kRoundedRectFill);
  }
  canvas.strokeRoundedRect(area, kCornerRadius, 1, kRoundedRectBorder);
}

}  // namespace ui
