#include "platform/graphics/font.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <utility>

#include "platform/base/text.h"
#include "platform/graphics/text_engine.h"

namespace graphics {

// The name is resolved the first time something asks what it resolved to, so that a font
// made and replaced before anything is drawn with it (the default one of a new label) costs
// Pango no search.
struct Font::Face {
  struct Resolved {
    std::string family;
    FontWeight weight = FontWeight::regular;
    FontSlant slant = FontSlant::upright;
    FontDescriptionPtr description;
  };

  Face(std::string_view name, float size) : name(name), size(size) {}
  const Resolved& resolved() const;

  const std::string name;
  const float size;

 private:
  mutable std::once_flag resolving_;
  mutable Resolved resolved_;
};

namespace {

// Beyond this Pango's fixed-point sizes overflow; no screen shows more.
constexpr float kMaxFontSize = 4096;

struct Style {
  FontWeight weight = FontWeight::regular;
  FontSlant slant = FontSlant::upright;
};

struct StyleWord {
  std::string_view word;
  void (*apply)(Style&);
};

// Longer words first, so that "UltraLight" is not read as "Light" with a stray "Ultra".
constexpr StyleWord kStyleWords[] = {
    {"ultralight", [](Style& s) { s.weight = FontWeight::thin; }},
    {"extralight", [](Style& s) { s.weight = FontWeight::thin; }},
    {"condensed", [](Style&) {}},
    {"semibold", [](Style& s) { s.weight = FontWeight::bold; }},
    {"demibold", [](Style& s) { s.weight = FontWeight::bold; }},
    {"extrabold", [](Style& s) { s.weight = FontWeight::heavy; }},
    {"regular", [](Style&) {}},
    {"oblique", [](Style& s) { s.slant = FontSlant::oblique; }},
    {"italic", [](Style& s) { s.slant = FontSlant::italic; }},
    {"medium", [](Style& s) { s.weight = FontWeight::medium; }},
    {"light", [](Style& s) { s.weight = FontWeight::light; }},
    {"heavy", [](Style& s) { s.weight = FontWeight::heavy; }},
    {"black", [](Style& s) { s.weight = FontWeight::heavy; }},
    {"roman", [](Style&) {}},
    {"plain", [](Style&) {}},
    {"bold", [](Style& s) { s.weight = FontWeight::bold; }},
    {"thin", [](Style& s) { s.weight = FontWeight::thin; }},
    {"book", [](Style&) {}},
    {"wide", [](Style&) {}},
    {"psmt", [](Style&) {}},
    {"mt", [](Style&) {}},
    {"ps", [](Style&) {}},
};

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// "BoldItalicMT": reads the style words one after another; an unknown letter is skipped.
Style readStyle(std::string_view words) {
  Style style;
  while (!words.empty()) {
    bool matched = false;
    for (const StyleWord& candidate : kStyleWords) {
      if (base::startsWithIgnoringCase(words, candidate.word)) {
        candidate.apply(style);
        words.remove_prefix(candidate.word.size());
        matched = true;
        break;
      }
    }
    if (!matched) {
      words.remove_prefix(1);
    }
  }
  return style;
}

// "TimesNewRomanPSMT" and "Times New Roman" -> "timesnewroman": PostScript names run the
// family's words together and may end in a vendor mark; families compare without blanks
// and case, as fontconfig compares them.
std::string familyKey(std::string_view family) {
  for (std::string_view mark : {"PSMT", "MT", "PS"}) {
    if (endsWith(family, mark)) {
      family.remove_suffix(mark.size());
      break;
    }
  }
  std::string key;
  for (const char c : family) {
    if (!base::isAsciiSpace(c)) {
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return key;
}

constexpr std::string_view kLiberationSans = "Liberation Sans";
constexpr std::string_view kLiberationSerif = "Liberation Serif";
constexpr std::string_view kLiberationMono = "Liberation Mono";
constexpr std::string_view kDejaVuSans = "DejaVu Sans";
constexpr std::string_view kDejaVuSerif = "DejaVu Serif";
constexpr std::string_view kDejaVuSansMono = "DejaVu Sans Mono";

// The app's family that draws a family documents name: the metric-compatible Liberation
// face where there is one, so that text wraps where it did on the old platform, else DejaVu
// of the same kind; any other family draws in DejaVu Sans.
std::string_view appFamily(std::string_view family) {
  static const std::map<std::string, std::string_view, std::less<>> kFamilies = {
      {"helvetica", kLiberationSans},    {"helveticaneue", kLiberationSans},  {"arial", kLiberationSans},
      {"liberationsans", kLiberationSans},
      {"times", kLiberationSerif},       {"timesnewroman", kLiberationSerif}, {"liberationserif", kLiberationSerif},
      {"courier", kLiberationMono},      {"couriernew", kLiberationMono},     {"liberationmono", kLiberationMono},
      {"georgia", kDejaVuSerif},         {"palatino", kDejaVuSerif},          {"baskerville", kDejaVuSerif},
      {"cochin", kDejaVuSerif},          {"didot", kDejaVuSerif},             {"hoeflertext", kDejaVuSerif},
      {"serif", kDejaVuSerif},           {"dejavuserif", kDejaVuSerif},
      {"monospace", kDejaVuSansMono},    {"dejavusansmono", kDejaVuSansMono},
      {"dejavusans", kDejaVuSans},
  };
  const auto found = kFamilies.find(familyKey(family));
  return found == kFamilies.end() ? kDejaVuSans : found->second;
}

PangoWeight pangoWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::thin: return PANGO_WEIGHT_THIN;
    case FontWeight::light: return PANGO_WEIGHT_LIGHT;
    case FontWeight::regular: return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium: return PANGO_WEIGHT_MEDIUM;
    case FontWeight::bold: return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy: return PANGO_WEIGHT_HEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

FontWeight fontWeight(int pangoWeight) {
  if (pangoWeight < 250) return FontWeight::thin;
  if (pangoWeight < 350) return FontWeight::light;
  if (pangoWeight < 450) return FontWeight::regular;
  if (pangoWeight < 600) return FontWeight::medium;
  if (pangoWeight < 800) return FontWeight::bold;
  return FontWeight::heavy;
}

PangoStyle pangoStyle(FontSlant slant) {
  switch (slant) {
    case FontSlant::upright: return PANGO_STYLE_NORMAL;
    case FontSlant::italic: return PANGO_STYLE_ITALIC;
    case FontSlant::oblique: return PANGO_STYLE_OBLIQUE;
  }
  return PANGO_STYLE_NORMAL;
}

FontSlant fontSlant(PangoStyle style) {
  switch (style) {
    case PANGO_STYLE_ITALIC: return FontSlant::italic;
    case PANGO_STYLE_OBLIQUE: return FontSlant::oblique;
    default: return FontSlant::upright;
  }
}

// Asks the app's fonts (through Pango's font map) which face serves the request and keeps
// that face's own family, weight and slant, so that every later layout gets the same face
// without another fallback search.
Font::Face::Resolved resolve(std::string_view name, float size) {
  const std::string_view given = name.empty() ? Font::kSystemFontName : name;
  const std::size_t dash = given.find('-');
  const std::string family(appFamily(given.substr(0, dash)));
  const Style style = dash == std::string_view::npos ? Style{} : readStyle(given.substr(dash + 1));

  FontDescriptionPtr wanted{pango_font_description_new()};
  pango_font_description_set_family(wanted.get(), family.c_str());
  pango_font_description_set_weight(wanted.get(), pangoWeight(style.weight));
  pango_font_description_set_style(wanted.get(), pangoStyle(style.slant));
  pango_font_description_set_absolute_size(wanted.get(), size * PANGO_SCALE);

  std::unique_ptr<PangoFont, GObjectDeleter> loaded{
      pango_font_map_load_font(textFontMap(), textContext(), wanted.get())};
  FontDescriptionPtr actual{loaded ? pango_font_describe(loaded.get()) : pango_font_description_copy(wanted.get())};
  Font::Face::Resolved face;
  face.family = pango_font_description_get_family(actual.get());
  face.weight = fontWeight(pango_font_description_get_weight(actual.get()));
  face.slant = fontSlant(pango_font_description_get_style(actual.get()));

  face.description.reset(pango_font_description_new());
  pango_font_description_set_family(face.description.get(), face.family.c_str());
  pango_font_description_set_weight(face.description.get(), pango_font_description_get_weight(actual.get()));
  pango_font_description_set_style(face.description.get(), pango_font_description_get_style(actual.get()));
  pango_font_description_set_stretch(face.description.get(), pango_font_description_get_stretch(actual.get()));
  pango_font_description_set_absolute_size(face.description.get(), size * PANGO_SCALE);
  return face;
}

std::shared_ptr<const Font::Face> cachedFace(std::string_view name, float size) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, float>, std::shared_ptr<const Font::Face>, std::less<>> faces;
  std::lock_guard lock(mutex);
  auto key = std::make_pair(std::string(name), size);
  auto found = faces.find(key);
  if (found == faces.end()) {
    found = faces.emplace(std::move(key), std::make_shared<const Font::Face>(name, size)).first;
  }
  return found->second;
}

}  // namespace

const Font::Face::Resolved& Font::Face::resolved() const {
  std::call_once(resolving_, [this] { resolved_ = resolve(name, size); });
  return resolved_;
}

Font::Font() : Font(system(kSystemFontSize)) {}

Font Font::named(std::string_view name, float size) {
  // A size that cannot draw (a document's unreadable number reads as 0) draws at the
  // system size instead of not at all.
  return Font(cachedFace(name, size > 0 ? std::min(size, kMaxFontSize) : kSystemFontSize));
}
Font Font::system(float size) { return named(kSystemFontName, size); }
Font Font::boldSystem(float size) { return named(kBoldSystemFontName, size); }

const std::string& Font::name() const { return face_->name; }
float Font::size() const { return face_->size; }
const std::string& Font::family() const { return face_->resolved().family; }
FontWeight Font::weight() const { return face_->resolved().weight; }
FontSlant Font::slant() const { return face_->resolved().slant; }
const PangoFontDescription* Font::description() const { return face_->resolved().description.get(); }

}  // namespace graphics
