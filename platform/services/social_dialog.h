#pragma once

#include <memory>
#include <string>

#include "platform/base/geometry.h"
#include "platform/ui/view.h"

namespace ui {
class Button;
class Label;
class Window;
}  // namespace ui

namespace services {

class SocialDialog;

// All optional; held weakly by the dialog.
class SocialDialogDelegate {
 public:
  virtual ~SocialDialogDelegate() = default;
  virtual void dialogDidSucceed(SocialDialog& dialog) { (void)dialog; }
  virtual void dialogDidCancel(SocialDialog& dialog) { (void)dialog; }
};

// A dialog of the social network, drawn over the dimmed screen in the window's modal layer:
// a panel with a title bar, the dialog's own content, and a cancel and an action button. The
// window owns it from show() until it closes, so whoever shows it need not keep it. Cancel
// tells the delegate and closes; the action is the dialog's own. Main thread only.
class SocialDialog : public ui::View {
 public:
  void setDelegate(std::weak_ptr<SocialDialogDelegate> delegate) { delegate_ = std::move(delegate); }

  void show(ui::Window& window);
  // Leaves the window; nothing more is reported.
  void close();
  bool isShown() const { return superview() != nullptr; }

  // The panel and the part of it where the content goes, in the dialog's (the window's)
  // coordinates.
  static base::Rect panelRect();
  static base::Rect contentRect();

  ui::Button& cancelButton() const { return *cancelButton_; }
  ui::Button& actionButton() const { return *actionButton_; }

  void drawContent(graphics::Canvas& canvas) override;

 protected:
  SocialDialog(const std::string& title, const std::string& actionTitle);

  virtual void actionTapped() = 0;
  // While a request runs neither button takes a tap.
  void setBusy(bool busy);
  void succeed();
  // Closes and tells the delegate; a dialog that must report more adds it after.
  virtual void cancelTapped();
  std::shared_ptr<SocialDialogDelegate> delegate() const { return delegate_.lock(); }

 private:

  std::weak_ptr<SocialDialogDelegate> delegate_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> cancelButton_;
  std::shared_ptr<ui::Button> actionButton_;
  bool targetsSet_ = false;
};

}  // namespace services
