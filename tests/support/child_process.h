#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace hosttest {

struct ChildResult {
  // As a shell reports it: 128 plus the signal's number for a child that a signal ended.
  int exitStatus = -1;
  // The signal that ended the child, or 0 when it ended by itself.
  int signal = 0;
  std::string out;
  std::string err;
  // The most memory the child held at once.
  long peakKilobytes = 0;
};

inline std::string readText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A program running with the text as its standard input; its output is gathered in files of
// the scratch folder (no pipe can fill up and stall it). A child still running when the
// object goes is killed.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& arguments, const std::string& input,
        const std::filesystem::path& scratch)
      : out_(scratch / "child.out"), err_(scratch / "child.err") {
    const std::filesystem::path in = scratch / "child.in";
    std::ofstream(in, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("could not start " + program);
  }
  ~Child() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGKILL);
    reap(0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void signal(int number) const {
    if (pid_ != 0) ::kill(pid_, number);
  }

  // Waits for the child's end.
  ChildResult wait() { return *reap(0); }
  // Waits at most that long; nothing when the child is still running then.
  std::optional<ChildResult> waitAtMost(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (std::optional<ChildResult> result = reap(WNOHANG)) return result;
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  std::optional<ChildResult> reap(int options) {
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    while ((ended = ::wait4(pid_, &status, options, &usage)) < 0 && errno == EINTR) {
    }
    if (ended != pid_) return std::nullopt;
    pid_ = 0;
    ChildResult result;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + result.signal;
    result.out = readText(out_);
    result.err = readText(err_);
    result.peakKilobytes = usage.ru_maxrss;
    return result;
  }

  std::filesystem::path out_;
  std::filesystem::path err_;
  pid_t pid_ = 0;
};

// Runs a program to its end with the text as its standard input.
inline ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& input, const std::filesystem::path& scratch) {
  return Child(program, arguments, input, scratch).wait();
}

}  // namespace hosttest
