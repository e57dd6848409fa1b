// The user-defaults store over whatever file it finds at launch. Opening it never stops the
// application (a file it cannot use is set aside and a fresh one started), what it holds
// reads without harm, and it takes new writes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/store/user_defaults.h"
#include "tests/support/temporary_folder.h"

namespace {

const std::filesystem::path& dataFolder() {
  static const testsupport::TemporaryFolder folder;
  return folder.path();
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

  store::UserDefaults defaults(folder);
  for (const char* key : {"menu", "menu_version", "menu_date", "server", "key_backward_compatibility"}) {
    defaults.data(key);
    defaults.text(key);
  }
  defaults.setText("menu_date", "05/11/2009");
  defaults.setData("menu", base::Bytes{'<', 'm', 'e', 'n', 'u', '/', '>'});
  defaults.remove("server");
  defaults.synchronise();
  return 0;
}
