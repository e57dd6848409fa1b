/*
 * Checks how command-line arguments become Options, and Options the store's Settings, by calling
 * the functions directly instead of starting the program. parse() hands back the whole
 * CommandLine, for runs that are to end at once, while parsedOptions() expects the line to be
 * accepted and returns its options. An accepted line has options and status 0, help and version
 * have status 0 but no options, and a refused line has no options and status 2. The folder tests
 * build small trees in temporary folders and ask where resources are found and whether they
 * overlap the data folder.
 */
#include "platform/host/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "build_settings.h"
#include "platform/store/settings.h"
#include "tests/support/temporary_folder.h"

namespace host {
namespace {

// Puts the program's name first, as main() receives it. The pointers lead into the strings of the
// vector, so they are taken only after the insertion, which shifts those strings. They end with
// this call, so nothing in the result may still refer to them.
CommandLine parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "mindlark");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// A refused line is recorded as a failure, and default options stand in for the missing ones, so
// that the calling test goes on instead of reading an empty optional.
Options parsedOptions(std::vector<std::string> arguments) {
  const CommandLine line = parse(std::move(arguments));
  EXPECT_EQ(line.exitStatus, 0);
  return line.options.value_or(Options{});
}

TEST(Options, DefaultsToAWindowOnTheRealClockWithTheDefaultFolders) {
  const Options options = parsedOptions({});
  EXPECT_FALSE(options.headless);
  EXPECT_FALSE(options.script);
  EXPECT_EQ(options.clock, ClockMode::real);
  EXPECT_EQ(options.network, net::NetworkMode::automatic);
  EXPECT_EQ(options.scale, 1);
  EXPECT_EQ(options.dataDir, store::defaultDataDir());
  EXPECT_EQ(options.resources, defaultResources());
  EXPECT_FALSE(options.contentServer || options.adServer || options.reportServer || options.socialServer);
}

TEST(Options, TheResourcesDefaultToTheSourceTreeWhenNoneLieBesideTheBinary) {
  EXPECT_EQ(defaultResources(), std::filesystem::path(build_settings::kSourceResources));
}

TEST(Options, ABinaryFindsTheResourcesInstalledUnderItsPrefixFirst) {
  const std::filesystem::path source = build_settings::kSourceResources;
  // An empty "found" stands for the source tree. Where both folders exist, share/mindlark wins
  // over bin/resources; a plain file under either name does not count as a find.
  const struct {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::string found;
  } cases[] = {
      {{"share/mindlark", "bin/resources"}, {}, "share/mindlark"},
      {{"share/mindlark"}, {}, "share/mindlark"},
      {{"bin/resources"}, {}, "bin/resources"},
      {{}, {}, ""},
      {{"share"}, {"share/mindlark", "bin/resources"}, ""},
      {{"share/other"}, {}, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::PrintToString(test.folders) + " " + testing::PrintToString(test.files));
    const testsupport::TemporaryFolder prefix;
    std::filesystem::create_directories(prefix.path() / "bin");
    // Folders come before files because an ofstream makes no parent folder and fails silently.
    // Without "share" and "bin" in place, the case with plain files would pass without testing
    // them.
    for (const std::string& folder : test.folders) std::filesystem::create_directories(prefix.path() / folder);
    for (const std::string& file : test.files) std::ofstream(prefix.path() / file) << "not a folder";
    const std::filesystem::path expected = test.found.empty() ? source : prefix.path() / test.found;
    // No bin/mindlark is created in the prefix; the path is enough for the lookup.
    EXPECT_EQ(resourcesFor(prefix.path() / "bin" / "mindlark"), expected);
  }
}

TEST(Options, TheResourcesShareTheDataFolderWhenOneFolderIsTheOtherOrHoldsIt) {
  // Whole path components decide, not leading characters: share/mindlark-data begins like
  // share/mindlark but is a folder beside it. A trailing slash, dot segments and a symbolic link
  // must not hide a match, and a data folder that does not exist yet must still get an answer.
  const struct {
    std::string resources;
    std::string dataDir;
    bool shared;
  } cases[] = {
      {"share/mindlark", "share/mindlark", true},
      {"share/mindlark/", "share/mindlark", true},
      {"share/mindlark", "share/mindlark/data", true},
      {"share/mindlark/resources", "share/mindlark", true},
      {"share/mindlark", "share/./mindlark/../mindlark", true},
      {"share/mindlark", "linked", true},
      {"share/mindlark", "share/mindlark-data", false},
      {"share/mindlark-data", "share/mindlark", false},
      {"share/mindlark", "share/other/mindlark", false},
      {"share/mindlark", "not-yet-made/mindlark", false},
  };
  const testsupport::TemporaryFolder folder;
  std::filesystem::create_directories(folder.path() / "share/mindlark/resources");
  std::filesystem::create_directory_symlink(folder.path() / "share/mindlark", folder.path() / "linked");
  for (const auto& test : cases) {
    SCOPED_TRACE(test.resources + " and " + test.dataDir);
    // The fields are set by hand because the parser refuses a resources folder that does not
    // exist, as share/mindlark-data does not here.
    Options options;
    options.resources = folder.path() / test.resources;
    options.dataDir = folder.path() / test.dataDir;
    EXPECT_EQ(resourcesShareTheDataFolder(options), test.shared);
  }
}

TEST(Options, AHeadlessRunIsOnTheVirtualClockUnlessAskedForTheRealOne) {
  EXPECT_EQ(parsedOptions({"--headless", "--script", "-"}).clock, ClockMode::virtualTime);
  // An explicit --clock wins over the default that --headless brings, in either order of
  // preference: "real" replaces virtual time, and "virtual" merely repeats it.
  EXPECT_EQ(parsedOptions({"--headless", "--script", "-", "--clock", "real"}).clock, ClockMode::real);
  EXPECT_EQ(parsedOptions({"--headless", "--script", "-", "--clock", "virtual"}).clock, ClockMode::virtualTime);
  EXPECT_EQ(parsedOptions({"--clock", "real"}).clock, ClockMode::real);
}

TEST(Options, ReadsEveryOption) {
  // The resources must be a real folder or the line would be refused, hence the source tree. The
  // servers cover both accepted schemes, http and https, with and without a port.
  const Options options = parsedOptions(
      {"--headless", "--script", "-", "--data-dir", "/tmp/mindlark-data", "--resources",
       MINDLARK_SOURCE_DIR "/resources", "--content-server", "http://127.0.0.1:8080", "--ad-server",
       "https://ads.example", "--report-server", "http://127.0.0.1:8082", "--social-server", "http://127.0.0.1:9090",
       "--network", "off", "--scale", "2"});
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.script, "-");
  EXPECT_EQ(options.dataDir, "/tmp/mindlark-data");
  EXPECT_EQ(options.resources, MINDLARK_SOURCE_DIR "/resources");
  EXPECT_EQ(options.contentServer, "http://127.0.0.1:8080");
  EXPECT_EQ(options.adServer, "https://ads.example");
  EXPECT_EQ(options.reportServer, "http://127.0.0.1:8082");
  EXPECT_EQ(options.socialServer, "http://127.0.0.1:9090");
  EXPECT_EQ(options.network, net::NetworkMode::off);
  EXPECT_EQ(options.scale, 2);

