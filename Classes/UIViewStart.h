#pragma once

#include <memory>

#include "Classes/UIViewQuizBase.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The first page of an opened quiz: its introduction and the "Find Out Now!" button, which
// starts the first run.
class UIViewStart : public UIViewQuizBase {
 public:
  using UIViewQuizBase::UIViewQuizBase;
  ~UIViewStart() override;

  // Installs the styled start button with its overlay labels.
  void setStart(std::shared_ptr<ui::Button> button);
  void startTapped();
  void touchUp();
  void touchDown();

  ui::Button* buttonStart() const { return buttonStart_; }
  ui::Label* labelNormal() const { return labelNormal_; }
  ui::Label* labelHighlighted() const { return labelHighlighted_; }

 private:
  ui::Button* buttonStart_ = nullptr;
  ui::Label* labelNormal_ = nullptr;
  ui::Label* labelHighlighted_ = nullptr;
};
