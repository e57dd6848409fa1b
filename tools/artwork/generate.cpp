// Draws every picture that the first-run catalogue and its quizzes name, into the folder given
// on the command line. The pictures carry no text where a label shows one, and their sizes
// match the frames that Menu.xml and the settings documents give them, so nothing is stretched.

#include <cairo.h>
#include <pango/pangocairo.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/graphics/font_config.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Channels run from 0 to 1, as cairo takes them, and are not multiplied by any alpha.
struct Rgb {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
};

constexpr Rgb kWhite{1.0, 1.0, 1.0};
constexpr Rgb kBlack{0.0, 0.0, 0.0};

// An amount of 0 gives the first colour and 1 the second. Nothing is clamped, so amounts must stay
// within 0 to 1 to give a valid colour. For example, a red of 0.56 made lighter by 0.1 becomes
// 0.56 + 0.44 * 0.1 = 0.604.
Rgb mix(Rgb from, Rgb to, double amount) {
  return {from.r + (to.r - from.r) * amount, from.g + (to.g - from.g) * amount,
          from.b + (to.b - from.b) * amount};
}

Rgb lighter(Rgb color, double amount) { return mix(color, kWhite, amount); }
Rgb darker(Rgb color, double amount) { return mix(color, kBlack, amount); }

struct Size {
  int width = 0;
  int height = 0;
};

// In points, with y growing downwards as in cairo.
struct Box {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// Frames and sizes shared with the documents in resources/.
constexpr Size kScreen{320, 480};
constexpr Size kIcon{57, 57};
constexpr Size kRow{320, 80};
constexpr Size kArrow{24, 24};
constexpr Size kStartButton{200, 50};
constexpr Size kAnswerButton{268, 35};
constexpr Size kResultButton{133, 44};
constexpr Size kResultBanner{320, 170};
constexpr Box kPanel{10.0, 100.0, 300.0, 326.0};
// Where the icon lies within a row. The row's background paints a shadow for it there, so the two
// must move together.
constexpr Box kRowIcon{11.0, 11.0, 57.0, 57.0};
// Spans 16 to 304 across, centred on the 320 points of the banner, and 104 to 162 down. The tails
// hang 4 points lower, to 166, still inside the banner's 170.
constexpr Box kRibbon{16.0, 104.0, 288.0, 58.0};

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)>;
using LayoutPtr = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;
using FontPtr = std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;

// Opaque pictures are drawn without alpha, which keeps their files small.
enum class Transparency { Opaque, WithAlpha };

// A unique_ptr does not call its deleter for null, so a file that failed to open needs no test
// here. The result of fclose is dropped, which is why save flushes first and looks at that result.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Each pixel's straight colour, row after row: RGB for an opaque picture, else RGBA with
// the colour divided by the alpha, rounded to nearest.
std::vector<png_byte> straightPixels(cairo_surface_t* surface, Transparency transparency) {
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<png_byte> pixels;
  // Room for four bytes a pixel, enough for either form, so the vector does not grow while it is
  // filled.
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    // Rows are a stride apart, which may be more than the width in bytes. Reading whole 32-bit
    // values puts alpha in the top byte whatever the machine's byte order.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface));
    for (int x = 0; x < width; ++x) {
      // The top byte of cairo's RGB24 is unused and may hold anything, so it is not read. With 255
      // in its place the division below gives the channel back unchanged.
      const std::uint32_t alpha = transparency == Transparency::Opaque ? 255 : row[x] >> 24;
      const auto straight = [alpha](std::uint32_t channel) {
        // Cairo stores colours multiplied by alpha. A channel of 64 at alpha 128 gives (64 * 255 +
        // 64) / 128 = 128. Fully transparent pixels would divide by zero and become black instead.
        // A channel is at most its alpha, so the result does not exceed 255.
        return static_cast<png_byte>(alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha);
      };
      pixels.insert(pixels.end(), {straight(row[x] >> 16 & 0xff), straight(row[x] >> 8 & 0xff), straight(row[x] & 0xff)});
      if (transparency == Transparency::WithAlpha) pixels.push_back(static_cast<png_byte>(alpha));
    }
  }
  return pixels;
}

