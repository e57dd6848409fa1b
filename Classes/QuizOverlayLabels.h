#pragma once

#include <functional>
#include <memory>

namespace ui {
class Button;
class Label;
class View;
}  // namespace ui

// A quiz page draws its buttons' titles itself: two labels lie exactly over each button, the
// normal label shown at rest and the highlighted label while a finger holds the button. They
// copy the button's title styling of their state, and the button's own titles are blanked.
namespace quizpage {

struct OverlayButton {
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::Label> labelNormal;
  std::shared_ptr<ui::Label> labelHighlighted;
};

// The page's handlers for one button; called while the target lives.
struct OverlayActions {
  std::weak_ptr<void> target;
  std::function<void()> tapped;
  std::function<void()> touchUp;
  std::function<void()> touchDown;
};

// Adds the styled, framed button and then its two labels to the container, and connects the
// tap action and the touch handlers: touch up inside runs the tap action and then touch up;
// drag exit and cancel run touch up; touch down runs touch down.
OverlayButton installOverlayLabels(ui::View& container, std::shared_ptr<ui::Button> button,
                                   const OverlayActions& actions);

// Shows the highlighted label (touched) or the normal one (at rest). Null labels are skipped.
void showOverlayLabels(ui::Label* labelNormal, ui::Label* labelHighlighted, bool touched);

}  // namespace quizpage
