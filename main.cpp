#include <memory>

#include "Classes/MindlarkAppDelegate.h"
#include "platform/host/host.h"
#include "platform/host/options.h"

namespace {

// The host has installed the stores and the settings of the options (servers included)
// before it asks for the delegate, and makes it the application object's delegate.
std::shared_ptr<store::ApplicationDelegate> makeApplication(const host::LaunchContext& context) {
  return std::make_shared<MindlarkAppDelegate>(context.window);
}

}  // namespace

int main(int argc, char** argv) {
  const host::CommandLine commandLine = host::parseCommandLine(argc, argv);
  if (!commandLine.options) return commandLine.exitStatus;
  return host::run(*commandLine.options, makeApplication);
}
