/*
 * Checks an installed copy of the program against the source tree and the build it came from. One
 * test compares the list of files under the prefix with the one expected, one runs the installed
 * binary and the built one and compares their first screens, and one examines the desktop entry
 * and the icons. The tests only read the prefix. What they write, such as data folders and
 * screenshots, goes to a scratch folder held by the fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "tests/support/child_process.h"
#include "tests/support/temporary_folder.h"

namespace {

const std::filesystem::path kSourceResources = std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources";
// Both the expected file list and the check of each icon's size go through these, so a size added
// here must also be installed.
constexpr int kIconPixels[] = {48, 128, 256};

// The prefix that ctest's install_prefix installs the build into before these tests.
class Install : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so prefix() is not asked to resolve a
  // folder that does not exist, which would throw.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::is_directory(MINDLARK_INSTALL_PREFIX))
        << MINDLARK_INSTALL_PREFIX << " is installed by the test install_prefix: ctest -L install runs both";
  }

  // The prefix as the installed binary sees itself in it, through any link in the path.
  std::filesystem::path prefix() const { return std::filesystem::canonical(MINDLARK_INSTALL_PREFIX); }
  std::filesystem::path scratch(const std::string& name) const { return scratch_.path() / name; }

  hosttest::ChildResult run(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& input = "") const {
    return hosttest::runChild(program, arguments, input, scratch_.path());
  }

  // The screen once the first run has settled, offline on a fresh data folder.
  graphics::RgbaPixels firstScreen(const std::string& binary, std::vector<std::string> arguments,
                                   const std::string& name) const {
    // The name gives each run its own data folder and picture, so two runs in one test need
    // different names.
    const std::filesystem::path shot = scratch(name + ".png");
    arguments.insert(arguments.end(),
                     {"--headless", "--network", "off", "--data-dir", scratch(name).string(), "--script", "-"});
    // The script reaches the program on its standard input, as "--script -" asks. It settles
    // before the screenshot, so the picture is not of a screen still changing.
    const hosttest::ChildResult result = run(binary, arguments, "settle\nscreenshot " + shot.string() + "\n");
    // An ASSERT cannot stand here, as it needs a function that returns void.
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return graphics::Image::fromFile(shot).rgba();
  }

 private:
  testsupport::TemporaryFolder scratch_;
};

// Names are relative to the folder, so trees in different places compare equal. Folders themselves
// are left out, so an empty one goes unnoticed.
std::set<std::string> filesUnder(const std::filesystem::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.insert(entry.path().lexically_relative(folder).string());
  }
  return files;
}

// The share of pixels that differ clearly from the other picture's.
double shareThatDiffers(const graphics::RgbaPixels& picture, const graphics::RgbaPixels& other) {
  std::size_t differing = 0;
  for (std::size_t pixel = 0; pixel + 3 < picture.rgba.size() && pixel + 3 < other.rgba.size(); pixel += 4) {
    // Alpha, the fourth value, is not compared. A pixel counts once, however many channels differ:
    // 10 against 51 in one channel is enough, 10 against 50 is not.
    for (std::size_t channel = 0; channel < 3; ++channel) {
      if (std::abs(picture.rgba[pixel + channel] - other.rgba[pixel + channel]) > 40) {
        ++differing;
        break;
      }
    }
  }
  return static_cast<double>(differing) / static_cast<double>(picture.rgba.size() / 4);
}

TEST_F(Install, ThePrefixHoldsTheProgramItsResourcesItsDesktopEntryAndItsIconsAndNothingElse) {
  std::set<std::string> expected = {"bin/mindlark", "share/applications/mindlark.desktop"};
  for (const int pixels : kIconPixels) {
    expected.insert("share/icons/hicolor/" + std::to_string(pixels) + "x" + std::to_string(pixels) +
                    "/apps/mindlark.png");
  }
  // Read from the source tree, so a new resource is expected in the prefix without a change here.
  for (const std::string& resource : filesUnder(kSourceResources)) expected.insert("share/mindlark/" + resource);
  EXPECT_EQ(filesUnder(prefix()), expected);
  EXPECT_EQ(std::filesystem::status(prefix() / "bin/mindlark").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
}

TEST_F(Install, TheInstalledBinaryShowsTheCatalogueFromTheResourcesUnderItsPrefixWithNoOption) {
  const std::string installed = (prefix() / "bin/mindlark").string();
  const hosttest::ChildResult help = run(installed, {"--help"});
  // The newline ends the match at the whole path, so a longer folder name does not pass.
  EXPECT_NE(help.out.find("--resources DIR=" + (prefix() / "share/mindlark").string() + "\n"), std::string::npos)
      << help.out;

  const graphics::RgbaPixels shown = firstScreen(installed, {}, "installed");
  const graphics::RgbaPixels built = firstScreen(MINDLARK_BINARY, {"--resources", kSourceResources.string()}, "built");
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 480);
  EXPECT_TRUE(shown.rgba == built.rgba) << "the installed binary draws another first screen";
  // The catalogue's rows cover most of the background.
  const graphics::RgbaPixels background = graphics::Image::fromFile(kSourceResources / "Background.png").rgba();
  // Equal screens could both be bare background. Of 320 by 480, or 153,600 pixels, more than
  // 76,800 must differ from it.
  EXPECT_GT(shareThatDiffers(shown, background), 0.5);
}

TEST_F(Install, TheDesktopEntryValidatesAndNamesTheInstalledProgramAndIcon) {
  const std::filesystem::path entry = prefix() / "share/applications/mindlark.desktop";
  ASSERT_TRUE(std::filesystem::path(MINDLARK_DESKTOP_FILE_VALIDATE).is_absolute())
      << "desktop-file-validate is missing (Debian package desktop-file-utils; scripts/setup installs it)";
  const hosttest::ChildResult validated = run(MINDLARK_DESKTOP_FILE_VALIDATE, {entry.string()});
  EXPECT_EQ(validated.exitStatus, 0);
  // It reports hints and warnings on standard output without failing.
  EXPECT_EQ(validated.out + validated.err, "");

  const std::string text = hosttest::readText(entry);
  EXPECT_THAT(text, testing::StartsWith("[Desktop Entry]\n"));
  for (const char* line : {"Type=Application\n", "Name=Mindlark\n", "Exec=mindlark\n", "Icon=mindlark\n",
                           "Categories=Game;LogicGame;\n"}) {
    // The newline in each line rules out anything after the value, such as an argument after the
    // program in Exec.
    EXPECT_THAT(text, testing::HasSubstr(line));
  }
  // The comment's wording is free, but it must start its line and not be empty.
  EXPECT_THAT(text, testing::ContainsRegex("\nComment=[^\n]+\n"));
  for (const int pixels : kIconPixels) {
    const std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
    const graphics::Image icon =
        graphics::Image::fromFile(prefix() / "share/icons/hicolor" / size / "apps/mindlark.png");
    EXPECT_EQ(icon.size(), (base::Size{static_cast<float>(pixels), static_cast<float>(pixels)})) << size;
  }
}

}  // namespace
