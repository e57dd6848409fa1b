#pragma once

#include "platform/base/geometry.h"
#include "platform/ui/view.h"

class MindlarkAppDelegate;

// The base view of every screen: transparent, and the way a screen reaches the shell.
class UIViewQuizBase : public ui::View {
 public:
  // A view made with a frame alone has no delegate until one is set; it must be given one
  // before it reaches the shell.
  explicit UIViewQuizBase(base::Rect frame);
  UIViewQuizBase(base::Rect frame, MindlarkAppDelegate& appDelegate);

  // The application delegate lives for the whole run; the screen does not own it.
  MindlarkAppDelegate& mindlarkAppDelegate() const { return *mindlarkAppDelegate_; }
  void setMindlarkAppDelegate(MindlarkAppDelegate& appDelegate) { mindlarkAppDelegate_ = &appDelegate; }

 private:
  MindlarkAppDelegate* mindlarkAppDelegate_ = nullptr;
};
