/*
 * Turns the command line into the options of a run, and finds the folders and servers that run
 * uses. Parsing fills in the default folders first, lets CLI11 write the given values over them,
 * then checks the rules that join two options and settles the clock and network modes. A server
 * that is not named stays empty, so that the settings later keep the build's value for it. The
 * folder lookups report trouble through error codes and fall back instead of throwing.
 */
#include "platform/host/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "build_settings.h"
#include "platform/base/text.h"

namespace host {

namespace {

constexpr int kBadCommandLine = 2;

const CLI::Validator webAddress(
    [](const std::string& value) -> std::string {
      const std::string lower = base::toLowerAscii(value);
      const bool web =
          (lower.starts_with("http://") && lower.size() > 7) || (lower.starts_with("https://") && lower.size() > 8);
      return web ? std::string() : "not an http or https address: " + value;
    },
    "");

// The callback holds the target by reference and runs during the parse, so the target must still
// be alive then.
void addServerOption(CLI::App& app, const std::string& name, std::optional<std::string>& target,
                     const std::string& description) {
  app.add_option_function<std::string>(
         name, [&target](const std::string& url) { target = url; }, description)
      ->type_name("URL")
      ->check(webAddress);
}

const std::vector<std::string> kNetworkModes = {"auto", "on", "off"};

// The folder as the system finds it, through links; nothing when it cannot be told.
std::optional<std::filesystem::path> resolvedFolder(const std::filesystem::path& folder) {
  // The weak form also accepts a path whose last parts do not exist, such as a data folder not yet
  // made.
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, error);
  if (error) return std::nullopt;
  return resolved;
}

// The outer folder is the inner one or holds it, part by part (so /a/mindlark does not hold
// /a/mindlark-data).
bool holds(const std::filesystem::path& outer, const std::filesystem::path& inner) {
  // Reaching the end of outer means that all its parts matched: /a/b holds /a/b/c, but /a/b/c does
  // not hold /a/b.
  return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

net::NetworkMode networkMode(const std::string& name) {
  if (name == "on") return net::NetworkMode::on;
  if (name == "off") return net::NetworkMode::off;
  return net::NetworkMode::automatic;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CLI::App app{"Mindlark: quizzes from the content server, played page by page."};
  app.set_version_flag("--version", std::string("mindlark ") + build_settings::kVersion);

  Options options;
  // Set before the options are added, because capture_default_str takes the value of that moment
  // for the help text.
  options.dataDir = store::defaultDataDir();
  options.resources = defaultResources();
  std::string script;
  std::string network = "auto";
  std::string clock;

  CLI::Option* headless = app.add_flag("--headless", options.headless, "Run without a window, driven by --script");
  CLI::Option* scriptOption =
      app.add_option("--script", script, "The script that drives a headless run (- for standard input)")
          ->type_name("FILE|-")
          ->needs(headless);
  app.add_option("--data-dir", options.dataDir, "Folder of the user-defaults store and the documents")
      ->type_name("DIR")
      ->capture_default_str();
  // The check runs on a folder given on the command line, not on the default.
  app.add_option("--resources", options.resources, "Folder of the application's resource files")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory.description(""))
      ->capture_default_str();
  addServerOption(app, "--content-server", options.contentServer, "Content server (scheme and host)");
  addServerOption(app, "--ad-server", options.adServer, "Ad server (scheme and host)");
  addServerOption(app, "--report-server", options.reportServer, "Host of the first-start report (scheme and host)");
  addServerOption(app, "--social-server", options.socialServer, "Social network server (scheme and host)");
  app.add_option("--network", network, "What the reachability probe answers")
      ->check(CLI::IsMember(kNetworkModes))
      ->capture_default_str();
  // Has no captured default: an empty clock later means that the option was not given.
  app.add_option("--clock", clock, "real, or virtual (only with --headless, where it is the default)")
      ->check(CLI::IsMember({"real", "virtual"}));
  app.add_option("--scale", options.scale, "Pixels per point of the window and the screenshots")
      ->type_name("N")
      ->check(CLI::Range(0.5f, 4.0f))
      ->capture_default_str();

  // CLI11 reports --help and --version as exceptions too, so they leave through the same catch as
  // the errors thrown here.
  try {
    app.parse(argc, argv);
    if (clock == "virtual" && !options.headless) {
      throw CLI::ValidationError("--clock", "virtual runs only with --headless");
    }
    // Nothing would drive the run, which would only write the data folder and end.
    if (options.headless && !*scriptOption) {
      throw CLI::ValidationError("--headless", "needs --script FILE (or - for standard input)");
    }
  } catch (const CLI::ParseError& error) {
    // Prints the help, version or error text. CLI11 has a different code for each kind of error;
    // all but 0 become the one status.
    const int status = app.exit(error);
    return CommandLine{std::nullopt, status == 0 ? 0 : kBadCommandLine};
  }

  if (*scriptOption) options.script = script;
  options.network = networkMode(network);
  // With --headless alone the clock is virtual; with --headless --clock real it is real.
  const bool virtualTime = clock.empty() ? options.headless : clock == "virtual";
  options.clock = virtualTime ? ClockMode::virtualTime : ClockMode::real;
  return CommandLine{options, 0};
}

store::Settings settingsFor(const Options& options) {
  store::Settings settings = store::Settings::fromBuild();
  if (options.contentServer) settings.setContentServer(*options.contentServer);
  if (options.adServer) settings.setAdServer(*options.adServer);
  if (options.reportServer) settings.setReportHost(*options.reportServer);
  if (options.socialServer) settings.setSocialServer(*options.socialServer);
  return settings;
}

std::filesystem::path resourcesFor(const std::filesystem::path& binary) {
  const std::filesystem::path folder = binary.parent_path();
  // The ".." parts are folded by text alone, without following links.
  for (const std::filesystem::path& candidate :
       {(folder / build_settings::kResourcesFromBinary).lexically_normal(), folder / "resources"}) {
    std::error_code error;
    if (std::filesystem::is_directory(candidate, error)) return candidate;
  }
  return build_settings::kSourceResources;
}

std::filesystem::path defaultResources() {
  std::error_code error;
  // On Linux this link names the running binary, whatever the working folder or argv[0].
  const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(build_settings::kSourceResources) : resourcesFor(binary);
}

bool resourcesShareTheDataFolder(const Options& options) {
  const std::optional<std::filesystem::path> resources = resolvedFolder(options.resources);
  const std::optional<std::filesystem::path> data = resolvedFolder(options.dataDir);
  // A folder that cannot be resolved counts as not shared.
  return resources && data && (holds(*resources, *data) || holds(*data, *resources));
}

}  // namespace host
