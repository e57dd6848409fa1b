#pragma once

#include <memory>
#include <string>
#include <string_view>

typedef struct _PangoFontDescription PangoFontDescription;

namespace graphics {

enum class FontWeight { thin, light, regular, medium, bold, heavy };
enum class FontSlant { upright, italic, oblique };

// A font as documents name it, at a size in points: a small value handle. The name is kept
// as given and resolved once per process to one of the app's own fonts (font_config.h), the
// same on every machine whatever else it has installed. PostScript-style names
// ("Helvetica-Bold", "ArialMT", "TimesNewRomanPS-ItalicMT", "MarkerFelt-Thin") read as a
// family followed by style words; a family the app has no stand-in for draws in DejaVu Sans.
// A size of 0 or less (or not a number) gives the system size. A default-made font is the
// system font (Helvetica) at 17 points. Any thread may make, copy and use fonts: a face is
// resolved once, under a lock, and then only read.
class Font {
 public:
  static constexpr float kSystemFontSize = 17;
  static constexpr std::string_view kSystemFontName = "Helvetica";
  static constexpr std::string_view kBoldSystemFontName = "Helvetica-Bold";

  Font();

  static Font named(std::string_view name, float size);
  static Font system(float size);
  static Font boldSystem(float size);

  const std::string& name() const;
  float size() const;
  Font withSize(float size) const { return named(name(), size); }

  // What the name resolved to.
  const std::string& family() const;
  FontWeight weight() const;
  FontSlant slant() const;

  // For the text engine; owned by the font and shared by its copies.
  const PangoFontDescription* description() const;

  friend bool operator==(const Font& a, const Font& b) { return a.face_ == b.face_; }

  // Resolved once per name and size and shared by every font of them.
  struct Face;

 private:
  explicit Font(std::shared_ptr<const Face> face) : face_(std::move(face)) {}

  std::shared_ptr<const Face> face_;
};

}  // namespace graphics