  const store::Settings settings = settingsFor(options);
  EXPECT_EQ(settings.contentServer(), "http://127.0.0.1:8080");
  EXPECT_EQ(settings.adServer(), "https://ads.example");
  EXPECT_EQ(settings.socialServer(), "http://127.0.0.1:9090");
  // The value of --report-server arrives as the report host with its scheme and port intact, not
  // cut down to a bare host name.
  EXPECT_EQ(settings.reportHost(), "http://127.0.0.1:8082");
}

TEST(Options, TheSettingsKeepTheBuildsServersThatNoOptionReplaces) {
  const store::Settings settings = settingsFor(parsedOptions({}));
  EXPECT_EQ(settings.contentServer(), build_settings::kContentServer);
  EXPECT_EQ(settings.adServer(), build_settings::kAdServer);
  EXPECT_EQ(settings.socialServer(), build_settings::kSocialServer);
  EXPECT_EQ(settings.reportHost(), build_settings::kReportHost);
}

TEST(Options, ReadsEachNetworkMode) {
  EXPECT_EQ(parsedOptions({"--network", "auto"}).network, net::NetworkMode::automatic);
  EXPECT_EQ(parsedOptions({"--network", "on"}).network, net::NetworkMode::on);
  EXPECT_EQ(parsedOptions({"--network", "off"}).network, net::NetworkMode::off);
}

TEST(Options, HelpAndVersionEndTheRunWithoutFailure) {
  for (const char* flag : {"--help", "-h", "--version"}) {
    // The parser itself prints, so its output is captured to be checked. gtest allows one capturer
    // of a stream at a time, so each round must fetch its text before the next begins.
    testing::internal::CaptureStdout();
    const CommandLine line = parse({flag});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(line.options) << flag;
    EXPECT_EQ(line.exitStatus, 0) << flag;
    EXPECT_FALSE(printed.empty()) << flag;
  }
}

TEST(Options, ABadCommandLineEndsTheRunWithStatus2AndSaysWhy) {
  // Each line has one thing wrong. Among the servers these are a scheme that is not accepted, a
  // missing scheme and a missing host; "--data-dir" lacks its value, and "stray" belongs to no
  // option. No case may be an empty list, as the loop names each by its first argument.
  const std::vector<std::vector<std::string>> cases = {
      {"--script", "run.txt"},  // a script drives only a headless run
      {"--headless"},           // and a headless run has nothing else to drive it
      {"--clock", "virtual"},   // nothing would move a window's time
      {"--clock", "fast"},
      {"--network", "maybe"},
      {"--scale", "0"},
      {"--scale", "big"},
      {"--resources", "/no/such/folder"},
      {"--content-server", "ftp://content.example"},
      {"--ad-server", "ads.example"},
      {"--social-server", "http://"},
      {"--report-server", "report.example"},
      {"--data-dir"},
      {"--frobnicate"},
      {"stray"},
  };
  for (const auto& arguments : cases) {
    testing::internal::CaptureStderr();
    const CommandLine line = parse(arguments);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(line.options) << arguments.front();
    EXPECT_EQ(line.exitStatus, 2) << arguments.front();
    EXPECT_FALSE(printed.empty()) << arguments.front();
  }
}

}  // namespace
}  // namespace host
