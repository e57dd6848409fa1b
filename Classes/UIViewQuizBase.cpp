#include "Classes/UIViewQuizBase.h"

#include "platform/base/color.h"

UIViewQuizBase::UIViewQuizBase(base::Rect frame, MindlarkAppDelegate& appDelegate)
    : ui::View(frame), mindlarkAppDelegate_(&appDelegate) {
  setBackgroundColor(base::Color::clear());
}