// The app decodes these pictures at every start. Rows without a filter cost nothing to undo,
// and at the best compression such files come out no larger than with libpng's choice of
// filters. libpng reports a failure by a longjmp back into this function, which therefore
// holds nothing that needs a destructor.
bool writePng(std::FILE* file, Size size, Transparency transparency, png_byte* pixels) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A failure in any libpng call below comes back here. png and info are set before this point and
  // not changed until they are destroyed, so their values are still defined after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // Tested only now because png_error leaves by the jump, which needs the target set just above.
  // The cleanup there copes with a null info.
  if (info == nullptr) png_error(png, "no memory for the PNG header");
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height), 8,
               transparency == Transparency::Opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The filter and the compression level have to be set before the first row is written.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  // Must agree with the packing in straightPixels: three or four bytes a pixel and no padding, so
  // an opaque row of 320 pixels takes 960 bytes.
  const std::size_t rowBytes = static_cast<std::size_t>(size.width) * (transparency == Transparency::Opaque ? 3 : 4);
  for (int y = 0; y < size.height; ++y) png_write_row(png, pixels + static_cast<std::size_t>(y) * rowBytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Drawn in points; the picture has pixels as its size, which are points unless asked otherwise.
class Canvas {
 public:
  Canvas(Size size, Transparency transparency) : Canvas(size, transparency, size) {}
  // Painters go on working in points of size while the surface has its own number of pixels. An
  // icon of 57 points on 256 pixels is scaled by about 4.49, and shapes and text are drawn at that
  // resolution rather than enlarged afterwards.
  Canvas(Size size, Transparency transparency, Size pixels)
      : transparency_(transparency),
        surface_(cairo_image_surface_create(
                     transparency == Transparency::Opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                     pixels.width, pixels.height),
                 cairo_surface_destroy),
        context_(cairo_create(surface_.get()), cairo_destroy),
        size_(size),
        pixels_(pixels) {
    cairo_scale(cr(), static_cast<double>(pixels.width) / size.width, static_cast<double>(pixels.height) / size.height);
  }

  cairo_t* cr() const { return context_.get(); }
  double width() const { return size_.width; }
  double height() const { return size_.height; }

  // Gives false if drawing, opening, encoding or flushing failed. A failure after opening can
  // leave an incomplete file behind.
  bool save(const std::filesystem::path& file) const {
    // Pending drawing has to reach the pixels before straightPixels reads them.
    cairo_surface_flush(surface_.get());
    // A cairo context keeps its first error and ignores the drawing that follows, so this one test
    // covers the creation of the surface and everything the painter did.
    if (cairo_status(context_.get()) != CAIRO_STATUS_SUCCESS) return false;
    std::vector<png_byte> pixels = straightPixels(surface_.get(), transparency_);
    const std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    // Written bytes may still sit in the stream's buffer. Flushing brings out an error such as a
    // full disk while it can still be reported.
    return out && writePng(out.get(), pixels_, transparency_, pixels.data()) && std::fflush(out.get()) == 0;
  }

 private:
  Transparency transparency_;
  // Declared before the context, which is made from it; members are initialised in this order and
  // destroyed in reverse.
  SurfacePtr surface_;
  ContextPtr context_;
  Size size_;
  Size pixels_;
};

// Positions of stars, paws and leaves come from a fixed sequence, so that running the
// generator again writes the same pictures.
class Scatter {
 public:
  explicit Scatter(std::uint32_t seed) : state_(seed) {}

  // Gives a value from low up to, but not including, high. Each call moves the sequence on, so one
  // more or one fewer changes every later value from the same object.
  double next(double low, double high) {
    // A linear congruential step, where unsigned overflow serves as the modulus of 2^32. The low
    // bits of such a sequence repeat after short periods, so only the upper 24 are used: a shifted
    // value of 2^23 gives the midpoint of the range.
    state_ = state_ * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24);
  }

 private:
  std::uint32_t state_;
};

// The offset runs from 0 at the gradient's start to 1 at its end. Leaving the alpha out means
// opaque.
struct Stop {
  double offset = 0.0;
  Rgb color;
  double alpha = 1.0;
};

void addStops(cairo_pattern_t* pattern, std::initializer_list<Stop> stops) {
  for (const Stop& stop : stops) {
    cairo_pattern_add_color_stop_rgba(pattern, stop.offset, stop.color.r, stop.color.g, stop.color.b,
                                      stop.alpha);
  }
}

PatternPtr linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
  PatternPtr pattern(cairo_pattern_create_linear(x0, y0, x1, y1), cairo_pattern_destroy);
  addStops(pattern.get(), stops);
  return pattern;
}

// The gradient starts from a point at the centre. Beyond the radius cairo goes on with the last
// colour, so a glow must end at alpha 0 if it is to vanish.
PatternPtr radial(double cx, double cy, double radius, std::initializer_list<Stop> stops) {
  PatternPtr pattern(cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, radius), cairo_pattern_destroy);
  addStops(pattern.get(), stops);
  return pattern;
}

void setColor(cairo_t* cr, Rgb color, double alpha = 1.0) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
}

void fillWith(cairo_t* cr, const PatternPtr& pattern) {
  // The context takes its own reference to the pattern, so callers may pass a temporary.
  cairo_set_source(cr, pattern.get());
  cairo_fill(cr);
}

// Adds to the current path without painting, so several shapes can be gathered and filled at once.
void roundedRect(cairo_t* cr, Box box, double radius) {
  // Half the shorter side is the limit. A start button asks for 25, but its face is only 47 high,
  // so it gets 23.5 and fully round ends.
  radius = std::min({radius, box.width / 2.0, box.height / 2.0});
  const double right = box.x + box.width;
  const double bottom = box.y + box.height;
  // Without this, cairo would draw a line from the last point of an earlier shape to the first
  // arc. The straight sides come from the lines cairo adds between one arc and the next.
  cairo_new_sub_path(cr);
  cairo_arc(cr, right - radius, box.y + radius, radius, -kPi / 2.0, 0.0);
  cairo_arc(cr, right - radius, bottom - radius, radius, 0.0, kPi / 2.0);
  cairo_arc(cr, box.x + radius, bottom - radius, radius, kPi / 2.0, kPi);
  cairo_arc(cr, box.x + radius, box.y + radius, radius, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// A unit circle drawn under a stretched matrix. The matrix is restored before anyone strokes, so
// the line keeps an even width all round, while the path keeps its stretched points. Neither
// radius may be 0, since cairo cannot invert such a matrix and the context would go into an error
// state.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0.0) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * kPi);
  cairo_restore(cr);
}

void circle(cairo_t* cr, double cx, double cy, double radius) { ellipse(cr, cx, cy, radius, radius); }

void polygon(cairo_t* cr, std::initializer_list<std::array<double, 2>> points) {
  cairo_new_sub_path(cr);
  // Straight after a new sub-path the first line_to only sets the starting point.
  for (const auto& [x, y] : points) cairo_line_to(cr, x, y);
  cairo_close_path(cr);
}

// A four-pointed sparkle.
void sparkle(cairo_t* cr, double cx, double cy, double size, double alpha) {
  // The four inner corners lie this far from the centre both across and down. A smaller share
  // would make the points thinner.
  const double waist = size * 0.22;
  polygon(cr, {{cx, cy - size}, {cx + waist, cy - waist}, {cx + size, cy}, {cx + waist, cy + waist},
               {cx, cy + size}, {cx - waist, cy + waist}, {cx - size, cy}, {cx - waist, cy - waist}});
  setColor(cr, kWhite, alpha);
  cairo_fill(cr);
}

// Paints in the colour the caller has set and centres the visible ink, not the line box, whose
// room above and below the glyphs would push a single character off centre.
void drawCentredText(cairo_t* cr, std::string_view text, const char* font, double size, double cx, double cy) {
  LayoutPtr layout(pango_cairo_create_layout(cr), g_object_unref);
  FontPtr description(pango_font_description_from_string(font), pango_font_description_free);
  // An absolute size is in the canvas's units and does not depend on a screen resolution, as a
  // size in typographic points would.
  pango_font_description_set_absolute_size(description.get(), size * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), description.get());
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  PangoRectangle ink{};
  pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
  // The ink box is relative to the layout's origin. With ink 20 wide starting at 3 and a centre of
  // 28.5, the layout starts at 15.5 and the ink runs from 18.5 to 38.5.
  cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
  pango_cairo_show_layout(cr, layout.get());
}

