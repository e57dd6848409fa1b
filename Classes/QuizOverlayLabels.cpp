/*
 * Replaces a button's own titles with two labels laid over it, one per control state, and switches
 * between them. Installing copies the button's look into the labels, blanks its titles and
 * connects the handlers; showOverlayLabels then swaps the pair by hiding one and showing the
 * other.
 */
#include "Classes/QuizOverlayLabels.h"

#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace quizpage {
namespace {

constexpr int kOverlayLines = 5;

std::shared_ptr<ui::Label> makeOverlayLabel(const ui::Button& button, ui::ControlState state) {
  // The frame is copied once, so the button must have its final frame before installation; moving
  // it later leaves the labels behind.
  auto label = std::make_shared<ui::Label>(button.frame());
  label->setText(button.title(state));
  label->setBackgroundColor(base::Color::clear());
  label->setTextColor(button.titleColor(state));
  label->setShadowColor(button.titleShadowColor(state));
  label->setShadowOffset(button.titleLabel().shadowOffset());
  label->setFont(button.titleLabel().font());
  label->setTextAlignment(graphics::TextAlignment::center);
  label->setNumberOfLines(kOverlayLines);
  label->setHidden(state != ui::ControlState::normal);
  return label;
}

}  // namespace

OverlayButton installOverlayLabels(ui::View& container, std::shared_ptr<ui::Button> button,
                                   const OverlayActions& actions) {
  OverlayButton overlay{std::move(button), nullptr, nullptr};
  ui::Button& installed = *overlay.button;
  installed.addTarget(actions.target, actions.tapped, ui::ControlEvent::touchUpInside);
  // The button goes in before its labels, so that they are drawn on top of it.
  container.addSubview(overlay.button);

  overlay.labelNormal = makeOverlayLabel(installed, ui::ControlState::normal);
  container.addSubview(overlay.labelNormal);
  overlay.labelHighlighted = makeOverlayLabel(installed, ui::ControlState::highlighted);
  container.addSubview(overlay.labelHighlighted);

  // Blanked only after both labels have copied their titles; any earlier, the labels would be
  // empty too.
  installed.setTitle("", ui::ControlState::normal);
  installed.setTitle("", ui::ControlState::highlighted);

  installed.addTarget(
      actions.target, actions.touchUp,
      ui::ControlEvent::touchUpInside | ui::ControlEvent::touchDragExit | ui::ControlEvent::touchCancel);
  installed.addTarget(actions.target, actions.touchDown, ui::ControlEvent::touchDown);
  return overlay;
}

void showOverlayLabels(ui::Label* labelNormal, ui::Label* labelHighlighted, bool touched) {
  // The two conditions are opposites, so with both labels present exactly one is visible.
  if (labelNormal != nullptr) labelNormal->setHidden(touched);
  if (labelHighlighted != nullptr) labelHighlighted->setHidden(!touched);
}

}  // namespace quizpage
