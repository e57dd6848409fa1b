#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace graphics {

struct FontConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using FontConfigPtr = std::unique_ptr<FcConfig, FontConfigDeleter>;

// The font files the app draws with: those of fonts-liberation2 and fonts-dejavu-core.
std::span<const std::string_view> appFontFiles();

// A fontconfig configuration that holds exactly these files and none of the machine's
// configuration (FONTCONFIG_FILE, FONTCONFIG_PATH, FONTCONFIG_SYSROOT and the user's own
// play no part), so that a name resolves to the same face on every machine. The fonts are
// read from fontconfig's caches of their folders: the system's, or else the user's, which
// fontconfig fills the one time a folder has no valid cache. Italic asked of a family that
// has upright faces only draws them slanted. Every file that is missing or unreadable is
// logged by its path; text in its family is then drawn in another of the files.
FontConfigPtr makeFontConfig(std::span<const std::string_view> files);

// The files of the fonts that a configuration holds.
std::set<std::string, std::less<>> fontFiles(FcConfig* config);

// The configuration of appFontFiles(), made once per process and made fontconfig's current
// one, so that nothing in the process reads the machine's configuration.
FcConfig* appFontConfig();

}  // namespace graphics
