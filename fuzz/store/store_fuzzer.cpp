// The user-defaults store over whatever file it finds at launch. Opening it never stops the
// application (a file it cannot use is set aside and a fresh one started), what it holds
// reads without harm, and what it reports written is there when it opens again. The folder
// takes writes, so a store that keeps refusing them has a file it should have set aside.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/support/fail.h"
#include "platform/store/user_defaults.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr std::string_view kDay = "05/11/2009";
const base::Bytes kCatalogue = base::bytesFromString("<menu version=\"2\"/>");

const std::filesystem::path& dataFolder() {
  static const testsupport::TemporaryFolder folder;
  return folder.path();
}

bool holdsAFileSetAside(const std::filesystem::path& folder) {
  const std::string prefix = std::string(store::UserDefaults::kFileName) + ".corrupt-";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

void emptyFolder(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::filesystem::remove_all(entry.path(), error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& folder = dataFolder();
  emptyFolder(folder);
  std::ofstream(folder / store::UserDefaults::kFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  bool written = false;
  {
    store::UserDefaults defaults(folder);
    for (const char* key : {"menu", "menu_version", "menu_date", "server", "key_backward_compatibility"}) {
      defaults.data(key);
      defaults.text(key);
    }
    defaults.setText("menu_date", kDay);
    defaults.setData("menu", kCatalogue);
    defaults.remove("server");
    written = defaults.synchronise() || defaults.synchronise();
  }
  if (!written && !holdsAFileSetAside(folder)) {
    fuzzsupport::fail("a store whose writes keep failing sets its file aside");
  }
  const store::UserDefaults reopened(folder);
  if (written && (reopened.text("menu_date") != kDay || reopened.data("menu") != kCatalogue ||
                  reopened.contains("server"))) {
    fuzzsupport::fail("what the store reports written is there when it opens again");
  }
  return 0;
}
