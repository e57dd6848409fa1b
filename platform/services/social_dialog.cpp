/*
 * Lays out and draws a fixed-size modal panel and routes the taps on its two buttons. The
 * constructor builds the label and buttons, and show() connects the buttons before handing the
 * view to the window. A tap then lands in cancelTapped() or in the subclass's actionTapped(),
 * which can end the dialog through succeed(). Both endings close the dialog first and tell the
 * delegate second.
 */
#include "platform/services/social_dialog.h"

#include "platform/graphics/canvas.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

namespace services {

namespace {

const base::Rect kPanel{10, 70, 300, 320};
constexpr float kTitleBarHeight = 36;
constexpr float kPadding = 10;
constexpr float kButtonHeight = 40;
constexpr float kCornerRadius = 6;
constexpr base::Color kDimColor{0, 0, 0, 0.45f};
constexpr base::Color kPanelColor{1, 1, 1, 1};
constexpr base::Color kTitleBarColor{0.23f, 0.35f, 0.60f, 1};
constexpr base::Color kBorderColor{0.33f, 0.33f, 0.33f, 1};

// Two equal buttons share the panel's width with three paddings: (300 - 30) / 2 = 135 each. Index
// 0 starts at x = 20 and index 1 at 165, ending at 300, one padding inside the panel's right edge
// at 310. Both start at y = 390 - 10 - 40 = 340.
base::Rect buttonRect(int index) {
  const float width = (kPanel.width() - 3 * kPadding) / 2;
  const float x = kPanel.x() + kPadding + static_cast<float>(index) * (width + kPadding);
  return {{x, kPanel.maxY() - kPadding - kButtonHeight}, {width, kButtonHeight}};
}

std::shared_ptr<ui::Button> makeButton(const std::string& title, int index) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::roundedRect, buttonRect(index));
  button->setTitle(title, ui::ControlState::normal);
  return button;
}

}  // namespace

SocialDialog::SocialDialog(const std::string& title, const std::string& actionTitle)
    : ui::View(base::Rect{{0, 0}, {ui::Window::kWidth, ui::Window::kHeight}}),
      titleLabel_(std::make_shared<ui::Label>(
          base::Rect{{kPanel.x() + kPadding, kPanel.y()}, {kPanel.width() - 2 * kPadding, kTitleBarHeight}})),
      cancelButton_(makeButton("Cancel", 0)),
      actionButton_(makeButton(actionTitle, 1)) {
  setBackgroundColor(kDimColor);
  titleLabel_->setBackgroundColor(base::Color::clear());
  titleLabel_->setTextColor(base::Color::white());
  titleLabel_->setFont(graphics::Font::boldSystem(16));
  titleLabel_->setText(title);
  addSubview(titleLabel_);
  addSubview(cancelButton_);
  addSubview(actionButton_);
}

void SocialDialog::show(ui::Window& window) {
  const std::shared_ptr<ui::View> self = shared_from_this();
  // Connected here and not in the constructor, because shared_from_this() needs a shared pointer
  // that already owns the dialog. The flag keeps a second show() from adding the handlers again.
  if (!targetsSet_) {
    const std::weak_ptr<ui::View> weakSelf = self;
    cancelButton_->addTarget(weakSelf, [this] { cancelTapped(); }, ui::ControlEvent::touchUpInside);
    actionButton_->addTarget(weakSelf, [this] { actionTapped(); }, ui::ControlEvent::touchUpInside);
    targetsSet_ = true;
  }
  window.showModal(self);
}

void SocialDialog::close() {
  // The window may hold the last reference, so without this one the dialog could be destroyed
  // while it is still being removed.
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  removeFromSuperview();
}

base::Rect SocialDialog::panelRect() { return kPanel; }

// Starts one padding below the title bar, at 70 + 36 + 10 = 116, and ends one padding above the
// buttons, at 390 - 20 - 40 = 330. The content area is therefore 280 wide and 214 high.
base::Rect SocialDialog::contentRect() {
  const float top = kPanel.y() + kTitleBarHeight + kPadding;
  const float bottom = kPanel.maxY() - 2 * kPadding - kButtonHeight;
  return {{kPanel.x() + kPadding, top}, {kPanel.width() - 2 * kPadding, bottom - top}};
}

void SocialDialog::setBusy(bool busy) {
  cancelButton_->setEnabled(!busy);
  actionButton_->setEnabled(!busy);
}

void SocialDialog::succeed() {
  // The reference inside close() is gone once that returns; this one keeps the dialog valid for
  // the delegate, which is handed *this.
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  close();
  if (auto listener = delegate()) listener->dialogDidSucceed(*this);
}

void SocialDialog::cancelTapped() {
  const std::shared_ptr<ui::View> keepAlive = shared_from_this();
  close();
  if (auto listener = delegate()) listener->dialogDidCancel(*this);
}

void SocialDialog::drawContent(graphics::Canvas& canvas) {
  canvas.fillRoundedRect(kPanel, kCornerRadius, kPanelColor);
  canvas.fillRoundedRect({kPanel.origin, {kPanel.width(), kTitleBarHeight}}, kCornerRadius, kTitleBarColor);
  // Square below, where the bar meets the content.
  canvas.fillRect({kPanel.x(), kPanel.y() + kCornerRadius, kPanel.width(), kTitleBarHeight - kCornerRadius},
                  kTitleBarColor);
  // Drawn last, so that neither the panel nor the title bar covers the border.
  canvas.strokeRoundedRect(kPanel, kCornerRadius, 1, kBorderColor);
}

}  // namespace services
