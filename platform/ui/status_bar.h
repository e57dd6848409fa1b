#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/wall_clock.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/view.h"

namespace ui {

// The old platform's grey bar over the top of the screen: the time in the middle, the
// battery at the right. The window paints it over everything, outside the view tree.
class StatusBar : public View {
 public:
  StatusBar();

  void drawContent(graphics::Canvas& canvas) override;

  // Whether the clock painted last shows another minute than the wall clock's now; false
  // before the first paint.
  bool clockIsStale() const;
  // When the painted clock's minute ends; nothing before the first paint.
  std::optional<base::WallTime> clockChange() const;

 private:
  graphics::TextLayout clock_;
  std::optional<std::int64_t> paintedMinute_;
};

}  // namespace ui
