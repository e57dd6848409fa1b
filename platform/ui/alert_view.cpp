/*
 * Runs a modal alert through a one-way life: made, shown, dismissing, dismissed. Showing wires the
 * buttons, hands the alert to the window and fades it in; the first accepted tap moves the phase
 * on, tells the delegate and starts a fade whose did-stop removes the view and reports the end.
 * The phase is what refuses repeated taps and a second showing after dismissal. Layout measures
 * the texts, derives the panel from them and stores it for drawing.
 */
#include "platform/ui/alert_view.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/animation.h"
#include "platform/ui/control.h"
#include "platform/ui/window.h"

namespace ui {
namespace {

constexpr float kPanelPadding = 12;
constexpr float kPanelTop = 18;
constexpr float kPanelBottom = 15;
constexpr float kTextGap = 8;
constexpr float kButtonsGap = 10;
constexpr float kButtonHeight = 43;
constexpr float kButtonSpacing = 8;
constexpr float kPanelCornerRadius = 10;
constexpr float kButtonCornerRadius = 6;
constexpr float kTitleFontSize = 18;
constexpr float kMessageFontSize = 16;

constexpr base::Color kDimColor{0, 0, 0, 0.45f};
constexpr base::Color kPanelColor{0.07f, 0.13f, 0.29f, 0.92f};
constexpr base::Color kPanelBorder{1, 1, 1, 0.85f};
constexpr base::Color kGlossTop{1, 1, 1, 0.25f};
constexpr base::Color kGlossBottom{1, 1, 1, 0.05f};
constexpr base::Color kButtonTop{0.48f, 0.53f, 0.65f, 1};
constexpr base::Color kButtonBottom{0.20f, 0.26f, 0.42f, 1};
constexpr base::Color kPressedTop{0.55f, 0.72f, 0.98f, 1};
constexpr base::Color kPressedBottom{0.18f, 0.40f, 0.86f, 1};
constexpr base::Color kButtonBorder{0.04f, 0.07f, 0.18f, 1};
constexpr base::Color kTextShadow{0, 0, 0, 0.5f};

// Starts at 1, so no alert has serial 0. The counter is not synchronised, so alerts must be made
// on one thread.
std::uint64_t nextSerial = 1;

// A button of the panel: its title in white over a bezel that lights up while held.
class AlertButton final : public Control {
 public:
  explicit AlertButton(const std::string& title) {
    title_.setText(title);
    title_.setFont(graphics::Font::boldSystem(kTitleFontSize));
    title_.setMaxLines(1);
    title_.setLineBreakMode(graphics::LineBreakMode::tailTruncation);
    title_.setAlignment(graphics::TextAlignment::center);
  }

  std::optional<std::string> shownText() const override { return title_.text(); }

  void drawContent(graphics::Canvas& canvas) override {
    const base::Rect area{0, 0, bounds().width(), bounds().height()};
    if (isHighlighted()) {
      canvas.fillVerticalGradient(area, kButtonCornerRadius, kPressedTop, kPressedBottom);
    } else {
      canvas.fillVerticalGradient(area, kButtonCornerRadius, kButtonTop, kButtonBottom);
    }
    canvas.strokeRoundedRect(area, kButtonCornerRadius, 1, kButtonBorder);
    // The width is set at each draw because the layout may have resized the button; the lower
    // bound keeps a very narrow one from asking for a negative width.
    title_.setWidth(std::max(0.0f, area.width() - 2 * kTextGap));
    const float height = title_.size().height;
    canvas.drawText(title_, {kTextGap, std::round((area.height() - height) / 2)}, base::Color::white(),
                    graphics::TextShadow{kTextShadow, {0, -1}});
  }