enum class Theme { Space, Dogs, Globe, Sunset, Forest };

struct QuizLook {
  // Starts the name of each picture written for the quiz, so changing it renames the files that
  // the documents refer to.
  std::string_view id;
  Theme theme;
  Rgb skyTop;       // page background, top
  Rgb skyBottom;    // page background, bottom
  Rgb button;       // answer and result buttons at rest
  Rgb buttonDark;
  Rgb accent;       // start button, pressed buttons, result ribbon
  Rgb accentDark;
};

// The colours are given by position, in the order of the members above: the two of the sky, the
// two of the button, the two of the accent.
constexpr std::array kQuizzes{
    QuizLook{"solar_system", Theme::Space, {0.04, 0.05, 0.18}, {0.22, 0.12, 0.40}, {0.38, 0.34, 0.80},
             {0.20, 0.17, 0.55}, {1.00, 0.62, 0.22}, {0.86, 0.38, 0.07}},
    QuizLook{"dog_breed", Theme::Dogs, {0.55, 0.30, 0.12}, {0.99, 0.78, 0.42}, {0.58, 0.35, 0.18},
             {0.38, 0.21, 0.10}, {0.20, 0.64, 0.62}, {0.09, 0.45, 0.44}},
    QuizLook{"world_capitals", Theme::Globe, {0.03, 0.22, 0.35}, {0.06, 0.52, 0.60}, {0.12, 0.60, 0.54},
             {0.04, 0.40, 0.36}, {0.99, 0.78, 0.22}, {0.86, 0.56, 0.06}},
    QuizLook{"dream_holiday", Theme::Sunset, {0.45, 0.15, 0.42}, {1.00, 0.56, 0.44}, {0.93, 0.36, 0.42},
             {0.72, 0.18, 0.32}, {0.18, 0.70, 0.78}, {0.07, 0.50, 0.60}},
    QuizLook{"animal_facts", Theme::Forest, {0.10, 0.34, 0.15}, {0.46, 0.72, 0.30}, {0.24, 0.56, 0.24},
             {0.12, 0.38, 0.12}, {0.98, 0.70, 0.22}, {0.85, 0.48, 0.08}},
};

enum class ButtonState { Normal, Highlighted };

void drawButton(Canvas& canvas, Rgb top, Rgb bottom, double radius, ButtonState state) {
  cairo_t* cr = canvas.cr();
  const bool pressed = state == ButtonState::Highlighted;
  // The half point puts the one-point outline on whole pixels. At a height of 35 the face covers
  // 0.5 to 32.5 at rest and 1.5 to 33.5 when pressed. The shadow below stays where it is, so the
  // button seems to sink.
  const Box face{0.5, pressed ? 1.5 : 0.5, canvas.width() - 1.0, canvas.height() - 3.0};

  roundedRect(cr, {0.5, 2.0, canvas.width() - 1.0, canvas.height() - 2.0}, radius);
  setColor(cr, kBlack, 0.28);
  cairo_fill(cr);

  roundedRect(cr, face, radius);
  cairo_set_source(cr, linear(0, face.y, 0, face.y + face.height,
                              {{0.0, pressed ? bottom : top}, {1.0, pressed ? top : bottom}})
                           .get());
  // Keeps the path, so the outline follows exactly the same shape.
  cairo_fill_preserve(cr);
  setColor(cr, darker(bottom, 0.35), 0.9);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  // The gloss is a plain rectangle over the upper half, and the clip rounds its corners. Restoring
  // is the only way back from the narrower clip here, and the inner outline after it is drawn
  // without it.
  cairo_save(cr);
  roundedRect(cr, {face.x + 1, face.y + 1, face.width - 2, face.height - 2}, radius - 1);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, face.y, canvas.width(), face.height / 2.0);
  fillWith(cr, linear(0, face.y, 0, face.y + face.height / 2.0,
                      {{0.0, kWhite, pressed ? 0.12 : 0.40}, {1.0, kWhite, pressed ? 0.02 : 0.10}}));
  cairo_restore(cr);

  roundedRect(cr, {face.x + 1.5, face.y + 1.5, face.width - 3, face.height - 3}, radius - 1.5);
  setColor(cr, kWhite, pressed ? 0.10 : 0.25);
  cairo_stroke(cr);
}

// Icons are a rounded square with a pictogram and the usual gloss.
void beginIcon(Canvas& canvas, Rgb top, Rgb bottom) {
  cairo_t* cr = canvas.cr();
  roundedRect(cr, {0, 0, canvas.width(), canvas.height()}, 10);
  fillWith(cr, linear(0, 0, 0, canvas.height(), {{0.0, top}, {1.0, bottom}}));
  // Leaves a saved state and a clip to the rounded square open, so that pictograms cannot spill
  // over its corners. finishIcon closes both, so the two must be called as a pair.
  cairo_save(cr);
  roundedRect(cr, {0, 0, canvas.width(), canvas.height()}, 10);
  cairo_clip(cr);
}

