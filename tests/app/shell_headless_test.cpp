/*
 * Runs the built program as a child process without a display, drives it with a script file and
 * judges it from outside: by exit status, error output, screenshots, a JSON dump of the view tree
 * and the requests that reach a loopback server. Program data lives in the test's scratch folder,
 * so each test starts fresh while two runs within one test share what was stored.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "tests/support/child_process.h"
#include "tests/support/content_server.h"
#include "tests/support/temporary_folder.h"

namespace {

const std::filesystem::path kResources = std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources";

// Depth first, the node itself first.
const nlohmann::json* findNode(const nlohmann::json& node, const std::function<bool(const nlohmann::json&)>& test) {
  // The result points into the caller's tree, which must outlive it.
  if (test(node)) return &node;
  // Indexing a const JSON object needs the key to exist, so a node without children has to stop
  // here.
  if (!node.contains("children")) return nullptr;
  for (const nlohmann::json& child : node["children"]) {
    if (const nlohmann::json* found = findNode(child, test)) return found;
  }
  return nullptr;
}

// The whole text must match, not a part of it. Nodes without a text get a default instead of
// raising an error.
bool showsText(const nlohmann::json& tree, const std::string& text) {
  return findNode(tree, [&](const nlohmann::json& node) { return node.value("text", "") == text; }) != nullptr;
}

class ShellHeadlessTest : public testing::Test {
 protected:
  // Each call starts a new process on the same data folder and overwrites the previous script. The
  // script's stream is a temporary, so the file is complete before the child opens it.
  hosttest::ChildResult runScript(const std::string& script) {
    const std::filesystem::path file = scratch_.path() / "script.txt";
    std::ofstream(file) << script;
    return hosttest::runChild(MINDLARK_BINARY,
                              {"--headless", "--script", file.string(), "--data-dir", (scratch_.path() / "data").string(),
                               "--resources", kResources.string(), "--content-server", server_.origin(), "--network",
                               "off"},
                              "", scratch_.path());
  }
  std::string path(const std::string& name) const { return (scratch_.path() / name).string(); }

  testsupport::TemporaryFolder scratch_;
  testsupport::ContentServer server_;
};

TEST_F(ShellHeadlessTest, AFreshDataFolderShowsTheBackgroundAndThenTheCatalogue) {
  // The table lays its rows out in the display pass that a screenshot runs.
  const hosttest::ChildResult run = runScript("screenshot " + path("first.png") + "\nsettle\nwait 1\nscreenshot " +
                                              path("menu.png") + "\ntree " + path("tree.json") + "\nquit\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  // The first frame: the background under the status bar, which is on its way out.
  const graphics::RgbaPixels shown = graphics::Image::fromFile(path("first.png")).rgba();
  const graphics::RgbaPixels background = graphics::Image::fromFile(kResources / "Background.png").rgba();
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 480);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 40}, {160, 240}, {300, 470}}) {
    // Rows lie one after another at four bytes a pixel: (160, 240) starts at (240 * 320 + 160) * 4
    // = 307840. The same offset serves both images, so the background must be 320 pixels wide too.
    const std::size_t at = (static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)) * 4;
    for (std::size_t channel = 0; channel < 4; ++channel) {
      EXPECT_NEAR(shown.rgba[at + channel], background.rgba[at + channel], 2) << x << ", " << y;
    }
  }

  std::ifstream treeFile(path("tree.json"));
  const nlohmann::json tree = nlohmann::json::parse(treeFile);
  // Stops the test before the indexing below if either the background or the catalogue screen is
  // absent.
  ASSERT_EQ(tree["children"].size(), 2u) << tree.dump(1);
  EXPECT_EQ(tree["children"][0]["kind"], "ImageView");
  const nlohmann::json& menu = tree["children"][1];
  EXPECT_EQ(menu["kind"], "UIViewMenu");
  EXPECT_EQ(menu["frame"], nlohmann::json::parse("[0, 0, 320, 480]"));
  EXPECT_TRUE(menu["touches"].get<bool>());
  EXPECT_NE(findNode(menu, [](const nlohmann::json& node) { return node["kind"] == "TableView"; }), nullptr);
  for (const char* name : {"Solar System Trivia", "Which Dog Breed Are You?", "World Capitals Challenge",
                           "What's Your Dream Holiday?", "Animal Facts: True or False?"}) {
    EXPECT_TRUE(showsText(menu, name)) << name;
  }
  EXPECT_NE(run.err.find("Create Cache."), std::string::npos);
  // The base address is asked for once even though the run is started with "--network off".
  EXPECT_EQ(server_.receivedFor("/stackwell/omnideck_baseurl.php").size(), 1u);
}

TEST_F(ShellHeadlessTest, TheNextRunOpensTheStoredCatalogueAtOnce) {
  // Settling lets the first-run copy finish before the program quits, so the next run finds a
  // complete store.
  ASSERT_EQ(runScript("settle\nquit\n").exitStatus, 0);
  // No settle comes before the tree this time: the catalogue screen must be there without waiting
  // for background work.
  const hosttest::ChildResult run = runScript("tree " + path("tree.json") + "\nquit\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err.find("Create Cache."), std::string::npos);
  std::ifstream treeFile(path("tree.json"));
  const nlohmann::json tree = nlohmann::json::parse(treeFile);
  ASSERT_EQ(tree["children"].size(), 2u);
  EXPECT_EQ(tree["children"][1]["kind"], "UIViewMenu");
}

}  // namespace
