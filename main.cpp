#include <memory>

#include "platform/host/host.h"
#include "platform/host/options.h"

namespace {

// Until the application hooks in here, the window shows only its background.
constexpr base::Color kBackground{0.17f, 0.2f, 0.25f, 1};

std::shared_ptr<store::ApplicationDelegate> launch(const host::LaunchContext& context) {
  context.window->setBackgroundColor(kBackground);
  return std::make_shared<store::ApplicationDelegate>();
}

}  // namespace

int main(int argc, char** argv) {
  const host::CommandLine commandLine = host::parseCommandLine(argc, argv);
  if (!commandLine.options) return commandLine.exitStatus;
  return host::run(*commandLine.options, launch);
}