void finishIcon(Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  // A large circle centred above the icon. Its lowest point is at -42 + 70 = 28, where the
  // gradient ends as well, so the gloss has a curved lower edge halfway down.
  circle(cr, canvas.width() / 2.0, -42.0, 70.0);
  fillWith(cr, linear(0, 0, 0, 28, {{0.0, kWhite, 0.45}, {1.0, kWhite, 0.10}}));
  // Matches the save in beginIcon. The outline is then drawn without the clip.
  cairo_restore(cr);
  roundedRect(cr, {0.5, 0.5, canvas.width() - 1.0, canvas.height() - 1.0}, 9.5);
  setColor(cr, kBlack, 0.25);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

void drawStars(cairo_t* cr, Scatter& scatter, int count, Box area, double maxRadius) {
  for (int i = 0; i < count; ++i) {
    // Each value is taken in a statement of its own, which fixes the order in which the sequence
    // is used: x, y, radius, then strength.
    const double x = scatter.next(area.x, area.x + area.width);
    const double y = scatter.next(area.y, area.y + area.height);
    const double radius = scatter.next(0.35, maxRadius);
    circle(cr, x, y, radius);
    setColor(cr, kWhite, scatter.next(0.35, 0.95));
    cairo_fill(cr);
  }
}

void ringedPlanet(cairo_t* cr, double cx, double cy, double radius) {
  // Drawn twice with the same shape: whole behind the planet, then its near half again in front.
  const auto ring = [&] { ellipse(cr, cx, cy, radius * 1.7, radius * 0.5, -0.35); };
  ring();
  setColor(cr, {0.98, 0.88, 0.68}, 0.85);
  cairo_set_line_width(cr, radius * 0.22);
  cairo_stroke(cr);

  circle(cr, cx, cy, radius);
  // The highlight's centre is up and to the left. The far rim is about 1.57 radii away from it, so
  // a gradient of 1.6 reaches the dark colour just at the edge.
  fillWith(cr, radial(cx - radius * 0.4, cy - radius * 0.4, radius * 1.6,
                      {{0.0, {1.0, 0.78, 0.45}}, {1.0, {0.78, 0.32, 0.08}}}));

  // The ring's near half passes in front of the planet.
  cairo_save(cr);
  // The inner save turns only the rectangle to the ring's angle. The clip is set after its restore
  // and so belongs to the outer save: set any earlier it would be lost at once, and without the
  // outer save it would never be lifted.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -0.35);
  cairo_rectangle(cr, -radius * 2, 0, radius * 4, radius * 2);
  cairo_restore(cr);
  cairo_clip(cr);
  ring();
  setColor(cr, {0.98, 0.88, 0.68}, 0.95);
  // The line width is still the one set for the whole ring, since nothing in between has changed
  // it.
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Only adds the pad and four toes to the path. The caller chooses the colour and fills.
void paw(cairo_t* cr, double cx, double cy, double scale, double angle) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_scale(cr, scale, scale);
  ellipse(cr, 0, 7, 11, 9);
  ellipse(cr, -13.5, -3.5, 4.6, 5.8, -0.45);
  ellipse(cr, -5.5, -11, 4.8, 6.2, -0.15);
  ellipse(cr, 5.5, -11, 4.8, 6.2, 0.15);
  ellipse(cr, 13.5, -3.5, 4.6, 5.8, 0.45);
  cairo_restore(cr);
}

void globe(cairo_t* cr, double cx, double cy, double radius, double lineWidth, double alpha) {
  cairo_set_line_width(cr, lineWidth);
  for (const double squeeze : {0.42, 0.80}) {
    ellipse(cr, cx, cy, radius * squeeze, radius);
    setColor(cr, kWhite, alpha);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, cx, cy - radius);
  cairo_line_to(cr, cx, cy + radius);
  for (const double latitude : {-0.5, 0.0, 0.5}) {
    const double y = cy + radius * latitude;
    // Half the chord at that height, so the line ends on the rim: at latitude 0.5 it is 0.866 of
    // the radius, or 16.9 for the icon's 19.5.
    const double half = radius * std::sqrt(1.0 - latitude * latitude);
    cairo_move_to(cr, cx - half, y);
    cairo_line_to(cr, cx + half, y);
  }
  setColor(cr, kWhite, alpha);
  cairo_stroke(cr);
}

// Two mirrored curves from tip to tip, added to the path without painting. Such a curve reaches
// three quarters of the way to its control points, so the leaf is half as broad as it is long.
void leaf(cairo_t* cr, double cx, double cy, double length, double angle) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_move_to(cr, -length / 2, 0);
  cairo_curve_to(cr, -length / 4, -length / 3, length / 4, -length / 3, length / 2, 0);
  cairo_curve_to(cr, length / 4, length / 3, -length / 4, length / 3, -length / 2, 0);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void drawSpaceIcon(cairo_t* cr) {
  Scatter scatter(7);
  drawStars(cr, scatter, 16, {0, 0, 57, 57}, 1.1);
  // Painted after the stars, so it covers those behind it. The ring extends at most 12.5 * 1.7 =
  // 21.25 from the centre and stays inside the icon.
  ringedPlanet(cr, 28.5, 30, 12.5);
}

void drawDogsIcon(cairo_t* cr) {
  // The same paw 1.5 points lower and dark serves as a shadow, so it must be painted first.
  paw(cr, 28.5, 33.0, 1.25, 0.0);
  setColor(cr, darker({0.55, 0.30, 0.12}, 0.3), 0.35);
  cairo_fill(cr);
  paw(cr, 28.5, 31.5, 1.25, 0.0);
  setColor(cr, kWhite, 0.96);
  cairo_fill(cr);
}

void drawGlobeIcon(cairo_t* cr) {
  const double cx = 28.5, cy = 29.0, radius = 19.5;
  circle(cr, cx, cy, radius);
  fillWith(cr, radial(cx - 7, cy - 7, radius * 1.7, {{0.0, {0.55, 0.90, 0.96}}, {1.0, {0.08, 0.42, 0.62}}}));
  // Land and grid lines are cut at the ball's edge. The clip is lifted before the rim is stroked,
  // which would otherwise lose its outer half.
  cairo_save(cr);
  circle(cr, cx, cy, radius);
  cairo_clip(cr);
  cairo_move_to(cr, 14, 17);
  cairo_curve_to(cr, 22, 12, 28, 19, 24, 26);
  cairo_curve_to(cr, 21, 32, 13, 30, 12, 24);
  cairo_close_path(cr);
  cairo_move_to(cr, 31, 30);
  cairo_curve_to(cr, 40, 26, 48, 32, 44, 41);
  cairo_curve_to(cr, 40, 49, 31, 45, 31, 38);
  cairo_close_path(cr);
  setColor(cr, {0.40, 0.76, 0.38}, 0.95);
  cairo_fill(cr);
  globe(cr, cx, cy, radius, 1.1, 0.7);
  cairo_restore(cr);
  circle(cr, cx, cy, radius);
  setColor(cr, kWhite, 0.9);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
}

void drawSunsetIcon(cairo_t* cr) {
  const double cx = 28.5, horizon = 35.0;
  circle(cr, cx, horizon, 21);
  fillWith(cr, radial(cx, horizon, 21, {{0.0, {1.0, 0.90, 0.50}, 0.55}, {1.0, {1.0, 0.80, 0.40}, 0.0}}));
  circle(cr, cx, horizon, 13);
  fillWith(cr, radial(cx, horizon - 5, 16, {{0.0, {1.0, 0.97, 0.62}}, {1.0, {1.0, 0.66, 0.22}}}));
  // The horizon runs through the sun's centre, so painting the water over it leaves a half sun.
  cairo_rectangle(cr, 0, horizon, 57, 57 - horizon);
  fillWith(cr, linear(0, horizon, 0, 57, {{0.0, {0.40, 0.16, 0.46}}, {1.0, {0.20, 0.07, 0.30}}}));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 1.8);
  for (int i = 0; i < 4; ++i) {
    // The glints get shorter towards the viewer: half widths of 11, 8.4, 5.8 and 3.2 at heights
    // 39, 43.5, 48 and 52.5.
    const double half = 11.0 - i * 2.6;
    const double y = horizon + 4.0 + i * 4.5;
    cairo_move_to(cr, cx - half, y);
    cairo_line_to(cr, cx + half, y);
  }
  setColor(cr, {1.0, 0.80, 0.40}, 0.75);
  cairo_stroke(cr);
}