 private:
  graphics::TextLayout title_;
};

// Line count and wrapping have to agree with textHeight, which measures word-wrapped text of
// unlimited height. If they differed, a label's frame would not fit its text.
void styleText(Label& label, const graphics::Font& font) {
  label.setBackgroundColor(base::Color::clear());
  label.setFont(font);
  label.setTextColor(base::Color::white());
  label.setShadowColor(kTextShadow);
  label.setShadowOffset({0, -1});
  label.setNumberOfLines(0);
  label.setLineBreakMode(graphics::LineBreakMode::wordWrap);
  label.setTextAlignment(graphics::TextAlignment::center);
}

// The height is rounded up so that a fraction does not cut the last line. Empty text gives exactly
// 0, which layoutSubviews takes as the sign to leave out the gap as well.
float textHeight(const std::string& text, const graphics::Font& font, float width) {
  if (text.empty()) {
    return 0;
  }
  return std::ceil(graphics::measureText(text, font, {width, graphics::TextLayout::kUnlimited},
                                         graphics::LineBreakMode::wordWrap)
                       .height);
}

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::string otherButtonTitle)
    : View(base::Rect{0, 0, Window::kWidth, Window::kHeight}),
      serial_(nextSerial++),
      title_(std::move(title)),
      message_(std::move(message)),
      delegate_(std::move(delegate)) {
  setBackgroundColor(kDimColor);
  buttonTitles_.push_back(std::move(cancelButtonTitle));
  if (!otherButtonTitle.empty()) {
    buttonTitles_.push_back(std::move(otherButtonTitle));
  }
  // From here on the members are used, since the parameters have been moved from. The taps are not
  // wired yet: weak_from_this() gives nothing inside a constructor, so the first show() does it.
  styleText(*titleLabel_, graphics::Font::boldSystem(kTitleFontSize));
  titleLabel_->setText(title_);
  styleText(*messageLabel_, graphics::Font::system(kMessageFontSize));
  messageLabel_->setText(message_);
  addSubview(titleLabel_);
  addSubview(messageLabel_);
  // buttons_ mirrors buttonTitles_ in order and length, so one range check against
  // numberOfButtons() serves both.
  for (const std::string& buttonTitle : buttonTitles_) {
    buttons_.push_back(std::make_shared<AlertButton>(buttonTitle));
    addSubview(buttons_.back());
  }
}

std::string AlertView::buttonTitle(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttonTitles_[static_cast<std::size_t>(index)] : std::string();
}

// The pointer is borrowed: the alert keeps owning the button.
Control* AlertView::button(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<std::size_t>(index)].get() : nullptr;
}

void AlertView::show() {
  if (Window* window = Window::current()) {
    show(*window);
  } else {
    base::log("AlertView: no window to show \"" + title_ + "\" on.");
  }
}

void AlertView::show(Window& window) {
  const std::shared_ptr<View> self = weak_from_this().lock();
  // The alert must be owned by a shared_ptr, as the window shares that ownership. An alert whose
  // dismissal has begun cannot be shown again; make a new one.
  if (!self || phase_ == Phase::dismissing || phase_ == Phase::dismissed) {
    base::log("AlertView: \"" + title_ + "\" cannot be shown now.");
    return;
  }
  // Only the first showing adds the targets. Showing an alert that is already up passes the check
  // above, and wiring it again would make one tap call tapButton twice.
  if (phase_ == Phase::made) {
    const std::weak_ptr<View> weakSelf = self;
    for (int index = 0; index < numberOfButtons(); ++index) {
      buttons_[static_cast<std::size_t>(index)]->addTarget(weakSelf, [this, index] { tapButton(index); },
                                                           ControlEvent::touchUpInside);
    }
    phase_ = Phase::shown;
  }
  window.showModal(self);
  // Set before the block opens, so that the block records only the change to 1 and the fade starts
  // from transparent.
  setAlpha(0);
  Animation::begin("alert.show");
  Animation::setDuration(kFadeSeconds);
  setAlpha(1);
  Animation::commit();
}

void AlertView::tapButton(int index) {
  if (index < 0 || index >= numberOfButtons()) {
    base::log("AlertView: \"" + title_ + "\" has no button " + std::to_string(index) + ".");
    return;
  }
  if (phase_ != Phase::shown) {
    return;
  }
  // The phase changes before the delegate is called, so a tap made from inside the callback is
  // refused above instead of starting a second dismissal.
  phase_ = Phase::dismissing;
  // The delegate may let go of the alert during the callback; this keeps the object alive for the
  // fade set up below.
  const std::shared_ptr<View> keepAlive = weak_from_this().lock();
  if (const std::shared_ptr<AlertViewDelegate> delegate = delegate_.lock()) {
    delegate->alertViewClicked(*this, index);
  }
  Animation::begin("alert.dismiss");
  Animation::setDuration(kFadeSeconds);
  // The weak target guards the raw this: the action runs only if the alert can still be locked
  // when the fade ends.
  Animation::setDidStop(weak_from_this(), [this, index](const std::string&, bool) { finishDismissal(index); });
  setAlpha(0);
  Animation::commit();
}

