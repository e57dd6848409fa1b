#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/plist/property_list.h"
#include "platform/plist/value.h"
#include "tests/app/menu_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"
#include "tests/support/content_server.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace std::chrono_literals;

const std::filesystem::path kResources = std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources";
constexpr const char* kAdAddressPath = "/stackwell/adserver.php";
constexpr const char* kAdConfigurationPath = "/config";
constexpr const char* kReportPath = "/f0";
constexpr const char* kHeld = "held";

// Far longer than any of these runs takes, and shorter than every wait that held the exit up
// (the icon read's 30 s, the report's 60 s, a wait standing still for 30 s).
constexpr auto kGenerousLimit = 20s;

// What is in flight, on a loopback server that accepts the request and never answers it:
// how to get it there, and the request that shows it is.
struct InFlight {
  const char* name;
  std::string heldPath;
  // Script lines that leave the request in flight.
  std::string script;
  // Whether a run in the window gets there without a touch.
  bool byItself;
};

const InFlight kCatalogueRequest{"catalogueRequest", std::string(menutest::kMenuPath), "wait 3\n", true};
const InFlight kIconRead{"iconRead", menutest::iconPath(kHeld), "settle\nwait 3\n", true};
const InFlight kQuizDownload{"quizDownload", menutest::quizPath(kHeld), "settle\ntap 160 84\nwait 1\n", false};
const InFlight kReport{"report", kReportPath, "wait 3\n", true};

enum class Ending { scriptEnd, quit, sigterm, sigint, windowSigterm };

struct QuitCase {
  InFlight inFlight;
  Ending ending;
  std::string name;
  friend void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }
};

std::vector<QuitCase> quitCases() {
  const std::vector<std::pair<Ending, const char*>> endings = {{Ending::scriptEnd, "ScriptEnd"},
                                                               {Ending::quit, "Quit"},
                                                               {Ending::sigterm, "Sigterm"},
                                                               {Ending::sigint, "Sigint"},
                                                               {Ending::windowSigterm, "WindowSigterm"}};
  std::vector<QuitCase> cases;
  for (const InFlight& inFlight : {kCatalogueRequest, kIconRead, kQuizDownload, kReport}) {
    for (const auto& [ending, name] : endings) {
      if (ending == Ending::windowSigterm && !inFlight.byItself) continue;
      cases.push_back({inFlight, ending, std::string(inFlight.name) + name});
    }
  }
  return cases;
}

class QuitAtOnce : public testing::TestWithParam<QuitCase> {
 protected:
  void SetUp() override {
    // The catalogue names one quiz, whose icon and documents lie on the server; the ad
    // configuration asks for the first-start report.
    server_.serve(std::string(menutest::kMenuPath),
                  menutest::catalogue("2", menutest::quizElement(server_.origin(), kHeld),
                                      menutest::listElement("popularity", {kHeld})));
    server_.serve(kAdAddressPath, plist::toXml(plist::Dictionary{{"url", server_.url(kAdConfigurationPath)}}));
    const plist::Array analytics{plist::Dictionary{{"network", "AdMobAnalytic"}, {"key0", "site-key"}}};
    server_.serve(kAdConfigurationPath, plist::toXml(plist::Dictionary{{"end_data", 1}, {"analytic", analytics}}));
    server_.hold(GetParam().inFlight.heldPath);
  }

  std::vector<std::string> arguments(const std::string& script) const {
    std::vector<std::string> words{"--data-dir",      (scratch_.path() / "data").string(),
                                   "--resources",     kResources.string(),
                                   "--content-server", server_.origin(),
                                   "--ad-server",     server_.origin(),
                                   "--report-server", server_.origin(),
                                   "--network",       "on"};
    if (GetParam().ending == Ending::windowSigterm) return words;
    const std::filesystem::path file = scratch_.path() / "script.txt";
    std::ofstream(file) << script;
    words.insert(words.begin(), {"--headless", "--script", file.string()});
    return words;
  }

  // The catalogue screen asks for the catalogue as it is built: it exists by then too, and
  // its end at the end of the run shows the run was taken down in order.
  bool inFlight() const {
    return !server_.receivedFor(GetParam().inFlight.heldPath).empty() &&
           !server_.receivedFor(std::string(menutest::kMenuPath)).empty();
  }

  testsupport::TemporaryFolder scratch_;
  testsupport::ContentServer server_;
};

TEST_P(QuitAtOnce, EndsWithoutWaitingForTheReply) {
  const QuitCase& c = GetParam();
  std::string script = c.inFlight.script;
  if (c.ending == Ending::quit) script += "quit\n";
  // Only the end of the run ends these.
  if (c.ending != Ending::scriptEnd) script += "wait 600\n";

  // A window under the offscreen driver that the tests set, drawn in software: a GL driver's
  // allocations could not be named for LeakSanitizer once SDL has unloaded it.
  const testsupport::ScopedEnvironment software({{"SDL_RENDER_DRIVER", "software"},
                                                 {"SDL_FRAMEBUFFER_ACCELERATION", "0"}});
  hosttest::Child child(MINDLARK_BINARY, arguments(script), "", scratch_.path());
  int signal = 0;
  if (c.ending == Ending::sigterm || c.ending == Ending::windowSigterm) signal = SIGTERM;
  if (c.ending == Ending::sigint) signal = SIGINT;
  if (signal != 0) {
    const auto deadline = std::chrono::steady_clock::now() + kGenerousLimit;
    while (!inFlight() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(inFlight()) << "the request never came";
    child.signal(signal);
  }
  const std::optional<hosttest::ChildResult> result = child.waitAtMost(kGenerousLimit);
  ASSERT_TRUE(result.has_value()) << "still running while the reply is held";

  EXPECT_TRUE(inFlight()) << result->err;
  EXPECT_EQ(result->signal, 0) << "it ended the run itself";
  EXPECT_EQ(result->exitStatus, signal == 0 ? 0 : 128 + signal) << result->err;
  if (signal != 0) {
    const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
    EXPECT_NE(result->err.find(name + " received: ending the run."), std::string::npos) << result->err;
  }
  // The application was taken down as at any end.
  EXPECT_NE(result->err.find("Dealloc UIViewMenu."), std::string::npos) << result->err;
}

INSTANTIATE_TEST_SUITE_P(InFlight, QuitAtOnce, testing::ValuesIn(quitCases()),
                         testsupport::CaseName());

}  // namespace
