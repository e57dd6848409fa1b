/*
 * Checks which font files the app's fontconfig setup exposes and how it copes with missing files,
 * a foreign system root and a family without an italic face. The tests compare sets of paths from
 * fontFiles with the list the configuration was built from, and the last one measures drawn ink.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/graphics/font.h"
#include "platform/graphics/font_config.h"
#include "platform/graphics/text_layout.h"
#include "tests/support/scoped_environment.h"

namespace graphics {
namespace {

// Copies the paths into a set, so that the order of the list does not matter in comparisons.
std::set<std::string, std::less<>> asSet(std::span<const std::string_view> files) {
  return {files.begin(), files.end()};
}

// Other fonts in the same folders (fonts-dejavu-extra puts its faces beside the app's) and
// every other font the machine's configuration knows stay out.
TEST(FontConfig, TheAppSeesExactlyItsOwnFonts) {
  EXPECT_EQ(fontFiles(appFontConfig()), asSet(appFontFiles()));
  // Fontconfig calls that are given no configuration use the current one, so it has to be the
  // app's as well.
  EXPECT_EQ(FcConfigGetCurrent(), appFontConfig());
}

TEST(FontConfig, TheFontsAreReadFromCachesThatTheNextStartFinds) {
  std::set<std::string> folders;
  for (const std::string_view file : appFontFiles()) {
    folders.insert(std::filesystem::path(file).parent_path().string());
  }
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    // FcDirCacheLoad does not scan the folder; it returns null unless a valid cache is already
    // there.
    FcCache* cache = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(folder.c_str()), appFontConfig(), nullptr);
    EXPECT_NE(cache, nullptr);
    // The caller holds a reference to the loaded cache and has to give it back.
    if (cache != nullptr) FcDirCacheUnload(cache);
  }
}

TEST(FontConfig, AMissingFileIsLoggedByItsPathAndTheOthersStay) {
  const std::string present = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::string inAFolderOfFonts = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Gone.ttf";
  const std::string inNoFolder = "/nonexistent/fonts/Gone.ttf";
  const std::vector<std::string_view> files{present, inAFolderOfFonts, inNoFolder};
  // The capture has to exist before the configuration is built, because the missing files are
  // logged during that call.
  const base::LogCapture log;
  const FontConfigPtr config = makeFontConfig(files);
  EXPECT_EQ(fontFiles(config.get()), (std::set<std::string, std::less<>>{present}));
  for (const std::string& missing : {inAFolderOfFonts, inNoFolder}) {
    EXPECT_TRUE(log.contains("Font file missing or unreadable, another font stands in for it: " + missing))
        << missing;
  }
  // One line for each missing file and none for the font that is present.
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(FontConfig, TheMachinesSystemRootMovesNoFont) {
  // Fontconfig puts this folder before the paths it reads, so honouring it would leave no font at
  // all. It must be set before the configuration is built.
  const testsupport::ScopedEnvironment sysroot("FONTCONFIG_SYSROOT", "/nonexistent");
  const FontConfigPtr config = makeFontConfig(appFontFiles());
  EXPECT_EQ(fontFiles(config.get()), asSet(appFontFiles()));
}

TEST(FontConfig, ItalicAskedOfAnUprightOnlyFamilyIsDrawnSlanted) {
  const auto inkWidth = [](const char* name) {
    TextLayout layout;
    layout.setText("I");
    layout.setFont(Font::named(name, 40));
    return layout.inkRect().width();
  };
  // A fifth of the glyph's height leans right.
  EXPECT_GT(inkWidth("Georgia-Italic"), inkWidth("Georgia") + 4);
}

}  // namespace
}  // namespace graphics
