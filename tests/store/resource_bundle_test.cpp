/*
 * Looks up resources by name and type below a root folder and reads their bytes. The fixture lays
 * out ordinary files, a subfolder, a directory named like a resource and a file just outside the
 * root. With these the tests separate three outcomes: found, missing, and refused because of the
 * name.
 */
#include "platform/store/resource_bundle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/log.h"
#include "platform/store/files.h"
#include "tests/support/temporary_folder.h"

namespace store {
namespace {

class ResourceBundleTest : public testing::Test {
 protected:
  ResourceBundleTest() {
    std::filesystem::create_directories(root() / "sub");
    // A directory whose name fits a resource, for checking that a match by name is not enough.
    std::filesystem::create_directories(root() / "Folder.xml");
    write(root() / "Menu.xml", "<menu/>");
    write(root() / "Background.png", "png bytes");
    write(root() / "sub" / "inner.xml", "inner");
    // Really exists one level above the root, so "../secret" with type "txt" would find something
    // if it were let through.
    write(folder_.path() / "secret.txt", "outside the resources");
  }

  // Usable in the constructor body because folder_ is already initialised by then.
  std::filesystem::path root() const { return folder_.path() / "resources"; }

  static void write(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  testsupport::TemporaryFolder folder_;
};

TEST_F(ResourceBundleTest, FindsAResourceByNameAndType) {
  const ResourceBundle bundle(root());
  EXPECT_EQ(bundle.path("Menu", "xml"), root() / "Menu.xml");
  EXPECT_EQ(bundle.bytes("Menu", "xml"), base::bytesFromString("<menu/>"));
  // With an empty type the name is taken as the whole file name and no dot is added.
  EXPECT_EQ(bundle.path("Background.png", ""), root() / "Background.png");
  EXPECT_EQ(bundle.bytes("Background", "png"), base::bytesFromString("png bytes"));
}

TEST_F(ResourceBundleTest, MissingResourcesAndFoldersAreNoResource) {
  const ResourceBundle bundle(root());
  EXPECT_EQ(bundle.path("Menu", "png"), std::nullopt);
  EXPECT_EQ(bundle.bytes("Dummy_Icon", "png"), std::nullopt);
  EXPECT_EQ(bundle.path("Folder", "xml"), std::nullopt);
  EXPECT_EQ(bundle.bytes("Folder", "xml"), std::nullopt);
}

TEST_F(ResourceBundleTest, NamesThatCouldLeaveTheFolderAreRefused) {
  const ResourceBundle bundle(root());
  // "sub/inner" is refused although that file exists inside the root: any separator disqualifies a
  // name. The last one has 13 bytes, and cut at its NUL it would name the existing Menu.xml.
  const struct {
    std::string name;
    std::string type;
  } cases[] = {
      {"../secret", "txt"}, {"..", ""},       {"../secret.txt", ""}, {"sub/inner", "xml"},
      {"/etc/hostname", ""}, {"", "xml"},     {"", ""},              {".", ""},
      {"Menu", "../Menu.xml"}, {"Menu", "x/y"}, {std::string("Menu.xml\0evil", 13), ""},
  };
  base::LogCapture log;
  for (const auto& test : cases) {
    log.clear();
    EXPECT_EQ(bundle.path(test.name, test.type), std::nullopt) << test.name << " / " << test.type;
    EXPECT_EQ(bundle.bytes(test.name, test.type), std::nullopt) << test.name << " / " << test.type;
    // Name and type are judged after joining: "Menu" with "../Menu.xml" gives "Menu.../Menu.xml",
    // and an empty name with "xml" gives ".xml".
    const std::string fileName = test.type.empty() ? test.name : test.name + "." + test.type;
    EXPECT_TRUE(log.contains("Refused a resource name that is not a plain file name: " + quotedName(fileName)))
        << testing::PrintToString(log.lines());
  }
}

TEST_F(ResourceBundleTest, AResourceThatCannotBeReadIsLoggedWithItsPath) {
  const ResourceBundle bundle(root());
  // path answers nullopt for both of these, but bytes must also log why: one file does not exist,
  // the other is a directory.
  const struct {
    std::string name;
    std::errc error;
  } cases[] = {{"Dummy_Icon.png", std::errc::no_such_file_or_directory}, {"Folder.xml", std::errc::is_a_directory}};
  base::LogCapture log;
  for (const auto& test : cases) {
    log.clear();
    EXPECT_EQ(bundle.bytes(test.name, ""), std::nullopt);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Could not read " + (root() / test.name).string() + ": " +
                                                    std::make_error_code(test.error).message()});
  }
}

}  // namespace
}  // namespace store
