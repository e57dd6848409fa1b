/*
 * Gives each screen a clear background whichever constructor is used, since the second delegates
 * to the first.
 */
#include "Classes/UIViewQuizBase.h"

#include "platform/base/color.h"

UIViewQuizBase::UIViewQuizBase(base::Rect frame) : ui::View(frame) { setBackgroundColor(base::Color::clear()); }

UIViewQuizBase::UIViewQuizBase(base::Rect frame, MindlarkAppDelegate& appDelegate) : UIViewQuizBase(frame) {
  setMindlarkAppDelegate(appDelegate);
}
