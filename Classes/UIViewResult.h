#pragma once

#include <memory>

#include "Classes/UIViewQuizBase.h"

namespace ui {
class Button;
class Label;
class TextView;
}  // namespace ui

// The last page of a run: the result title and description, "Try Again?" (a new run) and
// "Try Another?" (back to the catalogue). Each setter adds its view on top of the earlier ones.
class UIViewResult : public UIViewQuizBase {
 public:
  using UIViewQuizBase::UIViewQuizBase;
  ~UIViewResult() override;

  void setResult(std::shared_ptr<ui::Label> label);
  void setDescription(std::shared_ptr<ui::TextView> textView);
  void setTryAgain(std::shared_ptr<ui::Button> button);
  void setTryAnother(std::shared_ptr<ui::Button> button);
  void tryAgainTapped();
  void tryAnotherTapped();
  // Swap the overlay labels of the sender, when it is one of the two buttons.
  void touchUp(const ui::Button* sender);
  void touchDown(const ui::Button* sender);

  ui::Label* labelResult() const { return labelResult_; }
  ui::TextView* textViewDescription() const { return textViewDescription_; }
  ui::Button* buttonTryAgain() const { return buttonTryAgain_; }
  ui::Label* labelNormalTryAgain() const { return labelNormalTryAgain_; }
  ui::Label* labelHighlightedTryAgain() const { return labelHighlightedTryAgain_; }
  ui::Button* buttonTryAnother() const { return buttonTryAnother_; }
  ui::Label* labelNormalTryAnother() const { return labelNormalTryAnother_; }
  ui::Label* labelHighlightedTryAnother() const { return labelHighlightedTryAnother_; }

 private:
  void showTouched(const ui::Button* sender, bool touched);

  ui::Label* labelResult_ = nullptr;
  ui::TextView* textViewDescription_ = nullptr;
  ui::Button* buttonTryAgain_ = nullptr;
  ui::Label* labelNormalTryAgain_ = nullptr;
  ui::Label* labelHighlightedTryAgain_ = nullptr;
  ui::Button* buttonTryAnother_ = nullptr;
  ui::Label* labelNormalTryAnother_ = nullptr;
  ui::Label* labelHighlightedTryAnother_ = nullptr;
};
