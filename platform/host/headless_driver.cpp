/*
 * Plays a parsed script against a window, an application and a run loop, one command at a time.
 * Before each command run brings the screen up to date, then perform passes the command to its
 * handler. A handler that cannot do its job throws a Failure, which run turns into a message with
 * the script's line number and an exit status. loadScript comes first: it reads and parses the
 * script and reports its own errors.
 */
#include "platform/host/headless_driver.h"

#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/graphics/image.h"
#include "platform/host/exit_status.h"
#include "platform/host/view_tree.h"
#include "platform/store/files.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/control.h"

namespace host {

int HeadlessDriver::run(const std::vector<ScriptLine>& script, const std::string& scriptName, std::ostream& errors) {
  for (const ScriptLine& line : script) {
    // Asked before each line, so a stop requested during one command keeps the next from starting.
    if (runLoop_.isStopping()) break;
    try {
      runDueWork();
      if (perform(line.command) == Next::quit) break;
    } catch (const Failure& failure) {
      errors << scriptName << ": line " << line.number << ": " << failure.message << std::endl;
      // The first failure ends the run; later lines are not tried, since they may depend on the
      // failed one.
      return failure.status;
    }
  }
  // The end of the script, a quit and a stopping run loop all arrive here; only a Failure gives
  // another status.
  return kExitSuccess;
}

// Handlers report trouble by throwing, so the return value only tells run whether to go on, and
// quit alone says no.
HeadlessDriver::Next HeadlessDriver::perform(const ScriptCommand& command) {
  if (const auto* touchCommand = std::get_if<TouchCommand>(&command)) {
    touch(*touchCommand);
  } else if (const auto* scroll = std::get_if<ScrollCommand>(&command)) {
    window_.wheelScroll(scroll->point, scroll->steps);
  } else if (const auto* wait = std::get_if<WaitCommand>(&command)) {
    runLoop_.runFor(wait->seconds);
  } else if (const auto* settleCommand = std::get_if<SettleCommand>(&command)) {
    settle(*settleCommand);
  } else if (const auto* screenshotCommand = std::get_if<ScreenshotCommand>(&command)) {
    screenshot(*screenshotCommand);
  } else if (const auto* treeCommand = std::get_if<TreeCommand>(&command)) {
    tree(*treeCommand);
  } else if (const auto* alert = std::get_if<AlertCommand>(&command)) {
    tapAlertButton(*alert);
  } else if (std::holds_alternative<MemoryWarningCommand>(command)) {
    application_.receiveMemoryWarning();
  } else if (std::holds_alternative<QuitCommand>(command)) {
    return Next::quit;
  }
  return Next::goOn;
}

// fingerDown_ carries the state from one command to the next: press sets it and release clears it.
// Commands that do not fit the state are refused before the window sees any touch.
void HeadlessDriver::touch(const TouchCommand& command) {
  // The other two actions, tap and press, put a finger down themselves and so need it up.
  const bool needsFinger = command.action == TouchAction::move || command.action == TouchAction::release;
  if (needsFinger && !fingerDown_) {
    throw Failure{kExitBadInput, "no finger is down: press first"};
  }
  if (!needsFinger && fingerDown_) {
    throw Failure{kExitBadInput, "a finger is still down: release it first"};
  }
  switch (command.action) {
    case TouchAction::tap:
      window_.touchDown(command.point);
      // Lets the window react to the touch and redraw before the finger lifts, as it would between
      // a separate press and release. The flag stays false, as the tap is over when this returns.
      runDueWork();
      window_.touchUp(command.point);
      break;
    case TouchAction::press:
      window_.touchDown(command.point);
      fingerDown_ = true;
      break;
    case TouchAction::move:
      window_.touchMoved(command.point);
      break;
    case TouchAction::release:
      window_.touchUp(command.point);
      fingerDown_ = false;
      break;
  }
}

void HeadlessDriver::settle(const SettleCommand& command) {
  // A loop that is stopping has not timed out: returning quietly lets run end the script at its
  // next check.
  if (runLoop_.runUntilIdle(command.realLimit) || runLoop_.isStopping()) return;
  std::ostringstream message;
  message << "settle: still busy after " << command.realLimit << " seconds (" << runLoop_.pendingActivities()
          << " pending: requests, threads, animations or alerts)";
  throw Failure{kExitNeverSettled, message.str()};
}

void HeadlessDriver::screenshot(const ScreenshotCommand& command) {
  const base::Bytes png = window_.render(scale_).encodePng(graphics::PngContent::drawing);
  // Empty bytes count as a failure and are tested first, so they never replace the file.
  if (png.empty() || !store::writeFileAtomically(command.file, png)) {
    throw Failure{kExitBadInput, "screenshot: could not write " + command.file};
  }
}

void HeadlessDriver::tree(const TreeCommand& command) {
  const std::string text = viewTree(window_).dump(2) + "\n";
  if (!store::writeFileAtomically(command.file,
                                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
    throw Failure{kExitBadInput, "tree: could not write " + command.file};
  }
}

// Goes through touch instead of calling the button, so the tap takes the ordinary route through
// the window and is refused while a finger is down.
void HeadlessDriver::tapAlertButton(const AlertCommand& command) {
  ui::AlertView* alert = ui::AlertView::frontmost(window_);
  if (alert == nullptr) throw Failure{kExitBadInput, "alert: no alert is up"};
  ui::Control* button = alert->button(command.buttonIndex);
  if (button == nullptr) {
    throw Failure{kExitBadInput, "alert: the alert \"" + alert->title() + "\" has no button " +
                                     std::to_string(command.buttonIndex) + " (it has " +
                                     std::to_string(alert->numberOfButtons()) + ")"};
  }
  // The tap lands on the button's centre: a frame at (100, 300), 80 wide and 40 high, is tapped at
  // (140, 320).
  const base::Rect frame = button->convertRectTo(button->bounds(), nullptr);
  touch(TouchCommand{TouchAction::tap, {frame.x() + frame.width() / 2, frame.y() + frame.height() / 2}});
}

// Before each step the screen is as a person would have it in front of them: everything due
// has run and the views have been laid out and drawn (a page lays itself out at its first
// draw, a table asks for its visible rows there).
void HeadlessDriver::runDueWork() {
  // Drawing can make new work ready, and that work can change what was drawn. The closing runReady
  // both checks for such work and starts it, so the loop ends only after a display pass that
  // leaves nothing ready.
  do {
    while (runLoop_.runReady()) {
    }
    window_.displayPass();
  } while (runLoop_.runReady());
}

std::string scriptName(const std::string& source) { return source == "-" ? "standard input" : source; }

std::optional<std::vector<ScriptLine>> loadScript(const std::string& source, std::ostream& errors) {
  std::string text;
  std::error_code error;
  if (source == "-") {
    // Reads standard input to its end, so nothing is parsed until the input is closed.
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else if (const std::optional<base::Bytes> bytes = store::readFile(source, error)) {
    text.assign(bytes->begin(), bytes->end());
  } else {
    errors << "cannot read the script " << source << ": " << error.message() << std::endl;
    return std::nullopt;
  }
  // The whole script is parsed before it is returned: one bad line yields no commands at all,
  // rather than a run that stops halfway.
  auto parsed = parseScript(text);
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    errors << scriptName(source) << ": line " << error->line << ": " << error->message << std::endl;
    return std::nullopt;
  }
  // The error case has returned above, so the result holds the lines, which are moved out rather
  // than copied.
  return std::get<std::vector<ScriptLine>>(std::move(parsed));
}

}  // namespace host
