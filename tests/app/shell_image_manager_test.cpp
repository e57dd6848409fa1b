/*
 * Checks how the image store caches decoded pictures by key, working on a small resource folder
 * that the fixture fills before the application environment starts. The tests have two ways to
 * tell a cached answer from a fresh load: the surface pointer, which is equal only for a shared
 * picture, and the number of "Filename: " lines in the captured log, which grows by one at each
 * load. The parameterised suite runs the same sequence over names that give no picture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/UIImageManager.h"
#include "platform/base/log.h"
#include "tests/support/app_environment.h"
#include "tests/support/temporary_folder.h"

namespace {

// Resources of the test's own: a real picture under a few names, and a file that is none.
class ShellImageManagerTest : public testing::Test {
 protected:
  // Calling options() here relies on resources_ being declared before environment_: members are
  // built in declaration order, so the folder exists when the files are copied into it.
  ShellImageManagerTest() : environment_(options()) {}

  testsupport::AppEnvironment::Options options() {
    const std::filesystem::path source = std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources";
    std::filesystem::copy_file(source / "Background.png", resources_.path() / "Background.png");
    std::filesystem::copy_file(source / "Dummy_Icon.png", resources_.path() / "Dummy_Icon.png");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // environment is built.
    std::ofstream(resources_.path() / "Broken.png") << "not a picture";
    testsupport::AppEnvironment::Options options;
    options.resources = resources_.path();
    return options;
  }

  int filenameLines() {
    const auto lines = log_.lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [](const std::string& line) { return line.starts_with("Filename: "); }));
  }

  testsupport::TemporaryFolder resources_;
  testsupport::AppEnvironment environment_;
  base::LogCapture log_;
  UIImageManager images_;
};

TEST_F(ShellImageManagerTest, ThePictureOfAKeyIsLoadedOnceAndShared) {
  const graphics::Image first = images_.getImage("Background.png", "background");
  const graphics::Image second = images_.getImage("Background.png", "background");
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(first.surface(), second.surface()) << "one decoded image for every view";
  EXPECT_EQ(first.size(), (base::Size{320, 480}));
  EXPECT_EQ(filenameLines(), 1);
  EXPECT_TRUE(log_.contains("Filename: Background.png"));
}

TEST_F(ShellImageManagerTest, AnotherFileUnderTheKeyReplacesThePicture) {
  const graphics::Image background = images_.getImage("Background.png", "background");
  const graphics::Image icon = images_.getImage("Dummy_Icon.png", "background");
  EXPECT_EQ(filenameLines(), 2);
  EXPECT_NE(icon.surface(), background.surface());
  // The replacement is now what the key holds, so this call loads nothing and the count stays at
  // 2.
  EXPECT_EQ(images_.getImage("Dummy_Icon.png", "background").surface(), icon.surface());
  EXPECT_EQ(filenameLines(), 2);
  EXPECT_FALSE(background.isEmpty()) << "a view that shows the old picture keeps it";
}

TEST_F(ShellImageManagerTest, TwoKeysLoadTheSameFileTwice) {
  const graphics::Image one = images_.getImage("Dummy_Icon.png", "dummy_icon");
  const graphics::Image two = images_.getImage("Dummy_Icon.png", "other");
  EXPECT_EQ(filenameLines(), 2);
  EXPECT_NE(one.surface(), two.surface());
}

TEST_F(ShellImageManagerTest, TheTypeIsAlwaysPngWhateverTheExtension) {
  EXPECT_FALSE(images_.getImage("Background.jpg", "a").isEmpty());
  // No file with this name or the .jpg one was copied, so a picture can only come from
  // Background.png.
  EXPECT_FALSE(images_.getImage("Background.xyz", "b").isEmpty());
  EXPECT_EQ(images_.getImage("Background.jpg", "a").size(), (base::Size{320, 480}));
}

// None of these names a picture: each gives the empty image and leaves nothing under the key,
// so the next call with the same name tries again.
class ShellImageManagerFaultTest : public ShellImageManagerTest, public testing::WithParamInterface<std::string> {};

TEST_P(ShellImageManagerFaultTest, ANameThatGivesNoPictureStoresNothing) {
  const graphics::Image held = images_.getImage("Background.png", "key");
  ASSERT_FALSE(held.isEmpty());
  // The first failing call drops the held picture and the second finds nothing stored. Each call
  // logs a line: 1 for the good picture, 2 and 3 for the failures, 4 for the reload.
  EXPECT_TRUE(images_.getImage(GetParam(), "key").isEmpty());
  EXPECT_TRUE(images_.getImage(GetParam(), "key").isEmpty());
  EXPECT_EQ(filenameLines(), 3) << "nothing was kept for the name";
  EXPECT_NE(images_.getImage("Background.png", "key").surface(), nullptr);
  EXPECT_EQ(filenameLines(), 4) << "the old picture was given up with the key";
}

// Broken.png exists but does not decode, and the two names with a folder part give nothing
// although a Background.png is among the resources.
INSTANTIATE_TEST_SUITE_P(Names, ShellImageManagerFaultTest,
                         testing::Values("", "a", "abc", ".png", "Missing.png", "Broken.png", "../resources/Background.png",
                                         "sub/Background.png", "..png"));

}  // namespace
