/*
 * Paints the bar's background, clock and battery, and remembers which minute the painted clock
 * shows. drawContent records that minute in paintedMinute_; clockIsStale and clockChange only read
 * it, so a caller can learn whether the clock is out of date and when it will be.
 */
#include "platform/ui/status_bar.h"

#include <chrono>

#include "platform/graphics/canvas.h"
#include "platform/ui/window.h"

namespace ui {
namespace {

// Minutes since 1970 of a wall time. Every time zone's offset is a whole number of minutes,
// so the local clock's minute turns with this one.
std::int64_t minuteOf(base::WallTime time) {
  // Floor rounds down before 1970 too: 30 seconds before it is minute -1, where a plain cast would
  // give 0.
  return std::chrono::floor<std::chrono::minutes>(time.time_since_epoch()).count();
}

}  // namespace

StatusBar::StatusBar() : View(base::Rect{0, 0, Window::kWidth, Window::kStatusBarHeight}) {}

void StatusBar::drawContent(graphics::Canvas& canvas) {
  const float width = Window::kWidth;
  const float height = Window::kStatusBarHeight;
  canvas.fillVerticalGradient({0, 0, width, height}, 0, base::Color::gray(0.93f), base::Color::gray(0.69f));
  canvas.strokeLine({0, height - 0.5f}, {width, height - 0.5f}, 1, base::Color::gray(0.4f));

  // One reading serves both the text and paintedMinute_. With two, a minute turning between them
  // could mark an old text as current.
  const base::WallTime now = base::wallNow();
  paintedMinute_ = minuteOf(now);
  clock_.setFont(graphics::Font::boldSystem(14));
  clock_.setText(base::formatLocal(now, "%H:%M"));
  const base::Size clock = clock_.size();
  canvas.drawText(clock_, {(width - clock.width) / 2, (height - clock.height) / 2}, base::Color::black());

  const base::Color ink = base::Color::gray(0.1f);
  // The body ends 9 points from the right edge and its tip, 2 wide, 7 points from it. The inside
  // is always painted full; no charge is read.
  const base::Rect battery{width - 31, 5, 22, 10};
  canvas.strokeRoundedRect(battery, 2, 1, ink);
  canvas.fillRect({battery.maxX(), 8, 2, 4}, ink);
  canvas.fillRect({battery.x() + 2, battery.y() + 2, battery.width() - 4, battery.height() - 4}, ink);
}

bool StatusBar::clockIsStale() const { return paintedMinute_ && *paintedMinute_ != minuteOf(base::wallNow()); }

std::optional<base::WallTime> StatusBar::clockChange() const {
  if (!paintedMinute_) return std::nullopt;
  // Painted minute 100 gives the start of minute 101, 6060 seconds after 1970.
  return base::WallTime(std::chrono::minutes(*paintedMinute_ + 1));
}

}  // namespace ui
