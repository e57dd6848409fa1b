#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/net/reachability.h"
#include "platform/store/settings.h"

namespace host {

enum class ClockMode { real, virtualTime };

// The command line, read.
struct Options {
  bool headless = false;
  // A path, or "-" for standard input; always with headless, never without.
  std::optional<std::string> script;
  std::filesystem::path dataDir;
  std::filesystem::path resources;
  std::optional<std::string> contentServer;
  std::optional<std::string> adServer;
  // The host of the first-start report.
  std::optional<std::string> reportServer;
  std::optional<std::string> socialServer;
  net::NetworkMode network = net::NetworkMode::automatic;
  // Virtual with headless, real otherwise, unless --clock says.
  ClockMode clock = ClockMode::real;
  float scale = 1;
};

// Either the options to run with, or the exit status of a process that ends here: 0 after
// --help or --version, 2 after a bad command line (CLI11 has printed why).
struct CommandLine {
  std::optional<Options> options;
  int exitStatus = 0;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The build's settings with the servers that the options name in their place.
store::Settings settingsFor(const Options& options);

// The resources of the binary at that path: those installed under its prefix
// (PREFIX/share/mindlark beside PREFIX/bin), else a resources folder beside it, else the
// source tree's.
std::filesystem::path resourcesFor(const std::filesystem::path& binary);
// The resources of the running binary.
std::filesystem::path defaultResources();

// The resources folder and the data folder are one folder, or one lies inside the other, as
// the system finds them (through links): as under a prefix of ~/.local, whose share/mindlark is
// also the default data folder.
bool resourcesShareTheDataFolder(const Options& options);

}  // namespace host
