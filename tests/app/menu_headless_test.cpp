/*
 * Runs the application's binary as a child process, drives it with a script of taps, drags and
 * waits, and judges it by the view trees and screenshots the script has written. A test prepares
 * the server's catalogue first, because the whole run is over when runScript returns. The JSON
 * trees are then searched by node kind and turned into the names shown or the table's scroll
 * offset, while the screenshots are checked pixel by pixel. Both use window coordinates on a
 * screen of 320 by 480 points, with the table starting at y 44.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "tests/app/menu_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/content_server.h"
#include "tests/support/temporary_folder.h"

namespace {

const std::filesystem::path kResources = std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources";

// Walks depth first and takes a parent before its children, so the first match is also the first
// in the tree's order. The results point into the caller's tree and are valid only as long as it
// lives; with a temporary tree, use them within the same expression.
void collect(const nlohmann::json& node, const std::function<bool(const nlohmann::json&)>& test,
             std::vector<const nlohmann::json*>& found) {
  if (test(node)) found.push_back(&node);
  if (!node.contains("children")) return;
  for (const nlohmann::json& child : node["children"]) collect(child, test, found);
}

std::vector<const nlohmann::json*> nodesOfKind(const nlohmann::json& tree, const std::string& kind) {
  // The root itself can match too. Every node visited must have a "kind", since a const lookup of
  // a missing key is undefined.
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
    // Tests the entry's top edge only. At rest, rows of 80 points have their tops at 44, 124, 204,
    // 284, 364 and 444, so a sixth row counts although just 36 points of it show, while a row
    // partly scrolled off above is left out.
    if (y < 44 || y >= 480) continue;
    const std::vector<const nlohmann::json*> labels = nodesOfKind(*entry, "Label");
    if (!labels.empty()) rows.emplace_back(y, labels.front()->value("text", ""));
  }
  // The tree's order need not be the order on screen, so the rows are sorted by their y.
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.second);
  return names;
}

// A missing or malformed file makes the parser throw, which ends the test as a failure.
nlohmann::json readTree(const std::filesystem::path& path) {
  std::ifstream file(path);
  return nlohmann::json::parse(file);
}

// Each test has its own temporary folder, and the data folder inside it holds nothing from an
// earlier run, so the application starts as it does for a new user. The one server answers for
// both content and advertisements.
class CatalogueHeadless : public testing::Test {
 protected:
  hosttest::ChildResult runScript(const std::string& script) {
    const std::filesystem::path file = scratch_.path() / "script.txt";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely written before the child starts.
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
  // The 13 is the length of "</popularity>", so the cut takes in the closing tag and the
  // replacement puts a whole element in its place.
  const std::string popularity =
      reply.substr(reply.find("<popularity>"), reply.find("</popularity>") - reply.find("<popularity>") + 13);
  reply.replace(reply.find(popularity), popularity.size(),
                menutest::listElement(
                    "popularity", {"world_capitals", "solar_system", "animal_facts", "dog_breed", "dream_holiday"}));
  server_.serve(std::string(menutest::kMenuPath), reply);

  // The tap at y 22 falls on the toolbar's order switch, above the table. The tap at y 84 falls in
  // the first row, which spans 44 to 124. Settling after each tap lets the change finish before it
  // is recorded.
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
  // The count is asserted, not merely expected, because the next line reads the first request.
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
  // Takes a screenshot 320 pixels wide, one pixel to a point, with four bytes per pixel; channel 0
  // is red and 2 is blue.
  auto pixel = [&](int x, int y, int channel) {
    return shown.rgba[(static_cast<std::size_t>(y) * 320 + x) * 4 + channel];
  };
  // Samples 72 points down each row, 8 above its lower edge: y is 116 for the first row and 436
  // for the fifth.
  for (int row = 0; row < 5; ++row) EXPECT_GT(pixel(200, 44 + 80 * row + 72, 0), 200) << row;
  EXPECT_LT(pixel(160, 4, 0), pixel(160, 4, 2));

  // The reply left the newest list alone, so this is the bundled order.
  EXPECT_EQ(
      shownNames(readTree(path("newest.json"))),
      (std::vector<std::string>{"Animal Facts: True or False?", "World Capitals Challenge",
                                "What's Your Dream Holiday?", "Which Dog Breed Are You?", "Solar System Trivia"}));
  EXPECT_NE(run.err.find("Sort: Newest."), std::string::npos);

  const nlohmann::json quiz = readTree(path("quiz.json"));
  const std::vector<const nlohmann::json*> players = nodesOfKind(quiz, "UIViewQuiz");
  ASSERT_EQ(players.size(), 1u) << run.err;
  EXPECT_EQ((*players[0])["frame"], nlohmann::json::parse("[0, 0, 320, 480]"));
  // The catalogue stays in the tree, moved one screen width to the left of the quiz.
  EXPECT_EQ(nodesOfKind(quiz, "UIViewMenu").front()->at("frame"), nlohmann::json::parse("[-320, 0, 320, 480]"));
}

// A finger that flicks the table upwards from y: six moves of 15 points a frame, let go
// still moving (about 940 points a second).
std::string flickUp(int y) {
  std::string script = "press 160 " + std::to_string(y) + "\n";
  // The wait before each move puts time between the finger's positions, which gives it a speed.
  // The release follows the last move at the same place with no wait: from 440 the moves end at
  // 350, and so does the release.
  for (int move = 1; move <= 6; ++move) script += "wait 0.016\nmove 160 " + std::to_string(y - 15 * move) + "\n";
  return script + "release 160 " + std::to_string(y - 90) + "\n";
}

// How far the table is scrolled, from where an entry shows: rows are 80 points, the first
// at the top of the table (y 44); `order` holds the names top row first.
float tableOffset(const nlohmann::json& tree, const std::vector<std::string>& order) {
  for (const nlohmann::json* entry : nodesOfKind(tree, "UIViewMenuCell")) {
    const std::vector<const nlohmann::json*> labels = nodesOfKind(*entry, "Label");
    if (labels.empty()) continue;
    const auto row = std::find(order.begin(), order.end(), labels.front()->value("text", ""));
    if (row == order.end()) continue;
    // The offset is the row's resting place less its present one. The third row rests at 44 + 80 *
    // 2 = 204, so if it is found at 129 the table has scrolled 75. All rows move together, so the
    // first entry recognised is enough.
    return 44 + 80 * static_cast<float>(row - order.begin()) - (*entry)["frame"][1].get<float>();
  }
  // Records the failure without stopping the test; the zero is only there to return something.
  ADD_FAILURE() << "no entry shows";
  return 0;
}

TEST_F(CatalogueHeadless, ANewUserFlicksALongCatalogueAndSeesItGlideOnWithItsBar) {
  // The server's catalogue has grown to seventeen quizzes, more than the table shows.
  std::string reply = menutest::bundledCatalogue();
  std::string quizzes;
  std::vector<std::string> identities = {"dog_breed", "dream_holiday", "solar_system", "animal_facts",
                                         "world_capitals"};
  for (int extra = 1; extra <= 12; ++extra) {
    identities.push_back("extra_" + std::to_string(extra));
    quizzes += menutest::quizElement(server_.origin(), identities.back());
  }
  reply.insert(reply.find("</quizzes>"), quizzes);
  for (const char* list : {"popularity", "newest"}) {
    const std::size_t begin = reply.find(std::string("<") + list + ">");
    // The 3 counts the characters of "</" and ">" around the name, so the end lies just past the
    // closing tag. Positions are looked up anew for each list, as the previous replacement has
    // shifted the text.
    const std::size_t end = reply.find(std::string("</") + list + ">") + std::string(list).size() + 3;
    reply.replace(begin, end - begin, menutest::listElement(list, identities));
  }
  server_.serve(std::string(menutest::kMenuPath), reply);

  // The short wait after the flick catches the table in mid-glide; settling then lets it come to
  // rest.
  const hosttest::ChildResult run = runScript("settle\ntree " + path("rest.json").string() + "\nscreenshot " +
                                              path("rest.png").string() + "\n" + flickUp(440) +
                                              "wait 0.2\ntree " + path("gliding.json").string() +
                                              "\nscreenshot " + path("gliding.png").string() + "\nsettle\ntree " +
                                              path("still.json").string() + "\nscreenshot " +
                                              path("still.png").string() + "\nquit\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The five bundled quizzes in their order, then the new ones.
  std::vector<std::string> order = shownNames(readTree(path("rest.json")));
  ASSERT_EQ(order.size(), 6u) << "five rows and part of a sixth";
  // The sixth row is the first of the new quizzes, which the loop below adds again; dropping it
  // here keeps the list at 5 + 12 = 17 names without a duplicate.
  order.pop_back();
  for (int extra = 1; extra <= 12; ++extra) order.push_back("Name extra_" + std::to_string(extra));
  EXPECT_EQ(tableOffset(readTree(path("rest.json")), order), 0);

  // The finger took the rows 75 points up; the glide carried them on, and on until it stopped.
  const float gliding = tableOffset(readTree(path("gliding.json")), order);
  const float still = tableOffset(readTree(path("still.json")), order);
  EXPECT_GT(gliding, 75 + 100);
  EXPECT_GT(still, gliding + 200);
  // The table is 480 - 44 = 436 points high, so its furthest offset is 1360 - 436 = 924. Staying
  // under it shows that the glide died away by itself and was not stopped by the end.
  EXPECT_LT(still, 80 * 17 - 436) << "short of the end";
  EXPECT_EQ(nodesOfKind(readTree(path("still.json")), "UIViewQuiz").size(), 0u) << "the flick opened no quiz";

  // Over the backdrop at the right edge, the bar darkens a stretch of the table while it
  // glides, and is gone once the table is still.
  const graphics::RgbaPixels before = graphics::Image::fromFile(path("rest.png")).rgba();
  const auto darkened = [&](const std::string& name) {
    const graphics::RgbaPixels shown = graphics::Image::fromFile(path(name)).rgba();
    int rows = 0;
    for (int y = 44; y < 480; ++y) {
      const std::size_t at = (static_cast<std::size_t>(y) * 320 + 316) * 4;
      // Compares the blue channel four pixels in from the right edge. The margin of 12 ignores
      // slight differences, and the sum is done in int, so a bright byte does not wrap.
      rows += shown.rgba[at + 2] + 12 < before.rgba[at + 2] ? 1 : 0;
    }
    return rows;
  };
  // The bar's share comes to 436 * 436 / 1360, about 140 points; the limit leaves room for its
  // ends.
  EXPECT_GT(darkened("gliding.png"), 100) << "about 436 / 1360 of the table's height";
  EXPECT_EQ(darkened("still.png"), 0);
}

// Five rows take 400 of the table's 436 points, so there is nothing to scroll to, and any offset
// is a pull beyond the end that has to return to zero.
TEST_F(CatalogueHeadless, TheBundledCatalogueFitsItsTableYetGivesUnderAFlickAndSpringsBack) {
  server_.serve(std::string(menutest::kMenuPath), menutest::bundledCatalogue());
  const hosttest::ChildResult run =
      runScript("settle\ntree " + path("rest.json").string() + "\n" + flickUp(300) + "wait 0.05\ntree " +
                path("pulled.json").string() + "\nsettle\ntree " + path("still.json").string() + "\nquit\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> order = shownNames(readTree(path("rest.json")));
  ASSERT_EQ(order.size(), 5u);
  const float pulled = tableOffset(readTree(path("pulled.json")), order);
  EXPECT_GT(pulled, 10);
  EXPECT_LT(pulled, 75) << "a fraction of the finger's way";
  EXPECT_EQ(tableOffset(readTree(path("still.json")), order), 0);
  EXPECT_EQ(nodesOfKind(readTree(path("still.json")), "UIViewQuiz").size(), 0u) << "the flick opened no quiz";
}

}  // namespace