void AlertView::finishDismissal(int index) {
  phase_ = Phase::dismissed;
  // Taken before the removal, which may drop the last other owner while delegate_ and the alert
  // itself are still needed below.
  const std::shared_ptr<View> keepAlive = weak_from_this().lock();
  removeFromSuperview();
  if (const std::shared_ptr<AlertViewDelegate> delegate = delegate_.lock()) {
    delegate->alertViewDidDismiss(*this, index);
  }
}

// Searches from the end of the modal list and passes over other kinds of view and alerts already
// fading out, so the result may lie beneath a closing alert. The pointer is borrowed.
AlertView* AlertView::frontmost(const Window& window) {
  const std::vector<std::shared_ptr<View>>& modals = window.modalViews();
  for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
    auto* alert = dynamic_cast<AlertView*>(it->get());
    if (alert != nullptr && alert->isVisible()) {
      return alert;
    }
  }
  return nullptr;
}

void AlertView::layoutSubviews() {
  const base::Size screen = bounds().size;
  const float textWidth = kPanelWidth - 2 * kPanelPadding;
  const float titleHeight = textHeight(title_, titleLabel_->font(), textWidth);
  const float messageHeight = textHeight(message_, messageLabel_->font(), textWidth);

  // Offsets are relative to the panel's top, whose place is unknown until its height is. With a
  // title 22 high and a message 40 high, the title is at 18, the message at 48, the buttons at
  // 106, and the panel is 106 + 43 + 15 = 164 high. Without a title the message moves up to 18.
  float y = kPanelTop;
  const float titleY = y;
  if (titleHeight > 0) {
    y += titleHeight + kTextGap;
  }
  const float messageY = y;
  if (messageHeight > 0) {
    y += messageHeight + kTextGap;
  }
  const float buttonsY = y + kButtonsGap;
  const float panelHeight = buttonsY + kButtonHeight + kPanelBottom;
  panel_ = {std::round((screen.width - kPanelWidth) / 2), std::round((screen.height - panelHeight) / 2), kPanelWidth,
            panelHeight};

  const float left = panel_.x() + kPanelPadding;
  titleLabel_->setFrame({left, panel_.y() + titleY, textWidth, titleHeight});
  messageLabel_->setFrame({left, panel_.y() + messageY, textWidth, messageHeight});
  const float count = static_cast<float>(buttons_.size());
  // The cancel button is always present, so count is at least 1. Of the 260 points of text width,
  // one button takes all; two take (260 - 8) / 2 = 126 each, the second starting 134 to the right
  // of the first.
  const float buttonWidth = (textWidth - kButtonSpacing * (count - 1)) / count;
  for (std::size_t index = 0; index < buttons_.size(); ++index) {
    const float x = left + static_cast<float>(index) * (buttonWidth + kButtonSpacing);
    buttons_[index]->setFrame({x, panel_.y() + buttonsY, buttonWidth, kButtonHeight});
  }
}

// Uses the panel_ left by the last layoutSubviews. The border goes last, over the edges of both
// fills.
void AlertView::drawContent(graphics::Canvas& canvas) {
  canvas.fillRoundedRect(panel_, kPanelCornerRadius, kPanelColor);
  // The gloss covers the upper half, up to 44 points: a panel with no text is 86 high and gets 43,
  // while one 164 high gets 44.
  const base::Rect gloss{panel_.x(), panel_.y(), panel_.width(), std::min(panel_.height() / 2, 44.0f)};
  canvas.fillVerticalGradient(gloss, kPanelCornerRadius, kGlossTop, kGlossBottom);
  canvas.strokeRoundedRect(panel_, kPanelCornerRadius, 2, kPanelBorder);
}

}  // namespace ui
