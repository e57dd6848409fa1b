/*
 * Stretches the content view over the cell and, while the cell is selected, paints a gradient
 * behind it. The selection setters ask only for a render, because neither moves a subview.
 */
#include "platform/ui/table_view_cell.h"

#include "platform/graphics/canvas.h"

namespace ui {
namespace {

constexpr base::Color kBlueSelectionTop{0.02f, 0.55f, 0.96f, 1};
constexpr base::Color kBlueSelectionBottom{0.0f, 0.37f, 0.88f, 1};
constexpr base::Color kGraySelectionTop{0.73f, 0.73f, 0.73f, 1};
constexpr base::Color kGraySelectionBottom{0.55f, 0.55f, 0.55f, 1};

}  // namespace

TableViewCell::TableViewCell(std::string reuseIdentifier) : TableViewCell(base::Rect{}, std::move(reuseIdentifier)) {}

TableViewCell::TableViewCell(base::Rect frame, std::string reuseIdentifier)
    : View(frame), reuseIdentifier_(std::move(reuseIdentifier)) {
  // contentView_ already exists here, as its member initializer runs before the constructor's
  // body.
  addSubview(contentView_);
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
  selectionStyle_ = style;
  setNeedsRender();
}

void TableViewCell::setSelected(bool selected) {
  selected_ = selected;
  setNeedsRender();
}

// The origin is 0, 0 because the frame is in the cell's own coordinates; using the cell's frame
// would shift the content by the row's position.
void TableViewCell::layoutSubviews() { contentView_->setFrame({0, 0, bounds().width(), bounds().height()}); }

void TableViewCell::drawContent(graphics::Canvas& canvas) {
  if (!selected_ || selectionStyle_ == TableViewCellSelectionStyle::none) {
    return;
  }
  const base::Rect area{0, 0, bounds().width(), bounds().height()};
  // The none style has returned above, so the else branch is the gray style.
  if (selectionStyle_ == TableViewCellSelectionStyle::blue) {
    canvas.fillVerticalGradient(area, 0, kBlueSelectionTop, kBlueSelectionBottom);
  } else {
    canvas.fillVerticalGradient(area, 0, kGraySelectionTop, kGraySelectionBottom);
  }
}

}  // namespace ui
