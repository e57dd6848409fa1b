#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/runloop/clock.h"

namespace host {

// The headless driver's script: one command a line, "#" starts a comment, arguments are
// separated by blanks. Points are in window points and lie on the 320 by 480 screen.
enum class TouchAction { tap, press, move, release };

struct TouchCommand {
  TouchAction action = TouchAction::tap;
  base::Point point;
  friend bool operator==(const TouchCommand&, const TouchCommand&) = default;
};
// One turn of a mouse wheel or stroke of a touchpad at a point: steps of the wheel (a
// touchpad's fractions of one), positive dy further down the content, positive dx to the right.
struct ScrollCommand {
  base::Point point;
  base::Point steps;
  friend bool operator==(const ScrollCommand&, const ScrollCommand&) = default;
};
// Lets that much of the application's time pass.
struct WaitCommand {
  runloop::Seconds seconds = 0;
  friend bool operator==(const WaitCommand&, const WaitCommand&) = default;
};
// Runs until nothing is pending, for at most that much real time.
struct SettleCommand {
  static constexpr runloop::Seconds kDefaultLimit = 30;
  runloop::Seconds realLimit = kDefaultLimit;
  friend bool operator==(const SettleCommand&, const SettleCommand&) = default;
};
struct ScreenshotCommand {
  std::string file;
  friend bool operator==(const ScreenshotCommand&, const ScreenshotCommand&) = default;
};
struct TreeCommand {
  std::string file;
  friend bool operator==(const TreeCommand&, const TreeCommand&) = default;
};
// Taps a button of the front-most alert.
struct AlertCommand {
  int buttonIndex = 0;
  friend bool operator==(const AlertCommand&, const AlertCommand&) = default;
};
struct MemoryWarningCommand {
  friend bool operator==(const MemoryWarningCommand&, const MemoryWarningCommand&) = default;
};
struct QuitCommand {
  friend bool operator==(const QuitCommand&, const QuitCommand&) = default;
};

using ScriptCommand = std::variant<TouchCommand, ScrollCommand, WaitCommand, SettleCommand, ScreenshotCommand,
                                   TreeCommand, AlertCommand, MemoryWarningCommand, QuitCommand>;

struct ScriptLine {
  int number = 0;  // from 1, counting blank and comment lines
  ScriptCommand command;
  friend bool operator==(const ScriptLine&, const ScriptLine&) = default;
};

struct ScriptError {
  int line = 0;
  std::string message;
  friend bool operator==(const ScriptError&, const ScriptError&) = default;
};

// The commands of a whole script, or the first line that is not one.
std::variant<std::vector<ScriptLine>, ScriptError> parseScript(std::string_view text);

}  // namespace host
