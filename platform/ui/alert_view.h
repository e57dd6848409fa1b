#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace ui {

class AlertView;
class Control;
class Window;

// All optional; held weakly by the alert, so a destroyed delegate is never called.
class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  // At once, when a button is tapped; the alert is still on the screen.
  virtual void alertViewClicked(AlertView& alert, int buttonIndex) {
    (void)alert;
    (void)buttonIndex;
  }
  // After the alert has faded out and left the window; the delegate may show another.
  virtual void alertViewDidDismiss(AlertView& alert, int buttonIndex) {
    (void)alert;
    (void)buttonIndex;
  }
};

// A modal message: a title, a message and one or two buttons, drawn as a centred panel over
// the dimmed screen. The cancel button has index 0 and is always there (also with an empty
// title, so that the alert can be closed); the other button, index 1, is there only when
// its title is not empty, and lies to the right of the cancel button. show() lays
// the alert over the current window, where nothing below it takes touches; a tap on a
// button tells the delegate clicked, fades the alert out and then tells it did-dismiss
// with the same index. Further taps are ignored once one was taken. The window owns the
// alert while it is shown; callers recognise it by its serial number.
class AlertView : public View {
 public:
  static constexpr float kPanelWidth = 284;
  static constexpr runloop::Seconds kFadeSeconds = 0.2;

  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::string cancelButtonTitle, std::string otherButtonTitle = {});

  // Unique among the alerts of a process, never reused.
  std::uint64_t serial() const { return serial_; }
  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
  // Empty for an index the alert does not have.
  std::string buttonTitle(int index) const;
  // The button's view, for probes; null for an index the alert does not have.
  Control* button(int index) const;

  // Over Window::current(); logged and left alone when there is no window.
  void show();
  void show(Window& window);
  // Shown and not yet taking a tap.
  bool isVisible() const { return phase_ == Phase::shown; }
  // What a tap on the button does; ignored (and logged) for an index the alert does not
  // have, and while the alert is not visible.
  void tapButton(int index);

  // The front-most alert of the window, or null when none is up.
  static AlertView* frontmost(const Window& window);

  // The panel, in the alert's (the window's) coordinates.
  base::Rect panelRect() const { return panel_; }

  void layoutSubviews() override;
  void drawContent(graphics::Canvas& canvas) override;

 private:
  enum class Phase { made, shown, dismissing, dismissed };

  void finishDismissal(int index);

  std::uint64_t serial_;
  std::string title_;
  std::string message_;
  std::vector<std::string> buttonTitles_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  Phase phase_ = Phase::made;
  base::Rect panel_;
  std::shared_ptr<Label> titleLabel_ = std::make_shared<Label>();
  std::shared_ptr<Label> messageLabel_ = std::make_shared<Label>();
  std::vector<std::shared_ptr<Control>> buttons_;
};

}  // namespace ui
