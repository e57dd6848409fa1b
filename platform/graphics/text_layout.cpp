/*
 * Lays text out with Pango and answers questions about the result: its size, ink, line count and
 * what to draw. The setters only mark the layout stale when a value changes; the measuring queries
 * then go through layOut, which does the work once and keeps it in Lines. That work wraps the
 * whole text, picks the lines that fit, and lays out a second time if an ellipsis is needed.
 * measureText does this with a temporary layout, and measureTexts spreads such calls over threads.
 */
#include "platform/graphics/text_layout.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/graphics/text_engine.h"
#include "platform/graphics/text_painted.h"

namespace graphics {
namespace {

// A fitted height read back from a layout (as a frame) must keep its lines.
constexpr int kHeightTolerance = PANGO_SCALE / 64;

float points(int pangoUnits) { return static_cast<float>(pangoUnits) / PANGO_SCALE; }

// A length in Pango units, or -1 for none: documents may give any number, and a width or
// height beyond what Pango's units can hold (or not a number at all) means no limit.
int pangoLimit(float length) {
  // At this bound the product with PANGO_SCALE (1024) is about 1.02 billion, which still fits an
  // int, so the cast below cannot overflow.
  constexpr float kLongest = 1e6f;
  // Negated so that NaN, for which every comparison is false, returns here too instead of reaching
  // the cast.
  if (!(length < kLongest)) {
    return -1;
  }
  // Negative lengths become 0, which keeps -1 free to mean no limit; 12.5 points give 12800 units.
  return static_cast<int>(std::max(0.0f, length) * PANGO_SCALE);
}

// The wrapping modes and clip give no ellipsis, so layOut cuts their surplus lines instead.
PangoEllipsizeMode ellipsizeMode(LineBreakMode mode) {
  switch (mode) {
    case LineBreakMode::headTruncation: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::middleTruncation: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::tailTruncation: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
  }
}

PangoAlignment pangoAlignment(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::center: return PANGO_ALIGN_CENTER;
    case TextAlignment::right: return PANGO_ALIGN_RIGHT;
    default: return PANGO_ALIGN_LEFT;
  }
}

struct IterDeleter {
  void operator()(PangoLayoutIter* iter) const { pango_layout_iter_free(iter); }
};

// One line's extents in Pango units. x, the baseline and the ink are measured from the layout's
// origin, not from the line.
struct LineBox {
  int x = 0;
  int width = 0;
  int height = 0;
  int baseline = 0;
  PangoRectangle ink{};
};

// Empty rectangles are skipped because layOut starts from one: otherwise the union would always
// stretch to the origin.
base::Rect unite(const base::Rect& a, const base::Rect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  const float left = std::min(a.x(), b.x());
  const float top = std::min(a.y(), b.y());
  return {left, top, std::max(a.maxX(), b.maxX()) - left, std::max(a.maxY(), b.maxY()) - top};
}

std::vector<LineBox> lineBoxes(PangoLayout* layout) {
  std::vector<LineBox> boxes;
  std::unique_ptr<PangoLayoutIter, IterDeleter> iter{pango_layout_get_iter(layout)};
  do {
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter.get(), &ink, &logical);
    boxes.push_back({logical.x, logical.width, logical.height, pango_layout_iter_get_baseline(iter.get()), ink});
  } while (pango_layout_iter_next_line(iter.get()));
  return boxes;
}

}  // namespace

// What the last layOut found. The Pango layout comes from the text context of the thread that
// first lays out, which ties the object to that thread. The kept boxes stay in Pango units; the
// rectangles and the line height are in points.
struct TextLayout::Lines {
  LayoutPtr layout{pango_layout_new(textContext())};
  // Lines of the Pango layout that are drawn; the rest are cut.
  std::vector<LineBox> kept;
  bool drawsWholeLayout = true;
  bool truncated = false;
  base::Rect rect;
  base::Rect ink;
  float lineHeight = 0;
};

// Defaulted here rather than in the header because the unique_ptr members need Lines and Painted
// to be complete types.
TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::setText(std::string_view text) {
  if (text != text_) {
    text_ = std::string(text);
    invalidate();
  }
}

void TextLayout::setFont(const Font& font) {
  if (!(font == font_)) {
    font_ = font;
    invalidate();
  }
}

