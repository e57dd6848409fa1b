#include "platform/graphics/font_config.h"

#include <filesystem>
#include <set>
#include <string>

#include "platform/base/log.h"

namespace graphics {
namespace {

constexpr std::string_view kAppFontFiles[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-BoldItalic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
};

// fontconfig knows font folders, not files: the folders are read whole (from their caches)
// and every font but the named files is refused, so that other fonts installed beside them
// (fonts-dejavu-extra puts its faces in the same folder) never take part. The caches are
// the system's, then the user's, as in the machine's own configuration, so the app writes
// no cache that it would not have written before.
constexpr std::string_view kCacheFolders = R"(  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
)";

// DejaVu Serif and Sans come upright only: italic asked of them draws the upright face
// slanted, as desktop configurations do.
constexpr std::string_view kSlantedStandIn = R"(  <match target="font">
    <test name="slant"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times>
        <name>matrix</name>
        <matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix>
      </times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
)";

std::string configurationText(std::span<const std::string_view> files) {
  std::set<std::string> folders;
  for (const std::string_view file : files) {
    folders.insert(std::filesystem::path(file).parent_path().string());
  }
  std::string text = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
  for (const std::string& folder : folders) {
    text += "  <dir>" + folder + "</dir>\n";
  }
  text += kCacheFolders;
  text += "  <selectfont>\n    <acceptfont>\n";
  for (const std::string_view file : files) {
    text += "      <glob>";
    text += file;
    text += "</glob>\n";
  }
  text += "    </acceptfont>\n    <rejectfont><glob>*</glob></rejectfont>\n  </selectfont>\n";
  text += kSlantedStandIn;
  text += "</fontconfig>\n";
  return text;
}

}  // namespace

std::span<const std::string_view> appFontFiles() { return kAppFontFiles; }

std::set<std::string, std::less<>> fontFiles(FcConfig* config) {
  std::set<std::string, std::less<>> files;
  const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
      files.insert(reinterpret_cast<const char*>(file));
    }
  }
  return files;
}

FontConfigPtr makeFontConfig(std::span<const std::string_view> files) {
  FontConfigPtr config{FcConfigCreate()};
  // FcConfigCreate takes the machine's FONTCONFIG_SYSROOT, which would move every path.
  FcConfigSetSysRoot(config.get(), nullptr);
  const std::string text = configurationText(files);
  if (!FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue)) {
    base::log("The font configuration could not be read; text is drawn without fonts");
  }
  FcConfigBuildFonts(config.get());
  const auto loaded = fontFiles(config.get());
  for (const std::string_view file : files) {
    if (!loaded.contains(file)) {
      base::log("Font file missing or unreadable, another font stands in for it: " + std::string(file));
    }
  }
  return config;
}

FcConfig* appFontConfig() {
  static FcConfig* const config = [] {
    FcConfig* made = makeFontConfig(kAppFontFiles).release();
    // Pango starts fontconfig with the machine's configuration (parsing it on a thread of its
    // own) unless a current one is set first.
    FcConfigSetCurrent(made);
    return made;
  }();
  return config;
}

}  // namespace graphics
