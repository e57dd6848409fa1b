/*
 * Plays the bundled quizzes in the real program by writing a script of taps, waits, screenshots
 * and tree dumps, running it in a child process and reading the dumps afterwards. A first run
 * dumps the catalogue, which tells where each row lies; the positions inside a quiz come from its
 * settings document, and the number of questions from its quiz document. From these the test
 * writes one long script for a second run. Checking starts only after that run has ended, so the
 * script cannot react to what it meets and its counts and positions must be right beforehand.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/numbers.h"
#include "platform/xml/XMLNode.h"
#include "tests/support/temporary_folder.h"

// The built program, driven headless by a script as a new user would play: every bundled quiz
// is opened from the catalogue, played to its result and left with "Try Another?". The
// screenshots stay beside the test program (quiz_headless_screens/) for a person to look at.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kResources = fs::path(MINDLARK_SOURCE_DIR) / "resources";

fs::path testProgramFolder() {
  std::error_code error;
  // The error code overload does not throw: if the link cannot be read the path is empty.
  return fs::read_symlink("/proc/self/exe", error).parent_path();
}

// The program sits at the top of the build folder, two levels above this test program.
fs::path programPath() { return testProgramFolder().parent_path().parent_path() / "mindlark"; }

std::string readText(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, not as an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

xml::XMLNode document(const std::string& file, std::string_view root) {
  return xml::XMLNode::parseString(readText(kResources / file), root);
}

struct Point {
  float x = 0;
  float y = 0;
};

float number(const xml::XMLNode& node, int position) {
  // Attributes are taken by position, so their order in the documents matters and their names do
  // not.
  return base::narrowToFloat(base::readDouble(node.attributeValue(position)));
}

Point centre(float x, float y, float width, float height) { return {x + width / 2, y + height / 2}; }

// Where the documents place what a player taps.
struct QuizLayout {
  std::string identity;
  std::string name;
  int questionsPerRun = 0;
  Point start;
  Point firstAnswer;
  Point tryAnother;
  std::vector<std::string> resultTitles;
};

// Turns one catalogue entry into tap points and expectations. The entry's first attribute names
// the two documents to read, and its third is the title by which the row is found later.
QuizLayout layoutOf(const xml::XMLNode& catalogueEntry) {
  QuizLayout layout;
  layout.identity = catalogueEntry.attributeValue(0);
  layout.name = catalogueEntry.attributeValue(2);
  const xml::XMLNode settings = document(layout.identity + "_settings.xml", "settings");
  const xml::XMLNode quiz = document(layout.identity + "_quiz.xml", "quiz");

  const xml::XMLNode start = settings.childNode("start_page").childNode("button").childNode("coordinates");
  layout.start = centre(number(start, 0), number(start, 1), number(start, 2), number(start, 3));
  // The answers move into the scroll area as far as the area lies from the page's corner, so
  // the first one shows where the document puts it.
  const xml::XMLNode answer = settings.childNode("question_page").childNode("button").childNode("coordinates");
  layout.firstAnswer = centre(number(answer, 0), number(answer, 1), number(answer, 2), number(answer, 3));
  const xml::XMLNode result = settings.childNode("result_page").childNode("button").childNode("coordinates");
  // The coordinates hold x, y, width, height and gap, and the second button sits one width and one
  // gap to the right of the first. With 20, 400, 130, 40 and 20 its left edge is at 170 and its
  // centre at (235, 420).
  layout.tryAnother = centre(number(result, 0) + number(result, 2) + number(result, 4), number(result, 1),
                             number(result, 2), number(result, 3));

  const xml::XMLNode questions = quiz.childNode("questions");
  layout.questionsPerRun = questions.childCount();
  if (questions.attributeCount() > 0 && !questions.attributeValue(0).empty()) {
    // The attribute can only lower the count: of 10 questions, "3" plays 3, "20" plays 10, and an
    // empty or absent value plays all 10.
    layout.questionsPerRun = std::min(layout.questionsPerRun, base::readInt32(questions.attributeValue(0)));
  }
  const xml::XMLNode results = quiz.childNode("results");
  for (int i = 0; i < results.childCount(); ++i)
    layout.resultTitles.push_back(results.childNodeAt(i).attributeValue(0));
  return layout;
}

std::vector<QuizLayout> bundledQuizzes() {
  std::vector<QuizLayout> quizzes;
  const xml::XMLNode list = document("Menu.xml", "menu").childNode("quizzes");
  for (int i = 0; i < list.childCount(); ++i) quizzes.push_back(layoutOf(list.childNodeAt(i)));
  return quizzes;
}

void walk(const json& view, const std::function<void(const json&)>& visit) {
  // A parent is visited before its children, and children in their dumped order; this defines
  // which view findView returns as the first.
  visit(view);
  if (view.contains("children")) {
    for (const json& child : view["children"]) walk(child, visit);
  }
}

// The first view of the kind (and text, when given) in the dumped tree.
std::optional<json> findView(const json& tree, const std::string& kind, const std::string& text = {}) {
  std::optional<json> found;
  walk(tree, [&](const json& view) {
    // The walk cannot be stopped early, so once a match is stored the remaining views are passed
    // over.
    if (found || view.value("kind", "") != kind) return;
    if (!text.empty() && view.value("text", "") != text) return;
    found = view;
  });
  return found;
}

std::vector<std::string> textsOf(const json& tree, const std::string& kind) {
  std::vector<std::string> texts;
  walk(tree, [&](const json& view) {
    // A view without an alpha entry counts as opaque. Only the view's own alpha is looked at, not
    // that of its parents.
    if (view.value("kind", "") == kind && view.contains("text") && view.value("alpha", 1.0) > 0) {
      texts.push_back(view["text"]);
    }
  });
  return texts;
}

// Parsing throws on empty text, so a dump that the program never wrote fails the test here.
json readTree(const fs::path& path) { return json::parse(readText(path)); }

// A result title as the page shows it: "#score#" stands for the run's score.
bool showsResult(const std::string& shown, const std::vector<std::string>& titles) {
  for (const std::string& title : titles) {
    std::string pattern;
    for (std::size_t at = 0; at < title.size();) {
      if (title.compare(at, 7, "#score#") == 0) {
        pattern += "-?[0-9]+";
        at += 7;
      } else {
        const char c = title[at++];
        // Characters with a meaning in regular expressions are escaped; otherwise the question
        // mark in a title would make the letter before it optional.
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
      }
    }
    // The whole label has to match, so a title that is merely part of a longer text does not
    // count.
    if (std::regex_match(shown, std::regex(pattern))) return true;
  }
  return false;
}

class QuizHeadlessTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(programPath())) GTEST_SKIP() << "the program is not built: " << programPath();
    screens_ = testProgramFolder() / "quiz_headless_screens";
    // Dumps from an earlier run are removed, so the checks cannot pass on old files.
    fs::remove_all(screens_);
    fs::create_directories(screens_);
  }

  // Runs the program on a fresh data folder; the exit status.
  int run(const std::string& script, const std::string& name) {
    // Lives until this method returns, so each run starts without data from the one before.
    testsupport::TemporaryFolder data;
    const fs::path scriptFile = screens_ / (name + ".script");
    // The unnamed stream is closed at the end of this statement, which puts the whole script on
    // disk before the program starts.
    std::ofstream(scriptFile) << script;
    const std::string command = programPath().string() + " --headless --script '" + scriptFile.string() +
                                "' --data-dir '" + data.path().string() + "' --resources '" + kResources.string() +
                                "' --network off --content-server http://127.0.0.1:9 2>'" +
                                (screens_ / (name + ".log")).string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, from which the exit code has to be unpacked; -1 means
    // there was no normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path screens_;
};

TEST_F(QuizHeadlessTest, EveryBundledQuizPlaysFromTheCatalogueToItsResultAndBack) {
  // The table makes its rows in the display pass, which a screenshot runs.
  ASSERT_EQ(run("settle\nwait 2\nscreenshot " + (screens_ / "00_catalogue.png").string() + "\ntree " +
                    (screens_ / "catalogue.json").string() + "\n",
                "catalogue"),
            0);
  const json catalogue = readTree(screens_ / "catalogue.json");
  const std::vector<QuizLayout> quizzes = bundledQuizzes();
  ASSERT_EQ(quizzes.size(), 5u);

  std::ostringstream script;
  script << "settle\nwait 2\n";
  for (const QuizLayout& quiz : quizzes) {
    // The row is found by the label that shows the quiz's name, and its dumped frame (x, y, width,
    // height) is used directly as screen coordinates for the tap at its centre.
    const std::optional<json> row = findView(catalogue, "Label", quiz.name);
    ASSERT_TRUE(row) << "no catalogue row shows " << quiz.name;
    const json frame = (*row)["frame"];
    const fs::path folder = screens_ / quiz.identity;
    fs::create_directories(folder);
    const auto at = [](Point point) { return std::to_string(point.x) + " " + std::to_string(point.y); };
    script << "# " << quiz.name << "\n"
           << "tap " << frame[0].get<float>() + frame[2].get<float>() / 2 << " "
           << frame[1].get<float>() + frame[3].get<float>() / 2 << "\nwait 1.5\n"
           << "screenshot " << (folder / "01_start.png").string() << "\n"
           << "tap " << at(quiz.start) << "\nwait 1\n";
    // The number of rounds must equal the questions of a run. With one too few the publish
    // question would not be up when "alert 1" comes; with one too many the tap would fall on the
    // alert.
    for (int question = 1; question <= quiz.questionsPerRun; ++question) {
      script << "screenshot " << (folder / ("02_question_" + std::to_string(question) + ".png")).string() << "\n"
             << "tree " << (folder / ("02_question_" + std::to_string(question) + ".json")).string() << "\n"
             << "tap " << at(quiz.firstAnswer) << "\nwait 1\n";
    }
    script << "screenshot " << (folder / "03_publish_question.png").string() << "\n"
           << "alert 1\nwait 0.5\n"
           << "screenshot " << (folder / "04_result.png").string() << "\n"
           << "tree " << (folder / "04_result.json").string() << "\n"
           << "tap " << at(quiz.tryAnother) << "\nwait 1\n"
           << "tree " << (folder / "05_back.json").string() << "\n";
  }
  script << "screenshot " << (screens_ / "99_catalogue_again.png").string() << "\nquit\n";
  // On failure the start of the program's log, at most 2000 characters, is shown with the message.
  ASSERT_EQ(run(script.str(), "play"), 0) << readText(screens_ / "play.log").substr(0, 2000);

  for (const QuizLayout& quiz : quizzes) {
    SCOPED_TRACE(quiz.identity);
    const fs::path folder = screens_ / quiz.identity;
    for (int question = 1; question <= quiz.questionsPerRun; ++question) {
      const json tree = readTree(folder / ("02_question_" + std::to_string(question) + ".json"));
      EXPECT_TRUE(findView(tree, "UIViewQuestion")) << "question " << question;
    }
    const json result = readTree(folder / "04_result.json");
    const std::vector<std::string> labels = textsOf(result, "Label");
    // One matching label is enough, since a run's score decides which of the quiz's results
    // appears.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&quiz](const std::string& text) {
      return showsResult(text, quiz.resultTitles);
    })) << testing::PrintToString(labels);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Try Again?"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Try Another?"), labels.end());
    EXPECT_TRUE(fs::exists(folder / "04_result.png"));

    // Back at the catalogue: the player waits off screen to the right.
    const std::optional<json> player = findView(readTree(folder / "05_back.json"), "UIViewQuiz");
    // Asserted first, because the next line reads the frame out of the optional.
    ASSERT_TRUE(player);
    EXPECT_EQ((*player)["frame"][0].get<float>(), 320);
  }
}

}  // namespace