void TextLayout::setWidth(float width) {
  if (width != width_) {
    width_ = width;
    invalidate();
  }
}

void TextLayout::setMaxLines(int lines) {
  if (lines != maxLines_) {
    maxLines_ = lines;
    invalidate();
  }
}

void TextLayout::setMaxHeight(float height) {
  if (height != maxHeight_) {
    maxHeight_ = height;
    invalidate();
  }
}

void TextLayout::setLineBreakMode(LineBreakMode mode) {
  if (mode != mode_) {
    mode_ = mode;
    invalidate();
  }
}

void TextLayout::setAlignment(TextAlignment alignment) {
  if (alignment != alignment_) {
    alignment_ = alignment;
    invalidate();
  }
}

base::Rect TextLayout::linesRect() {
  layOut();
  return lines_->rect;
}

base::Rect TextLayout::inkRect() {
  layOut();
  return lines_->ink;
}

int TextLayout::lineCount() {
  layOut();
  return static_cast<int>(lines_->kept.size());
}

bool TextLayout::isTruncated() {
  layOut();
  return lines_->truncated;
}

float TextLayout::lineHeight() {
  layOut();
  return lines_->lineHeight;
}

PangoLayout* TextLayout::pangoLayout() {
  layOut();
  return lines_->layout.get();
}

// The pointer leads to a member that the next layout refills, so use it before changing an input.
const std::vector<TextLayout::LinePlacement>* TextLayout::cutLines() {
  layOut();
  return lines_->drawsWholeLayout ? nullptr : &placements_;
}

void TextLayout::layOut() {
  if (laidOut_) {
    return;
  }
  laidOut_ = true;
  // The painted picture shows the old inputs, so it goes as soon as they are laid out anew.
  painted_.reset();
  if (!lines_) {
    lines_ = std::make_unique<Lines>();
  }
  Lines& lines = *lines_;
  PangoLayout* layout = lines.layout.get();
  pango_layout_set_font_description(layout, font_.description());
  pango_layout_set_text(layout, text_.data(), static_cast<int>(text_.size()));
  const int widthLimit = pangoLimit(width_);
  pango_layout_set_width(layout, widthLimit);
  pango_layout_set_wrap(layout, mode_ == LineBreakMode::characterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, pangoAlignment(alignment_));
  // The Pango layout is reused, and an earlier run may have left an ellipsis mode and a height on
  // it. Both are cleared so that this first pass sees all the lines.
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_height(layout, -1);

  std::vector<LineBox> all = lineBoxes(layout);
  // Taken before the empty-text return, since Pango gives even an empty text one line with the
  // font's height.
  lines.lineHeight = all.empty() ? 0 : points(all.front().height);
  // Without this return, that one line would give an empty text a height and a line count of 1.
  if (text_.empty()) {
    lines.kept.clear();
    lines.drawsWholeLayout = true;
    lines.truncated = false;
    lines.rect = {};
    lines.ink = {};
    placements_.clear();
    return;
  }

  const int maxHeight = pangoLimit(maxHeight_);
  // The tolerance is 16 units. A limit of 30 points becomes 30720 + 16 = 30736, so two lines of
  // 15360 fit and a third, reaching 46080, does not.
  const long heightLimit = maxHeight < 0 ? -1 : static_cast<long>(maxHeight) + kHeightTolerance;
  std::size_t keep = 0;
  long keptHeight = 0;
  for (const LineBox& box : all) {
    const bool overLines = maxLines_ > 0 && keep >= static_cast<std::size_t>(maxLines_);
    const bool overHeight = heightLimit >= 0 && keptHeight + box.height > heightLimit;
    // The first line stays even if it is taller than the limit, so the code below can rely on at
    // least one kept line.
    if (keep > 0 && (overLines || overHeight)) {
      break;
    }
    keptHeight += box.height;
    ++keep;
  }
  lines.truncated = keep < all.size();

  const PangoEllipsizeMode ellipsize = ellipsizeMode(mode_);
  // Pango ellipsizes only within a set width; without one, the surplus lines are cut as in the
  // other modes.
  if (lines.truncated && ellipsize != PANGO_ELLIPSIZE_NONE && widthLimit >= 0) {
    // Pango keeps the lines that fit the height and ends the last one with the ellipsis.
    pango_layout_set_ellipsize(layout, ellipsize);
    // The height of the lines chosen above, not the caller's limit, so that a line limit takes
    // effect here as well.
    pango_layout_set_height(layout, static_cast<int>(keptHeight) + kHeightTolerance);
    all = lineBoxes(layout);
  }
  // The second pass may return a different number of lines; the smaller count keeps the copy below
  // in range.
  keep = std::min(keep, all.size());
  lines.kept.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keep));
  lines.drawsWholeLayout = keep == all.size();

  // Aligned lines start at different x, so both edges are sought: lines at 10 (80 wide) and 30 (40
  // wide) span 10 to 90, a width of 80.
  int left = lines.kept.front().x;
  int right = left;
  int height = 0;
  for (const LineBox& box : lines.kept) {
    left = std::min(left, box.x);
    right = std::max(right, box.x + box.width);
    height += box.height;
  }
  lines.rect = {points(left), 0, points(right - left), points(height)};

  lines.ink = {};
  for (const LineBox& box : lines.kept) {
    lines.ink = unite(lines.ink, {points(box.ink.x), points(box.ink.y), points(box.ink.width), points(box.ink.height)});
  }

  placements_.clear();
  // Placements are needed only when Pango holds more lines than are kept, as drawing the whole
  // layout would then show the surplus.
  if (!lines.drawsWholeLayout) {
    for (std::size_t i = 0; i < lines.kept.size(); ++i) {
      placements_.push_back({static_cast<int>(i), points(lines.kept[i].x), points(lines.kept[i].baseline)});
    }
  }
}