void drawForestIcon(cairo_t* cr) {
  const Rgb feathers{0.56, 0.38, 0.22};
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 4);
  cairo_move_to(cr, 6, 51);
  cairo_line_to(cr, 51, 49);
  setColor(cr, {0.36, 0.24, 0.12});
  cairo_stroke(cr);

  // The ears are painted before the body, which then covers their lower corners.
  polygon(cr, {{14, 20}, {17, 7}, {25, 16}});
  polygon(cr, {{43, 20}, {40, 7}, {32, 16}});
  setColor(cr, darker(feathers, 0.15));
  cairo_fill(cr);
  ellipse(cr, 28.5, 31, 16, 18.5);
  fillWith(cr, linear(0, 13, 0, 50, {{0.0, lighter(feathers, 0.1)}, {1.0, darker(feathers, 0.25)}}));
  ellipse(cr, 28.5, 39, 9.5, 9.5);
  setColor(cr, {0.88, 0.76, 0.56});
  cairo_fill(cr);

  for (const double eyeX : {21.5, 35.5}) {
    // Each eye is built from the back: white with its outline, pupil, then a small highlight. The
    // pupils are both shifted to the same side, so the eyes look in one direction.
    circle(cr, eyeX, 26, 7.2);
    setColor(cr, kWhite);
    cairo_fill_preserve(cr);
    setColor(cr, darker(feathers, 0.4));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    circle(cr, eyeX + 0.8, 26.5, 3.4);
    setColor(cr, {0.12, 0.08, 0.04});
    cairo_fill(cr);
    circle(cr, eyeX + 1.8, 25.2, 1.1);
    setColor(cr, kWhite);
    cairo_fill(cr);
  }
  polygon(cr, {{25.8, 31}, {31.2, 31}, {28.5, 37}});
  setColor(cr, {0.98, 0.62, 0.16});
  cairo_fill(cr);
}

void drawQuizIcon(Canvas& canvas, const QuizLook& look) {
  beginIcon(canvas, look.skyTop, look.skyBottom);
  cairo_t* cr = canvas.cr();
  // Runs between beginIcon and finishIcon, so the pictogram is clipped to the icon and lies under
  // the gloss. A new theme needs a case here and in drawQuizBackground; without one, nothing is
  // drawn for it.
  switch (look.theme) {
    case Theme::Space: drawSpaceIcon(cr); break;
    case Theme::Dogs: drawDogsIcon(cr); break;
    case Theme::Globe: drawGlobeIcon(cr); break;
    case Theme::Sunset: drawSunsetIcon(cr); break;
    case Theme::Forest: drawForestIcon(cr); break;
  }
  finishIcon(canvas);
}

void drawQuestionMarkIcon(Canvas& canvas, Rgb top, Rgb bottom) {
  beginIcon(canvas, top, bottom);
  cairo_t* cr = canvas.cr();
  // The shadow goes first, 1.5 points lower, and the white mark then covers most of it.
  setColor(cr, kBlack, 0.22);
  drawCentredText(cr, "?", "DejaVu Sans Bold", 38, canvas.width() / 2.0, canvas.height() / 2.0 + 1.5);
  setColor(cr, kWhite, 0.95);
  drawCentredText(cr, "?", "DejaVu Sans Bold", 38, canvas.width() / 2.0, canvas.height() / 2.0);
  finishIcon(canvas);
}

