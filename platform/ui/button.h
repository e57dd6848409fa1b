#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/color.h"
#include "platform/graphics/image.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"

namespace ui {

// Numbered as the old platform numbers them.
enum class ButtonType { custom = 0, roundedRect = 1 };

// The states a button keeps a title, colours and a background image for.
enum class ControlState { normal = 0, highlighted = 1, disabled = 2, selected = 4 };

// A tappable title over a background: per state a title, title colour, title shadow colour
// and background image, where a state without a value of its own shows (and answers with)
// the normal state's; one font and one title shadow offset, set on titleLabel(). A
// rounded-rect button without a background image draws a white rounded rectangle with a
// grey border and a blue title, turning blue with a white title while a finger holds it;
// a background image takes the rectangle's place. A custom button draws only its images
// and title.
class Button : public Control {
 public:
  static constexpr float kCornerRadius = 9;

  explicit Button(ButtonType type = ButtonType::custom, base::Rect frame = {});

  ButtonType buttonType() const { return type_; }

  std::string title(ControlState state) const;
  void setTitle(std::string title, ControlState state);
  base::Color titleColor(ControlState state) const;
  void setTitleColor(base::Color color, ControlState state);
  // Clear for none.
  base::Color titleShadowColor(ControlState state) const;
  void setTitleShadowColor(base::Color color, ControlState state);
  // Empty for none.
  graphics::Image backgroundImage(ControlState state) const;
  void setBackgroundImage(graphics::Image image, ControlState state);

  // The state whose values show now: disabled, else highlighted, else selected, else normal.
  ControlState state() const;

  // The label that draws the title, for its font and shadow offset (and where the title
  // lies); the button sets its text and colours from the state.
  Label& titleLabel() { return *titleLabel_; }
  const Label& titleLabel() const { return *titleLabel_; }

  std::optional<std::string> shownText() const override { return title(state()); }

  void layoutSubviews() override;
  void drawContent(graphics::Canvas& canvas) override;

 protected:
  void stateDidChange() override;

 private:
  struct StateValues {
    std::optional<std::string> title;
    std::optional<base::Color> titleColor;
    std::optional<base::Color> titleShadowColor;
    std::optional<graphics::Image> backgroundImage;
  };
  static constexpr std::size_t kStateCount = 4;

  static std::size_t slot(ControlState state);
  StateValues& values(ControlState state) { return states_[slot(state)]; }
  // The state's own value, else the normal state's.
  template <typename T>
  std::optional<T> lookUp(ControlState state, std::optional<T> StateValues::*field) const;
  base::Color defaultTitleColor(ControlState state) const;
  void updateTitleLabel();

  ButtonType type_;
  std::array<StateValues, kStateCount> states_;
  std::shared_ptr<Label> titleLabel_ = std::make_shared<Label>();
};

}  // namespace ui
