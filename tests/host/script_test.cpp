/*
 * Checks the script parser, which turns text into numbered commands or reports the first line it
 * cannot read. Its result is a variant, so two mirrored helpers unwrap it: one expects the list of
 * commands, the other the error, and each records a test failure when it meets the opposite.
 * Tables of single lines cover the commands and the error messages, while longer scripts check
 * line numbering and where parsing stops.
 */
#include "platform/host/script.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// The recorded failure matters even though an empty list comes back: a test that expects no
// commands would otherwise pass on a parse error.
std::vector<ScriptLine> parsed(std::string_view text) {
  auto result = parseScript(text);
  if (const auto* error = std::get_if<ScriptError>(&result)) {
    ADD_FAILURE() << "line " << error->line << ": " << error->message;
    return {};
  }
  return std::get<std::vector<ScriptLine>>(result);
}

// When the text parses after all, the default error returned lets the remaining cases of a table
// still run.
ScriptError failure(std::string_view text) {
  auto result = parseScript(text);
  if (const auto* error = std::get_if<ScriptError>(&result)) return *error;
  ADD_FAILURE() << "parsed without error: " << text;
  return {};
}

TEST(Script, ReadsEveryCommand) {
  // Besides the plain forms, the table fixes some finer rules. A settle without a number means 30
  // seconds, and exponents are read, so "wait 1e2" is 100. Spaces and tabs may surround and
  // separate words, and a carriage return at the end is dropped. A # starts a comment even inside
  // a word, so "shot.png#2" names shot.png; a file name therefore cannot contain one.
  const struct {
    std::string_view line;
    ScriptCommand command;
  } cases[] = {
      {"tap 10 20", TouchCommand{TouchAction::tap, {10, 20}}},
      {"tap 0 0", TouchCommand{TouchAction::tap, {0, 0}}},
      {"tap 319.5 479.75", TouchCommand{TouchAction::tap, {319.5f, 479.75f}}},
      {"press 1.5 2", TouchCommand{TouchAction::press, {1.5f, 2}}},
      {"move 160 240", TouchCommand{TouchAction::move, {160, 240}}},
      {"release 3 4", TouchCommand{TouchAction::release, {3, 4}}},
      {"scroll 160 240 0 3", ScrollCommand{{160, 240}, {0, 3}}},
      {"scroll 10 20 -1.5 -0.25", ScrollCommand{{10, 20}, {-1.5f, -0.25f}}},
      {"wait 0.65", WaitCommand{0.65}},
      {"wait 0", WaitCommand{0}},
      {"wait 1e2", WaitCommand{100}},
      {"settle", SettleCommand{30}},
      {"settle 5", SettleCommand{5}},
      {"screenshot out/first.png", ScreenshotCommand{"out/first.png"}},
      {"tree /tmp/tree.json", TreeCommand{"/tmp/tree.json"}},
      {"alert 0", AlertCommand{0}},
      {"alert 1", AlertCommand{1}},
      {"memory-warning", MemoryWarningCommand{}},
      {"quit", QuitCommand{}},
      {"  \ttap   10\t20  ", TouchCommand{TouchAction::tap, {10, 20}}},
      {"tap 10 20 # the catalogue's first row", TouchCommand{TouchAction::tap, {10, 20}}},
      {"screenshot shot.png#2", ScreenshotCommand{"shot.png"}},
      {"quit\r", QuitCommand{}},
  };
  for (const auto& test : cases) {
    // Each case is a whole script of one line without a newline, hence line number 1.
    EXPECT_EQ(parsed(test.line), (std::vector<ScriptLine>{{1, test.command}})) << test.line;
  }
}

TEST(Script, NumbersLinesFromOneCountingBlankAndCommentLines) {
  const std::vector<ScriptLine> lines = parsed(
      "# opens the first quiz\n"
      "\n"
      "tap 160 100\n"
      "   # indented comment\n"
      "\t\n"
      "settle\n"
      "screenshot quiz.png");
  EXPECT_EQ(lines, (std::vector<ScriptLine>{{3, TouchCommand{TouchAction::tap, {160, 100}}},
                                            {6, SettleCommand{30}},
                                            {7, ScreenshotCommand{"quiz.png"}}}));
}

TEST(Script, AnEmptyScriptOrOneOfCommentsHasNoCommands) {
  EXPECT_TRUE(parsed("").empty());
  EXPECT_TRUE(parsed("\n\n# nothing to do\n   \n").empty());
}

TEST(Script, NamesTheFirstBadLineAndWhatIsWrong) {
  // Messages are compared in full, so rewording one in the parser means changing it here. Screen
  // points run from 0 up to but not including 320 and 480: 319.5 is accepted above, 320 is refused
  // here. The bounds apply to the point of a scroll, not to its distances, which may be negative.
  // "nan" and "inf" count as numbers but not finite ones, while an index as large as 99999999999
  // is reported as not a number.
  const struct {
    std::string_view line;
    std::string message;
  } cases[] = {
      {"tapp 10 20", "unknown command \"tapp\""},
      {"Tap 10 20", "unknown command \"Tap\""},
      {"screenshot", "usage: screenshot FILE"},
      {"screenshot a.png b.png", "usage: screenshot FILE"},
      {"tree", "usage: tree FILE"},
      {"tap 10", "usage: tap X Y"},
      {"press", "usage: press X Y"},
      {"move 1 2 3", "usage: move X Y"},
      {"release", "usage: release X Y"},
      {"tap ten 20", "X is not a number: \"ten\""},
      {"tap 10 20px", "Y is not a number: \"20px\""},
      {"tap 0x10 20", "X is not a number: \"0x10\""},
      {"tap nan 20", "X is not a finite number: \"nan\""},
      {"tap -1 20", "the point -1 20 is not on the 320 by 480 screen"},
      {"tap 320 20", "the point 320 20 is not on the 320 by 480 screen"},
      {"move 10 480", "the point 10 480 is not on the 320 by 480 screen"},
      {"scroll 160 240 3", "usage: scroll X Y DX DY"},
      {"scroll 160 240 0 down", "DY is not a number: \"down\""},
      {"scroll 160 240 inf 0", "DX is not a finite number: \"inf\""},
      {"scroll 160 500 0 1", "the point 160 500 is not on the 320 by 480 screen"},
      {"wait", "usage: wait SECONDS"},
      {"wait -1", "SECONDS must not be negative: \"-1\""},
      {"wait inf", "SECONDS is not a finite number: \"inf\""},
      {"wait 1s", "SECONDS is not a number: \"1s\""},
      {"settle 1 2", "usage: settle [SECONDS]"},
      {"settle soon", "SECONDS is not a number: \"soon\""},
      {"alert", "usage: alert INDEX"},
      {"alert 1.5", "INDEX is not a number: \"1.5\""},
      {"alert -1", "INDEX must not be negative: \"-1\""},
      {"alert 99999999999", "INDEX is not a number: \"99999999999\""},
      {"memory-warning now", "usage: memory-warning"},
      {"quit now", "usage: quit"},
  };
  for (const auto& test : cases) {
    // The bad line comes third, after a good one and a blank one, so a parser that skipped blanks
    // in its count would report 2. The good line after it must not hide the error.
    const std::string script = "wait 1\n\n" + std::string(test.line) + "\nquit\n";
    EXPECT_EQ(failure(script), (ScriptError{3, test.message})) << test.line;
  }
}

TEST(Script, StopsAtTheFirstOfSeveralBadLines) { EXPECT_EQ(failure("tap 1 2\nfly\nwalk\n").line, 2); }

}  // namespace
}  // namespace host