void drawPlaceholderIcon(Canvas& canvas) { drawQuestionMarkIcon(canvas, {0.80, 0.82, 0.87}, {0.55, 0.58, 0.66}); }

// The desktop's icon of the app: the placeholder's question mark in the blue of the
// catalogue's row arrows.
void drawAppIcon(Canvas& canvas) { drawQuestionMarkIcon(canvas, {0.42, 0.58, 0.98}, {0.16, 0.28, 0.74}); }

void drawSpaceMotif(cairo_t* cr) {
  circle(cr, 70, 70, 170);
  fillWith(cr, radial(70, 70, 170, {{0.0, {0.75, 0.25, 0.70}, 0.22}, {1.0, {0.75, 0.25, 0.70}, 0.0}}));
  Scatter scatter(11);
  drawStars(cr, scatter, 110, {0, 0, 320, 480}, 1.4);
  // The planet's centre is near the bottom edge, so the page cuts it off. Drawn after the stars,
  // it hides the ones behind it.
  circle(cr, 268, 468, 62);
  fillWith(cr, radial(240, 430, 110, {{0.0, {0.62, 0.42, 0.82}}, {1.0, {0.16, 0.08, 0.32}}}));
}

void drawDogsMotif(cairo_t* cr) {
  Scatter scatter(23);
  for (int i = 0; i < 18; ++i) {
    paw(cr, scatter.next(0, 320), scatter.next(0, 480), scatter.next(0.6, 1.1), scatter.next(-0.8, 0.8));
  }
  // All the paws are in one path and are filled once, so where two overlap the tint is no stronger
  // than elsewhere.
  setColor(cr, kWhite, 0.13);
  cairo_fill(cr);
}

void drawGlobeMotif(cairo_t* cr) {
  // Larger than the page, so the page shows only a part of the web of lines, with the parallels at
  // heights of 95, 260 and 425.
  globe(cr, 160, 260, 330, 1.6, 0.10);
  circle(cr, 160, 260, 330);
  setColor(cr, kWhite, 0.10);
  cairo_stroke(cr);
}

void drawSunsetMotif(cairo_t* cr) {
  circle(cr, 160, 470, 260);
  fillWith(cr, radial(160, 470, 260, {{0.0, {1.0, 0.88, 0.45}, 0.55}, {1.0, {1.0, 0.80, 0.40}, 0.0}}));
  circle(cr, 160, 470, 58);
  fillWith(cr, radial(160, 450, 70, {{0.0, {1.0, 0.96, 0.62}}, {1.0, {1.0, 0.62, 0.22}}}));
  // The strip of sea is painted over the lower part of the sun and its glow.
  cairo_rectangle(cr, 0, 458, 320, 22);
  fillWith(cr, linear(0, 458, 0, 480, {{0.0, {0.42, 0.14, 0.40}}, {1.0, {0.26, 0.08, 0.30}}}));
  Scatter scatter(31);
  for (int i = 0; i < 6; ++i) {
    // Taken before the braces, so the width comes first in the sequence. Values inside a braced
    // list are worked out from left to right: x, y, then height.
    const double width = scatter.next(70, 150);
    roundedRect(cr, {scatter.next(-40, 290), scatter.next(12, 92), width, scatter.next(8, 14)}, 7);
  }
  setColor(cr, kWhite, 0.10);
  cairo_fill(cr);
}

void drawForestMotif(cairo_t* cr) {
  Scatter scatter(41);
  for (int i = 0; i < 22; ++i) {
    // A leaf looks the same after half a turn, so angles from 0 to pi already cover every
    // direction.
    leaf(cr, scatter.next(0, 320), scatter.next(0, 480), scatter.next(18, 34), scatter.next(0, kPi));
  }
  setColor(cr, {0.80, 0.95, 0.55}, 0.14);
  cairo_fill(cr);
}

