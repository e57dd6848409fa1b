#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/script.h"
#include "platform/runloop/run_loop.h"
#include "platform/store/application.h"
#include "platform/ui/window.h"

namespace host {

// Plays a script on the window as a person would, with no screen: touches, waits,
// screenshots and tree dumps. Before each command it runs the work that is due now, so
// that every command sees what a person would see at that moment. Main thread only.
class HeadlessDriver {
 public:
  HeadlessDriver(ui::Window& window, runloop::RunLoop& runLoop, store::Application& application, float scale)
      : window_(window), runLoop_(runLoop), application_(application), scale_(scale) {}

  // Runs the commands up to a quit or the end; returns the process's exit status. A failed
  // command stops the run: its line and what went wrong go to errors, after scriptName.
  int run(const std::vector<ScriptLine>& script, const std::string& scriptName, std::ostream& errors);

 private:
  // What stopped the run, with the exit status it gives.
  struct Failure {
    int status;
    std::string message;
  };
  enum class Next { goOn, quit };

  Next perform(const ScriptCommand& command);
  void touch(const TouchCommand& command);
  void settle(const SettleCommand& command);
  void screenshot(const ScreenshotCommand& command);
  void tree(const TreeCommand& command);
  void tapAlertButton(const AlertCommand& command);
  void runDueWork();

  ui::Window& window_;
  runloop::RunLoop& runLoop_;
  store::Application& application_;
  float scale_;
  // The script's own finger: a drag must begin with press and end with release, even when
  // the window has cancelled the touch on its side (an alert came up).
  bool fingerDown_ = false;
};

// Reads a script from a file, or from standard input for "-"; nothing (after a message on
// errors) when it cannot be read or has a bad line.
std::optional<std::vector<ScriptLine>> loadScript(const std::string& source, std::ostream& errors);

// How messages name the script: its path, or "standard input".
std::string scriptName(const std::string& source);

}  // namespace host