namespace {

// Each thread first sets up its text engine (about 10 ms), so a thread takes no fewer texts
// than this; and no more threads than this machine runs at once, up to a few.
constexpr std::size_t kTextsPerThread = 2000;
constexpr unsigned kMostThreads = 8;

// 7000 texts on four cores give 7000 / 2000 = 3 threads; 1999 give 0, raised to 1. The lower clamp
// on the cores covers hardware_concurrency returning 0 when it cannot tell.
std::size_t measuringThreads(std::size_t texts) {
  const std::size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  return std::clamp<std::size_t>(texts / kTextsPerThread, 1, cores);
}

}  // namespace

std::vector<base::Size> measureTexts(std::span<const std::string_view> texts, const Font& font, base::Size constraint,
                                     LineBreakMode mode) {
  // Sized up front, so that threads write to separate elements and need no lock.
  std::vector<base::Size> sizes(texts.size());
  const auto measureShare = [&](std::size_t first, std::size_t end) {
    for (std::size_t index = first; index < end; ++index) sizes[index] = measureText(texts[index], font, constraint, mode);
  };
  const std::size_t threads = measuringThreads(texts.size());
  // Rounded up so that no text is left over: 7000 texts on 3 threads make shares of 2334, 2334 and
  // 2332.
  const std::size_t share = (texts.size() + threads - 1) / threads;
  std::vector<std::jthread> helpers;
  // The calling thread keeps the first share for itself, so helpers start at the second.
  std::size_t first = share;
  for (; first < texts.size(); first += share) {
    try {
      helpers.emplace_back(measureShare, first, std::min(first + share, texts.size()));
    } catch (const std::system_error&) {
      // No thread to be had: this one measures the rest.
      break;
    }
  }
  measureShare(0, std::min(share, texts.size()));
  // first is where handing out stopped. If a thread failed to start, everything from there on is
  // measured here; otherwise the range is empty.
  measureShare(std::min(first, texts.size()), texts.size());
  // Destroying a jthread joins it, so the helpers have finished writing before the sizes are
  // returned.
  helpers.clear();
  return sizes;
}

base::Size measureText(std::string_view text, const Font& font, base::Size constraint, LineBreakMode mode) {
  TextLayout layout;
  layout.setText(text);
  layout.setFont(font);
  layout.setWidth(constraint.width);
  layout.setMaxHeight(constraint.height);
  layout.setLineBreakMode(mode);
  base::Size size = layout.size();
  // The layout may exceed the limit by the tolerance, or by more when its only line is too tall: a
  // 17-point line under a limit of 10 reports 10.
  size.height = std::min(size.height, constraint.height);
  return size;
}

}  // namespace graphics
