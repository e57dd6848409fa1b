#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace hosttest {

// The Xvfb program on the PATH, if it is installed.
inline std::optional<std::filesystem::path> findXvfb() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path == nullptr ? "/usr/bin:/bin" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path program = std::filesystem::path(folder) / "Xvfb";
    if (!folder.empty() && ::access(program.c_str(), X_OK) == 0) return program;
  }
  return std::nullopt;
}

// A display number that no X server holds: neither its lock file nor its socket exists.
inline std::string unusedDisplay() {
  for (int number = 4000;; ++number) {
    const std::string n = std::to_string(number);
    if (!std::filesystem::exists("/tmp/.X" + n + "-lock") && !std::filesystem::exists("/tmp/.X11-unix/X" + n)) {
      return ":" + n;
    }
  }
}

// A real X server with one screen of the given size, for the life of the object. Xvfb picks
// a free display number itself and writes it down a pipe once it accepts clients, so no
// waiting is guessed. Its output goes to the scratch folder.
class VirtualXServer {
 public:
  VirtualXServer(const std::filesystem::path& program, const std::string& screen,
                 const std::filesystem::path& scratch) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string log = (scratch / "xvfb.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    // Without -noreset the server resets as its last client leaves, and refuses the next
    // client while it does.
    std::vector<std::string> words{program.string(), "-displayfd", std::to_string(ready[1]),
                                   "-screen",        "0",          screen,
                                   "-nolisten",      "tcp",        "-noreset"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const bool started = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    if (!started) pid_ = 0;

    // The number comes once the server is up; end of file means it gave up.
    std::string number;
    char c = 0;
    ssize_t count = 0;
    while (started && ((count = ::read(ready[0], &c, 1)) == 1 || (count < 0 && errno == EINTR))) {
      if (count == 1 && c == '\n') break;
      if (count == 1) number.push_back(c);
    }
    ::close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualXServer() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  VirtualXServer(const VirtualXServer&) = delete;
  VirtualXServer& operator=(const VirtualXServer&) = delete;

  // Its DISPLAY value; nothing when it did not start.
  const std::optional<std::string>& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::optional<std::string> display_;
};

}  // namespace hosttest
