#pragma once

#include "platform/base/geometry.h"
#include "platform/ui/view.h"

class MindlarkAppDelegate;

// The base view of every screen: transparent, and the way a screen reaches the shell.
class UIViewQuizBase : public ui::View {
 public:
  UIViewQuizBase(base::Rect frame, MindlarkAppDelegate& appDelegate);

  // The application delegate lives for the whole run; the screen does not own it.
  MindlarkAppDelegate& mindlarkAppDelegate() const { return *mindlarkAppDelegate_; }

 private:
  MindlarkAppDelegate* mindlarkAppDelegate_;
};