// The pages lay their texts and buttons on this panel, so every page stays readable over the
// theme's motif.
void drawPanel(cairo_t* cr) {
  // The shadow is the same shape three points lower. The panel over it is slightly transparent, so
  // a trace of the motif and the shadow comes through.
  roundedRect(cr, {kPanel.x, kPanel.y + 3, kPanel.width, kPanel.height}, 14);
  setColor(cr, kBlack, 0.22);
  cairo_fill(cr);
  roundedRect(cr, kPanel, 14);
  fillWith(cr, linear(0, kPanel.y, 0, kPanel.y + kPanel.height,
                      {{0.0, kWhite, 0.93}, {1.0, {0.94, 0.95, 0.97}, 0.90}}));
  roundedRect(cr, {kPanel.x + 0.5, kPanel.y + 0.5, kPanel.width - 1, kPanel.height - 1}, 13.5);
  setColor(cr, kWhite, 0.9);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

void drawQuizBackground(Canvas& canvas, const QuizLook& look) {
  cairo_t* cr = canvas.cr();
  // An opaque canvas starts out black, so the sky has to cover all of it before the motif is laid
  // on top.
  cairo_rectangle(cr, 0, 0, canvas.width(), canvas.height());
  fillWith(cr, linear(0, 0, 0, canvas.height(), {{0.0, look.skyTop}, {1.0, look.skyBottom}}));
  switch (look.theme) {
    case Theme::Space: drawSpaceMotif(cr); break;
    case Theme::Dogs: drawDogsMotif(cr); break;
    case Theme::Globe: drawGlobeMotif(cr); break;
    case Theme::Sunset: drawSunsetMotif(cr); break;
    case Theme::Forest: drawForestMotif(cr); break;
  }
  drawPanel(cr);
}

void drawRibbonTail(cairo_t* cr, const QuizLook& look, bool mirrored) {
  // The right tail is the left one reflected across the page: 34 becomes 286.
  const auto x = [&](double value) { return mirrored ? kScreen.width - value : value; };
  const double top = kRibbon.y + 12, bottom = kRibbon.y + kRibbon.height + 4;
  // The tail covers 116 to 166 down, and the fifth point, at (11, 141), cuts the notch into its
  // outer end.
  polygon(cr, {{x(0), top}, {x(34), top}, {x(34), bottom}, {x(0), bottom}, {x(11), (top + bottom) / 2}});
  setColor(cr, darker(look.accentDark, 0.12));
  cairo_fill(cr);
  // The small dark triangle between the ribbon's lower edge at 162 and the tail's at 166 looks
  // like the fold where the ribbon turns back.
  polygon(cr, {{x(kRibbon.x), kRibbon.y + kRibbon.height}, {x(34), bottom}, {x(34), kRibbon.y + kRibbon.height}});
  setColor(cr, darker(look.accentDark, 0.45));
  cairo_fill(cr);
}

void drawResultBanner(Canvas& canvas, const QuizLook& look) {
  cairo_t* cr = canvas.cr();
  // The tails reach in to 34 while the ribbon starts at 16, so they must be painted first for the
  // ribbon to lie over them.
  drawRibbonTail(cr, look, false);
  drawRibbonTail(cr, look, true);

  cairo_rectangle(cr, kRibbon.x, kRibbon.y, kRibbon.width, kRibbon.height);
  fillWith(cr, linear(0, kRibbon.y, 0, kRibbon.y + kRibbon.height, {{0.0, look.accent}, {1.0, look.accentDark}}));
  cairo_rectangle(cr, kRibbon.x, kRibbon.y, kRibbon.width, kRibbon.height / 2);
  fillWith(cr, linear(0, kRibbon.y, 0, kRibbon.y + kRibbon.height / 2,
                      {{0.0, kWhite, 0.30}, {1.0, kWhite, 0.04}}));

  const std::array<double, 2> dashes{4.0, 3.0};
  cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  cairo_set_line_width(cr, 1.0);
  for (const double y : {kRibbon.y + 3.5, kRibbon.y + kRibbon.height - 3.5}) {
    cairo_move_to(cr, kRibbon.x + 2, y);
    cairo_line_to(cr, kRibbon.x + kRibbon.width - 2, y);
  }
  setColor(cr, kWhite, 0.55);
  cairo_stroke(cr);
  // Dashes stay set on the context until changed, so they are cleared for whatever is stroked
  // later.
  cairo_set_dash(cr, nullptr, 0, 0);

  sparkle(cr, 40, 96, 6, 0.9);
  sparkle(cr, 282, 94, 8, 0.9);
  sparkle(cr, 262, 99, 4, 0.8);
  sparkle(cr, 300, 166, 5, 0.8);
}

void drawCatalogueBackground(Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  cairo_rectangle(cr, 0, 0, canvas.width(), canvas.height());
  fillWith(cr, linear(0, 0, 0, canvas.height(), {{0.0, {0.22, 0.25, 0.52}}, {1.0, {0.07, 0.08, 0.22}}}));
  Scatter scatter(5);
  for (int i = 0; i < 16; ++i) {
    // Centres may lie up to 20 points outside the page, which lets circles run off its edges. Each
    // is filled by itself, with its own strength, so overlaps grow lighter.
    circle(cr, scatter.next(-20, 340), scatter.next(-20, 500), scatter.next(18, 64));
    setColor(cr, kWhite, scatter.next(0.03, 0.08));
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 0, 0, canvas.width(), canvas.height());
  // A sheen from the top left corner that has faded to nothing at 0.6 of the diagonal and stays
  // transparent from there on.
  fillWith(cr, linear(0, 0, 320, 320, {{0.0, kWhite, 0.10}, {0.6, kWhite, 0.0}}));
}

void drawRowBackground(Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  const Box card{5.5, 3.5, canvas.width() - 11.0, canvas.height() - 8.0};
  // Two shadows, this wide faint one and a closer, darker one, make a soft edge without a blur.
  // This one ends at 79, just inside the row's 80 points.
  roundedRect(cr, {card.x - 1, card.y + 1, card.width + 2, card.height + 2.5}, 11);
  setColor(cr, kBlack, 0.12);
  cairo_fill(cr);
  roundedRect(cr, {card.x, card.y + 2, card.width, card.height}, 10);
  setColor(cr, kBlack, 0.30);
  cairo_fill(cr);

  roundedRect(cr, card, 10);
  cairo_set_source(cr, linear(0, card.y, 0, card.y + card.height, {{0.0, kWhite}, {1.0, {0.90, 0.91, 0.96}}}).get());
  cairo_fill_preserve(cr);
  setColor(cr, {0.68, 0.70, 0.82});
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  // A soft shadow for the icon, which the catalogue lays on top of the card.
  roundedRect(cr, {kRowIcon.x - 0.5, kRowIcon.y + 1.5, kRowIcon.width + 1, kRowIcon.height + 0.5}, 10.5);
  setColor(cr, kBlack, 0.22);
  cairo_fill(cr);
}

void drawRowArrow(Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  // Leaves a point free around the circle, so the outline, which reaches half a point further out,
  // is not cut off.
  const double cx = canvas.width() / 2.0, cy = canvas.height() / 2.0, radius = cx - 1.0;
  circle(cr, cx, cy, radius);
  cairo_set_source(cr, linear(0, 0, 0, canvas.height(), {{0.0, {0.42, 0.58, 0.98}}, {1.0, {0.16, 0.28, 0.74}}}).get());
  cairo_fill_preserve(cr);
  setColor(cr, {0.10, 0.18, 0.52});
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - 2.5, cy - 5.0);
  cairo_line_to(cr, cx + 3.0, cy);
  cairo_line_to(cr, cx - 2.5, cy + 5.0);
  // Round caps and joins soften the ends and the tip of the arrow. They are set before the stroke
  // because cairo reads them only then.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 2.6);
  setColor(cr, kWhite);
  cairo_stroke(cr);
}

