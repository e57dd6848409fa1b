#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/graphics/image.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace graphics {
namespace {

// The fonts the app draws with are its own: a machine whose configuration maps the names
// documents use to another face changes no pixel of a first start's catalogue and quiz.
class MachineFonts : public testing::Test {
 protected:
  struct Screens {
    RgbaPixels catalogue;
    RgbaPixels quiz;
  };

  // A fresh start, offline: the catalogue, then the first quiz opened from it.
  Screens firstStart(const std::string& run) {
    const std::filesystem::path folder = scratch_.path() / run;
    std::filesystem::create_directory(folder);
    const std::filesystem::path catalogue = folder / "catalogue.png";
    const std::filesystem::path quiz = folder / "quiz.png";
    const std::string script = "settle\nscreenshot " + catalogue.string() + "\ntap 160 84\nsettle\nscreenshot " +
                               quiz.string() + "\nquit\n";
    const hosttest::ChildResult result = hosttest::runChild(
        MINDLARK_BINARY,
        {"--headless", "--script", "-", "--data-dir", (folder / "data").string(), "--network", "off",
         "--content-server", "http://127.0.0.1:9"},
        script, folder);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return {Image::fromFile(catalogue).rgba(), Image::fromFile(quiz).rgba()};
  }

  testsupport::TemporaryFolder scratch_;
};

TEST_F(MachineFonts, AForeignConfigurationChangesNoPixel) {
  Screens plain, foreign;
  {
    const testsupport::ScopedEnvironment machine("FONTCONFIG_FILE", std::nullopt);
    plain = firstStart("plain");
  }
  {
    const testsupport::ScopedEnvironment machine("FONTCONFIG_FILE", MINDLARK_TEST_FIXTURES "/foreign_fonts.conf");
    foreign = firstStart("foreign");
  }

  ASSERT_EQ(plain.catalogue.width, 320);
  ASSERT_EQ(plain.quiz.width, 320);
  EXPECT_FALSE(plain.catalogue.rgba == plain.quiz.rgba) << "the quiz did not open";
  EXPECT_TRUE(foreign.catalogue.rgba == plain.catalogue.rgba);
  EXPECT_TRUE(foreign.quiz.rgba == plain.quiz.rgba);
}

}  // namespace
}  // namespace graphics
