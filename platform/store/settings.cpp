/*
 * Fills settings from the build and the environment, and works out the default data folder. An
 * unset and an empty variable count alike, so either falls through to the next source.
 */
#include "platform/store/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace store {

namespace {

constexpr const char* kApplicationFolder = "mindlark";

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Tries HOME, then the user database's entry for the real user id, then the current folder.
std::filesystem::path homeFolder() {
  if (auto home = environment("HOME")) return *home;
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no fixed limit; 16384 bytes are used then.
  std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    // pw_dir points into buffer, so it is copied into the returned path before buffer goes.
    return found->pw_dir;
  }
  return std::filesystem::current_path();
}

}  // namespace

Settings Settings::fromBuild() {
  Settings settings;
  if (auto key = environment("MINDLARK_SOCIAL_KEY")) settings.socialKey_ = std::move(*key);
  if (auto secret = environment("MINDLARK_SOCIAL_SECRET")) settings.socialSecret_ = std::move(*secret);
  return settings;
}

std::filesystem::path defaultDataDir() {
  // The base-directory rules ignore a relative XDG_DATA_HOME.
  if (auto dataHome = environment("XDG_DATA_HOME"); dataHome && dataHome->front() == '/') {
    return std::filesystem::path(*dataHome) / kApplicationFolder;
  }
  return homeFolder() / ".local" / "share" / kApplicationFolder;
}

}  // namespace store
