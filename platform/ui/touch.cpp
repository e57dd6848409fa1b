/*
 * Converts a touch's window positions into a view's own coordinates, and looks up owned views
 * through weak pointers, so that a destroyed one reads as null.
 */
#include "platform/ui/touch.h"

#include "platform/ui/view.h"

namespace ui {

base::Point Touch::locationIn(const View& view) const { return view.convertPointFrom(location_, nullptr); }

base::Point Touch::previousLocationIn(const View& view) const {
  return view.convertPointFrom(previousLocation_, nullptr);
}

View* Touch::view() const {
  if (std::shared_ptr<View> view = view_.lock()) {
    return view.get();
  }
  return unownedView_;
}

View* Touch::takenOverBy() const { return takenOverBy_.lock().get(); }

}  // namespace ui
