#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/Utility.h"
#include "bench/catalogue/catalogue_text.h"
#include "platform/store/environment.h"
#include "tests/support/app_environment.h"
#include "tests/support/child_process.h"
#include "tests/support/content_server.h"

namespace cataloguebench {

constexpr const char* kMenuPath = "/stackwell/omnideck_v2/menu.php";
constexpr const char* kLinkPath = "/stackwell/omnideck_v2";

// What an earlier run left in the data folder: the catalogue of that many quizzes, accepted
// long ago, so that the next start asks for a fresh one; the day's link reply already
// accepted.
inline void storeEarlierRun(const std::filesystem::path& dataDir, const std::string& origin, int quizzes) {
  store::installEnvironment(store::Environment::open(dataDir, std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources",
                                                     store::Settings::fromBuild()));
  store::UserDefaults& defaults = store::userDefaults();
  defaults.setText(KEY_BACKWARD_COMPATIBILITY, "yes");
  defaults.setText(KEY_SERVER, origin + kLinkPath);
  defaults.setText(KEY_SERVER_DATE, Utility::getDate());
  defaults.setData(KEY_MENU, base::bytesFromString(catalogueText(origin, "1", 0, quizzes, [](int) { return 1; })));
  defaults.setData(KEY_MENU_VERSION, base::bytesFromString("1"));
  defaults.setText(KEY_MENU_DATE, "01/01/2000");
  store::clearEnvironment();
}

// Whole runs of the program, headless, on the server's catalogue: each starts from a fresh
// copy of what an earlier run left, settles, and writes its first screen as a screenshot.
class RunsAfterAnEarlierOne {
 public:
  struct Outcome {
    hosttest::ChildResult result;
    // From the start to the screenshot on disk; nothing when the run failed, wrote no
    // screenshot, or did not ask for the catalogue exactly once.
    std::optional<double> seconds;
  };

  RunsAfterAnEarlierOne(const std::filesystem::path& scratch, testsupport::ContentServer& server, int quizzes)
      : scratch_(scratch), server_(server) {
    storeEarlierRun(earlierRun_, server.origin(), quizzes);
    // Far above any run's length: the benchmark measures, it does not judge.
    std::ofstream(scratch / "script.txt") << "settle 600\nscreenshot " << shot_.string() << "\nquit\n";
  }

  const std::filesystem::path& dataDir() const { return data_; }

  Outcome run() {
    std::filesystem::remove_all(data_);
    std::filesystem::copy(earlierRun_, data_, std::filesystem::copy_options::recursive);
    server_.clearReceived();
    const std::vector<std::string> arguments{"--headless",       "--script",       (scratch_ / "script.txt").string(),
                                             "--data-dir",       data_.string(),   "--content-server",
                                             server_.origin(),   "--ad-server",    testsupport::kRefusingOrigin,
                                             "--network",        "on"};
    const auto start = std::filesystem::file_time_type::clock::now();
    Outcome outcome{hosttest::runChild(MINDLARK_BINARY, arguments, "", scratch_), std::nullopt};
    if (outcome.result.exitStatus == 0 && std::filesystem::exists(shot_) &&
        server_.receivedFor(kMenuPath).size() == 1) {
      outcome.seconds = std::chrono::duration<double>(std::filesystem::last_write_time(shot_) - start).count();
    }
    std::filesystem::remove(shot_);
    return outcome;
  }

 private:
  const std::filesystem::path scratch_;
  testsupport::ContentServer& server_;
  const std::filesystem::path earlierRun_ = scratch_ / "earlier";
  const std::filesystem::path data_ = scratch_ / "data";
  const std::filesystem::path shot_ = scratch_ / "catalogue.png";
};

}  // namespace cataloguebench
