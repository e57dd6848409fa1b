#pragma once

#include <filesystem>
#include <string>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/Utility.h"
#include "bench/catalogue/catalogue_text.h"
#include "platform/store/environment.h"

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

}  // namespace cataloguebench
