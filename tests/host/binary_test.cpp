/*
 * Runs the built mindlark program as a child process and judges it from outside, by its exit
 * status, its two output streams and the files it leaves. The Binary fixture gives each test a
 * temporary folder and adds a --data-dir inside it to the arguments. Headless runs take their
 * commands from a script, either a named file or, with "-", the input text handed to the child.
 * Status 0 stands for a run that finished or a printed answer, 2 for a command line or script that
 * cannot be carried out, and 1 for a window that cannot be opened.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "build_settings.h"
#include "platform/graphics/image.h"
#include "platform/net/url.h"
#include "tests/host/virtual_x_server.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/silent_server.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/through_proxy.h"

namespace host {
namespace {

// gtest makes a new fixture object for each test, so no test sees another's folder. Two runs
// inside one test do share it, and the second finds what the first one stored.
class Binary : public testing::Test {
 protected:
  // The data folder is only named here, not created, so a test can check that a refused run did
  // not create it. A test that wants another data folder has to call runChild() itself.
  hosttest::ChildResult mindlark(std::vector<std::string> arguments, const std::string& input = "") {
    arguments.insert(arguments.end(), {"--data-dir", (scratch_.path() / "data").string()});
    return hosttest::runChild(MINDLARK_BINARY, arguments, input, scratch_.path());
  }
  std::filesystem::path file(const std::string& name) const { return scratch_.path() / name; }

 private:
  testsupport::TemporaryFolder scratch_;
};

TEST_F(Binary, PrintsItsHelpAndItsVersion) {
  const hosttest::ChildResult help = mindlark({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  // Only the presence of each name is checked, so the wording and order of the help may change. An
  // option added to the program is not covered until it is listed here.
  for (const char* option : {"--headless", "--script", "--data-dir", "--resources", "--content-server", "--ad-server",
                             "--report-server", "--social-server", "--network", "--clock", "--scale", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }

  const hosttest::ChildResult version = mindlark({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, std::string("mindlark ") + build_settings::kVersion + "\n");
}

TEST_F(Binary, ABadCommandLineEndsWithStatus2) {
  const hosttest::ChildResult result = mindlark({"--network", "sometimes"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("--network"), std::string::npos) << result.err;
}

TEST_F(Binary, AScriptWithABadLineRunsNothingAndEndsWithStatus2) {
  std::ofstream(file("bad.txt")) << "screenshot " << file("shot.png").string() << "\n# then\nfly 10 20\n";
  const hosttest::ChildResult result = mindlark({"--headless", "--script", file("bad.txt").string()});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find(file("bad.txt").string() + ": line 3: unknown command \"fly\""), std::string::npos)
      << result.err;
  EXPECT_FALSE(std::filesystem::exists(file("shot.png")));
}

TEST_F(Binary, AHeadlessRunWithoutAScriptIsRefusedBeforeAnythingIsWritten) {
  const hosttest::ChildResult result = mindlark({"--headless"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("--script"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(file("data")));
}

TEST_F(Binary, AMissingScriptEndsWithStatus2) {
  const hosttest::ChildResult result = mindlark({"--headless", "--script", file("missing.txt").string()});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("missing.txt"), std::string::npos) << result.err;
}

TEST_F(Binary, AFailingCommandNamesItsLineOfStandardInput) {
  // Offline, so that no catalogue alert can come up while the script waits.
  const hosttest::ChildResult result =
      mindlark({"--headless", "--network", "off", "--script", "-"}, "wait 1\nalert 0\nquit\n");
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("standard input: line 2: alert: no alert is up"), std::string::npos) << result.err;
}

// The build's servers are all under .invalid: a run with none named asks no resolver and
// connects nowhere, while the proxy would take every connection it opened, the network
// probe's (which only connects) as well as every request's.
TEST_F(Binary, ARunWithNoServerNamedSendsNothingToTheNetwork) {
  // If the build names a host that could resolve, connections would be legitimate and the count
  // below would prove nothing, so the test is skipped. An address that does not parse skips it
  // too.
  for (const char* server : {build_settings::kContentServer, build_settings::kAdServer, build_settings::kReportHost,
                             build_settings::kSocialServer}) {
    const std::optional<net::Url> url = net::Url::parse(server);
    if (!url || !url->hostNeverResolves()) GTEST_SKIP() << "the build names a server: " << server;
  }
  testsupport::SilentServer proxy;
  // A named object, so that it lasts until the test ends; a temporary would be gone before the
  // child starts.
  const testsupport::ThroughProxy throughProxy(proxy.url(""));
  // There is no "--network off" here, unlike in most headless runs around it: with the network
  // switched off, a count of zero would say nothing about the server names.
  const hosttest::ChildResult result = mindlark({"--headless", "--script", "-"}, "settle\nquit\n");
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(proxy.connections(), 0) << result.err;
}

TEST_F(Binary, AHeadlessRunShowsTheBackgroundAtTheScale) {
  const std::string shot = file("first.png").string();
  // No "settle" comes before the screenshot, so the picture shows the state right after the start.
  const hosttest::ChildResult result = mindlark({"--headless", "--network", "off", "--script", "-", "--scale", "2"},
                                                "screenshot " + shot + "\nquit\n");
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const graphics::Image image = graphics::Image::fromFile(shot);
  ASSERT_EQ(image.size(), (base::Size{640, 960}));
  const graphics::RgbaPixels pixels = image.rgba();
  const graphics::RgbaPixels background =
      graphics::Image::fromFile(std::filesystem::path(build_settings::kSourceResources) / "Background.png").rgba();
  ASSERT_EQ(background.width, 320);
  // The centre of the screen, before any screen lies over the background.
  const std::size_t shown = (480 * 640 + 320) * 4;
  // Both offsets name the same point, (160, 240) on a 320 x 480 screen. In the shot at scale 2 it
  // is pixel (320, 480) of rows 640 wide, byte 1230080; in the source picture it is byte 76960 * 4
  // = 307840. The second sum relies on the width asserted above.
  const std::size_t drawn = (240 * 320 + 160) * 4;
  for (int channel = 0; channel < 4; ++channel) {
    // An enlarged picture need not repeat its source values exactly, so a difference of up to 6
    // passes on each channel.
    EXPECT_NEAR(pixels.rgba[shown + channel], background.rgba[drawn + channel], 6) << "channel " << channel;
  }
}

TEST_F(Binary, ScreenshotsAndTreesGetThePermissionsOfTheUmask) {
  const std::string shot = file("shot.png").string(), tree = file("tree.json").string();
  // The child inherits the umask, so it must be set before the run. 0666 without the bits of 022
  // gives the 0644 expected below; a file left with the 0600 that mkstemp gives would fail.
  const testsupport::ScopedUmask mask(022);
  const hosttest::ChildResult result = mindlark({"--headless", "--network", "off", "--script", "-"},
                                                "screenshot " + shot + "\ntree " + tree + "\n");
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(testsupport::permissionsOf(shot.c_str()), 0644u);
  EXPECT_EQ(testsupport::permissionsOf(tree.c_str()), 0644u);
}

TEST_F(Binary, ALaunchRemovesWhatAWriteKilledMidwayLeftInTheDocumentsAndNothingElse) {
  const std::filesystem::path documents = file("data") / "Documents";
  std::filesystem::create_directories(documents);
  // The leftover is a dot, the stored name, another dot and eight characters. The lookalike has
  // seven, so it must survive. Each file holds its own name, which lets the checks below see that
  // the kept ones are unchanged as well as present.
  const std::string stored = "ads-house.png", leftover = ".ads-house.png.Ab3dEf9h", alike = ".ads-house.png.Ab3dEf9";
  for (const std::string& name : {stored, leftover, alike}) std::ofstream(documents / name) << name;

  const hosttest::ChildResult result = mindlark({"--headless", "--network", "off", "--script", "-"}, "settle\n");
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_FALSE(std::filesystem::exists(documents / leftover));
  EXPECT_NE(
      result.err.find("] Removed \"" + (documents / leftover).string() + "\", left by a write that did not finish\n"),
      std::string::npos)
      << result.err;
  EXPECT_EQ(hosttest::readText(documents / stored), stored);
  EXPECT_EQ(hosttest::readText(documents / alike), alike);
}

// As under a prefix of ~/.local, whose share/mindlark is also the default data folder.
TEST_F(Binary, ALaunchSaysSoWhenTheResourcesAreTheDataFolder) {
  const std::filesystem::path shared = file("share/mindlark");
  std::filesystem::create_directories(shared.parent_path());
  // The run works on a copy because the same folder also serves as its data folder and may be
  // written to. Only the parent is created beforehand; the copy makes the last folder itself.
  std::filesystem::copy(build_settings::kSourceResources, shared, std::filesystem::copy_options::recursive);
  const std::string line = "] The resources folder " + shared.string() + " and the data folder " + shared.string() +
                           " are one folder, or one holds the other: removing the data folder removes the " +
                           "resources too; install to a prefix other than ~/.local, or give --data-dir another " +
                           "folder\n";
  // Called directly because mindlark() would add a second --data-dir to the one given here.
  const hosttest::ChildResult sharing = hosttest::runChild(
      MINDLARK_BINARY,
      {"--headless", "--network", "off", "--script", "-", "--resources", shared.string(), "--data-dir",
       shared.string()},
      "settle\n", file("."));
  EXPECT_EQ(sharing.exitStatus, 0) << sharing.err;
  EXPECT_NE(sharing.err.find(line), std::string::npos) << sharing.err;

  // The same resources with the fixture's data folder, which lies beside "share": neither holds
  // the other, so the warning must be absent.
  const hosttest::ChildResult apart =
      mindlark({"--headless", "--network", "off", "--script", "-", "--resources", shared.string()}, "settle\n");
  EXPECT_EQ(apart.exitStatus, 0) << apart.err;
  EXPECT_EQ(apart.err.find("The resources folder"), std::string::npos) << apart.err;
}

TEST_F(Binary, AWindowRunWithNoDisplayStopsAtOnceWithOneLineAndStatus1) {
  const std::string goneDisplay = hosttest::unusedDisplay();
  const struct {
    std::optional<std::string> display;
    std::string problem;
  } cases[] = {
      {std::nullopt, "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)"},
      {goneDisplay, "the display DISPLAY=" + goneDisplay + " cannot be opened"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.problem);
    // SDL_VIDEODRIVER is cleared too, since a driver such as "offscreen" inherited from the caller
    // would open a window without any display.
    const testsupport::ScopedEnvironment environment(
        {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", test.display}, {"WAYLAND_DISPLAY", std::nullopt}});
    const hosttest::ChildResult result = mindlark({"--scale", "2"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.err.ends_with("] Could not open the window: " + test.problem +
                                     "; to run without a window, use --headless --script FILE\n"))
        << result.err;
    // Together with the check of the ending, a single newline means that the message is one line
    // and nothing else was printed before it.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(std::filesystem::exists(file("data")));
  }
}

TEST_F(Binary, AWindowRunWithoutAVideoDriverSaysSoAndEndsWithStatus1) {
  // (The window host's own tests open and close a window under the offscreen driver.)
  const testsupport::ScopedEnvironment environment("SDL_VIDEODRIVER", "nonexistent");
  const hosttest::ChildResult result = mindlark({});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("Could not open the window"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace host