class Writer {
 public:
  explicit Writer(std::filesystem::path folder) : folder_(std::move(folder)) {}

  void draw(const std::string& name, Size size, Transparency transparency,
            const std::function<void(Canvas&)>& painter) {
    draw(name, Canvas(size, transparency), painter);
  }

  // Takes the canvas by value, paints it and saves it before returning. The painters may therefore
  // hold references to the caller's locals.
  void draw(const std::string& name, Canvas canvas, const std::function<void(Canvas&)>& painter) {
    painter(canvas);
    const auto file = folder_ / name;
    if (!canvas.save(file)) {
      std::cerr << "mindlark_artwork: could not write " << file.string() << '\n';
      // Remembered instead of ending the run, so the other pictures are still drawn and all
      // failures are listed. main turns it into the exit status.
      failed_ = true;
      return;
    }
    std::error_code error;
    // The size is only for the message. With an error_code a failing query does not throw.
    std::cout << file.string() << " (" << std::filesystem::file_size(file, error) << " bytes)\n";
  }

  bool failed() const { return failed_; }

 private:
  std::filesystem::path folder_;
  bool failed_ = false;
};

// Writes nine pictures for a quiz: icon, background, banner, and three kinds of button in two
// states each.
void drawQuiz(Writer& writer, const QuizLook& look) {
  const std::string id(look.id);
  writer.draw(id + ".png", kIcon, Transparency::WithAlpha, [&](Canvas& c) { drawQuizIcon(c, look); });
  writer.draw(id + "_background.png", kScreen, Transparency::Opaque,
              [&](Canvas& c) { drawQuizBackground(c, look); });
  writer.draw(id + "_banner.png", kResultBanner, Transparency::WithAlpha,
              [&](Canvas& c) { drawResultBanner(c, look); });

  struct ButtonKind {
    std::string_view name;
    Size size;
    double radius;
    Rgb normal, normalDark;
  };
  // A radius of half the height gives round ends; the answer buttons have slightly rounded corners
  // instead.
  const std::array kinds{
      ButtonKind{"start", kStartButton, kStartButton.height / 2.0, look.accent, look.accentDark},
      ButtonKind{"answer", kAnswerButton, 9.0, look.button, look.buttonDark},
      ButtonKind{"result", kResultButton, kResultButton.height / 2.0, look.button, look.buttonDark},
  };
  for (const ButtonKind& kind : kinds) {
    // Gives names such as solar_system_start_normal.png, which the documents must use in exactly
    // this form.
    const std::string stem = id + "_" + std::string(kind.name);
    writer.draw(stem + "_normal.png", kind.size, Transparency::WithAlpha, [&](Canvas& c) {
      drawButton(c, kind.normal, kind.normalDark, kind.radius, ButtonState::Normal);
    });
    // The start button darkens when pressed; the others turn to the accent colour.
    const bool start = kind.name == "start";
    // The start button already has the accent colour at rest, so turning to it would show no
    // change. Its red of 1.00 in the first quiz becomes 0.88 when pressed.
    const Rgb pressed = start ? darker(look.accent, 0.12) : look.accent;
    const Rgb pressedDark = start ? darker(look.accentDark, 0.2) : look.accentDark;
    writer.draw(stem + "_highlighted.png", kind.size, Transparency::WithAlpha, [&](Canvas& c) {
      drawButton(c, pressed, pressedDark, kind.radius, ButtonState::Highlighted);
    });
  }
}

bool makeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The error is tested rather than the function's result, which is also false when the folder
  // exists already.
  if (error) std::cerr << "mindlark_artwork: cannot create " << folder.string() << ": " << error.message() << '\n';
  return !error;
}

// The sizes of the desktop's icon; an icon theme must have 48 by 48 at least.
constexpr std::array kAppIconPixels{48, 128, 256};

}  // namespace

int main(int argc, char** argv) {
  // The program's own name counts as one, so this asks for exactly two folders. A wrong call ends
  // with 2 and a failure to create or write with 1.
  if (argc != 3) {
    std::cerr << "usage: mindlark_artwork RESOURCE_FOLDER DESKTOP_FOLDER\n";
    return 2;
  }
  const std::filesystem::path resourceFolder(argv[1]), desktopFolder(argv[2]);
  // The second folder is not tried if the first fails. Both must exist before drawing, as the
  // writer does not create any.
  if (!makeFolder(resourceFolder) || !makeFolder(desktopFolder)) return 1;

  // The app's own fonts, so the question mark comes out the same whatever fonts the machine has.
  graphics::appFontConfig();
  Writer resources(resourceFolder);
  resources.draw("Background.png", kScreen, Transparency::Opaque, drawCatalogueBackground);
  resources.draw("Dummy_Icon.png", kIcon, Transparency::WithAlpha, drawPlaceholderIcon);
  resources.draw("Cell_Background.png", kRow, Transparency::WithAlpha, drawRowBackground);
  resources.draw("Cell_Arrow.png", kArrow, Transparency::WithAlpha, drawRowArrow);
  for (const QuizLook& look : kQuizzes) drawQuiz(resources, look);
  Writer desktop(desktopFolder);
  for (const int pixels : kAppIconPixels) {
    desktop.draw("mindlark-" + std::to_string(pixels) + ".png",
                 Canvas(kIcon, Transparency::WithAlpha, {pixels, pixels}), drawAppIcon);
  }
  return resources.failed() || desktop.failed() ? 1 : 0;
}
