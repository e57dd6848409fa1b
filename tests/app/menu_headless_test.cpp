#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "tests/app/menu_fixture.h"
#include "tests/host/child_process.h"
#include "tests/support/content_server.h"
#include "tests/support/temporary_folder.h"

namespace {

const std::filesystem::path kResources = std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources";

void collect(const nlohmann::json& node, const std::function<bool(const nlohmann::json&)>& test,
             std::vector<const nlohmann::json*>& found) {
  if (test(node)) found.push_back(&node);
  if (!node.contains("children")) return;
  for (const nlohmann::json& child : node["children"]) collect(child, test, found);
}

std::vector<const nlohmann::json*> nodesOfKind(const nlohmann::json& tree, const std::string& kind) {
  std::vector<const nlohmann::json*> found;
  collect(
      tree, [&](const nlohmann::json& node) { return node["kind"] == kind; }, found);
  return found;
}

// The quiz names the catalogue shows, top row first: the first label of every entry that
// lies inside the table's frame.
std::vector<std::string> shownNames(const nlohmann::json& tree) {
  std::vector<std::pair<float, std::string>> rows;
  for (const nlohmann::json* entry : nodesOfKind(tree, "UIViewMenuCell")) {
    const float y = (*entry)["frame"][1].get<float>();
    if (y < 44 || y >= 480) continue;
    const std::vector<const nlohmann::json*> labels = nodesOfKind(*entry, "Label");
    if (!labels.empty()) rows.emplace_back(y, labels.front()->value("text", ""));
  }
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.second);
  return names;
}

nlohmann::json readTree(const std::filesystem::path& path) {
  std::ifstream file(path);
  return nlohmann::json::parse(file);
}

class CatalogueHeadless : public testing::Test {
 protected:
  hosttest::ChildResult runScript(const std::string& script) {
    const std::filesystem::path file = scratch_.path() / "script.txt";
    std::ofstream(file) << script;
    return hosttest::runChild(
        MINDLARK_BINARY,
        {"--headless", "--script", file.string(), "--data-dir", (scratch_.path() / "data").string(), "--resources",
         kResources.string(), "--content-server", server_.origin(), "--ad-server", server_.origin(), "--network", "on"},
        "", scratch_.path());
  }
  std::filesystem::path path(const std::string& name) const { return scratch_.path() / name; }

  testsupport::TemporaryFolder scratch_;
  testsupport::ContentServer server_;
};

TEST_F(CatalogueHeadless, ANewUserSeesTheStyledCatalogueSwitchesItsOrderAndOpensAQuiz) {
  // The server's catalogue keeps the bundled quizzes and ranks them anew.
  std::string reply = menutest::bundledCatalogue();
  const std::string popularity =
      reply.substr(reply.find("<popularity>"), reply.find("</popularity>") - reply.find("<popularity>") + 13);
  reply.replace(reply.find(popularity), popularity.size(),
                menutest::listElement(
                    "popularity", {"world_capitals", "solar_system", "animal_facts", "dog_breed", "dream_holiday"}));
  server_.serve(std::string(menutest::kMenuPath), reply);

  const hosttest::ChildResult run = runScript(
      "settle\n"
      "screenshot " +
      path("catalogue.png").string() +
      "\n"
      "tree " +
      path("popular.json").string() +
      "\n"
      "tap 200 22\n"
      "settle\n"
      "screenshot " +
      path("newest.png").string() +
      "\n"
      "tree " +
      path("newest.json").string() +
      "\n"
      "tap 160 84\n"
      "settle\n"
      "tree " +
      path("quiz.json").string() +
      "\n"
      "quit\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_EQ(server_.receivedFor(std::string(menutest::kMenuPath)).size(), 1u);
  EXPECT_EQ(server_.receivedFor(std::string(menutest::kMenuPath))[0].parameters.at("version"), "1");

  const nlohmann::json popular = readTree(path("popular.json"));
  EXPECT_EQ(shownNames(popular),
            (std::vector<std::string>{"World Capitals Challenge", "Solar System Trivia", "Animal Facts: True or False?",
                                      "Which Dog Breed Are You?", "What's Your Dream Holiday?"}));
  const std::vector<const nlohmann::json*> switches = nodesOfKind(popular, "SegmentedControl");
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ((*switches[0])["text"], "Most Popular | Newest");

  // Styled rows: every card is light over the dark backdrop, and the toolbar is tinted blue.
  const graphics::RgbaPixels shown = graphics::Image::fromFile(path("catalogue.png")).rgba();
  auto pixel = [&](int x, int y, int channel) {
    return shown.rgba[(static_cast<std::size_t>(y) * 320 + x) * 4 + channel];
  };
  for (int row = 0; row < 5; ++row) EXPECT_GT(pixel(200, 44 + 80 * row + 72, 0), 200) << row;
  EXPECT_LT(pixel(160, 4, 0), pixel(160, 4, 2));

  EXPECT_EQ(
      shownNames(readTree(path("newest.json"))),
      (std::vector<std::string>{"Animal Facts: True or False?", "World Capitals Challenge",
                                "What's Your Dream Holiday?", "Which Dog Breed Are You?", "Solar System Trivia"}));
  EXPECT_NE(run.err.find("Sort: Newest."), std::string::npos);

  const nlohmann::json quiz = readTree(path("quiz.json"));
  const std::vector<const nlohmann::json*> players = nodesOfKind(quiz, "UIViewQuiz");
  ASSERT_EQ(players.size(), 1u) << run.err;
  EXPECT_EQ((*players[0])["frame"], nlohmann::json::parse("[0, 0, 320, 480]"));
  EXPECT_EQ(nodesOfKind(quiz, "UIViewMenu").front()->at("frame"), nlohmann::json::parse("[-320, 0, 320, 480]"));
}

}  // namespace
