/*
 * Parses a script's text into typed commands, each with its line number. parseScript cuts the text
 * into lines, words splits a line at blanks, and command picks the reader for the first word and
 * hands it the rest as arguments. The readers check the count of the arguments before they index
 * them, then their values. Any of them can give up by throwing BadLine, which parseScript turns
 * into the ScriptError that ends the parse, so a caller gets all the commands or none.
 */
#include "platform/host/script.h"

#include <charconv>
#include <cmath>
#include <span>
#include <string>

#include "platform/base/text.h"
#include "platform/ui/window.h"

namespace host {

namespace {

using Arguments = std::span<const std::string_view>;

// What is wrong with a line; caught by parseScript, which adds the line number.
struct BadLine {
  std::string message;
};

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The words are views into the line, so they are good only as long as the script's text. A "#"
// cuts the line even inside a word: "tree a#b" gives "tree" and "a".
std::vector<std::string_view> words(std::string_view line) {
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> result;
  while (true) {
    while (!line.empty() && base::isAsciiSpace(line.front())) line.remove_prefix(1);
    if (line.empty()) return result;
    std::size_t end = 0;
    while (end < line.size() && !base::isAsciiSpace(line[end])) ++end;
    result.push_back(line.substr(0, end));
    line.remove_prefix(end);
  }
}

// The whole word must be used up: from_chars stops at the "p" of "12px", so end falls short and
// the word is refused. A value out of Number's range comes back as an error.
template <typename Number>
Number readNumber(std::string_view word, std::string_view what) {
  Number value{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) {
    throw BadLine{std::string(what) + " is not a number: " + quoted(word)};
  }
  if constexpr (std::is_floating_point_v<Number>) {
    // from_chars accepts "inf" and "nan", which would slip through later comparisons such as
    // seconds < 0.
    if (!std::isfinite(value)) throw BadLine{std::string(what) + " is not a finite number: " + quoted(word)};
  }
  return value;
}

void expectCount(Arguments arguments, std::size_t least, std::size_t most, std::string_view usage) {
  if (arguments.size() < least || arguments.size() > most) throw BadLine{"usage: " + std::string(usage)};
}

runloop::Seconds readSeconds(std::string_view word) {
  const double seconds = readNumber<double>(word, "SECONDS");
  if (seconds < 0) throw BadLine{"SECONDS must not be negative: " + quoted(word)};
  return seconds;
}

// Reads just the first two arguments, so scroll can pass all four of its own. The caller must have
// checked the count.
base::Point pointOnScreen(Arguments arguments) {
  const base::Point point{readNumber<float>(arguments[0], "X"), readNumber<float>(arguments[1], "Y")};
  if (!base::Rect(0, 0, ui::Window::kWidth, ui::Window::kHeight).contains(point)) {
    throw BadLine{"the point " + std::string(arguments[0]) + " " + std::string(arguments[1]) +
                  " is not on the 320 by 480 screen"};
  }
  return point;
}

TouchCommand touch(TouchAction action, std::string_view name, Arguments arguments) {
  expectCount(arguments, 2, 2, std::string(name) + " X Y");
  return TouchCommand{action, pointOnScreen(arguments)};
}

ScrollCommand scroll(Arguments arguments) {
  expectCount(arguments, 4, 4, "scroll X Y DX DY");
  return ScrollCommand{pointOnScreen(arguments),
                       {readNumber<float>(arguments[2], "DX"), readNumber<float>(arguments[3], "DY")}};
}

// There is no quoting: a file name with a blank in it splits into two words and fails the count.
std::string fileArgument(std::string_view name, Arguments arguments) {
  expectCount(arguments, 1, 1, std::string(name) + " FILE");
  return std::string(arguments[0]);
}

ScriptCommand command(std::string_view name, Arguments arguments) {
  if (name == "tap") return touch(TouchAction::tap, name, arguments);
  if (name == "press") return touch(TouchAction::press, name, arguments);
  if (name == "move") return touch(TouchAction::move, name, arguments);
  if (name == "release") return touch(TouchAction::release, name, arguments);
  if (name == "scroll") return scroll(arguments);
  if (name == "wait") {
    expectCount(arguments, 1, 1, "wait SECONDS");
    return WaitCommand{readSeconds(arguments[0])};
  }
  if (name == "settle") {
    expectCount(arguments, 0, 1, "settle [SECONDS]");
    // "settle 5" gives a limit of 5 seconds, a bare "settle" the default of 30.
    return SettleCommand{arguments.empty() ? SettleCommand::kDefaultLimit : readSeconds(arguments[0])};
  }
  if (name == "screenshot") return ScreenshotCommand{fileArgument(name, arguments)};
  if (name == "tree") return TreeCommand{fileArgument(name, arguments)};
  if (name == "alert") {
    expectCount(arguments, 1, 1, "alert INDEX");
    // Reading an int refuses "1.5", as the parse stops at the point.
    const int index = readNumber<int>(arguments[0], "INDEX");
    if (index < 0) throw BadLine{"INDEX must not be negative: " + quoted(arguments[0])};
    return AlertCommand{index};
  }
  if (name == "memory-warning") {
    expectCount(arguments, 0, 0, "memory-warning");
    return MemoryWarningCommand{};
  }
  if (name == "quit") {
    expectCount(arguments, 0, 0, "quit");
    return QuitCommand{};
  }
  throw BadLine{"unknown command " + quoted(name)};
}

}  // namespace

// The commands hold numbers and copied strings, so the result does not depend on text once this
// returns.
std::variant<std::vector<ScriptLine>, ScriptError> parseScript(std::string_view text) {
  std::vector<ScriptLine> lines;
  int number = 0;
  while (!text.empty()) {
    // Counted before blank lines are skipped, so that numbers match the file: in "tap 1 2", an
    // empty line and "quit", the quit is number 3.
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline gives npos; the whole rest is then the line and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    const std::vector<std::string_view> parts = words(line);
    if (parts.empty()) continue;
    try {
      lines.push_back(ScriptLine{number, command(parts.front(), Arguments(parts).subspan(1))});
    } catch (const BadLine& bad) {
      return ScriptError{number, bad.message};
    }
  }
  return lines;
}

}  // namespace host
