/*
 * Writes stamped lines to standard error and copies the bare text to the registered captures. One
 * process-wide mutex guards both the output and the list of captures, so lines from different
 * threads do not mix. Each capture has a second mutex for its own lines; log takes it while
 * holding the first, so code holding a capture's mutex must not log.
 */
#include "platform/base/log.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace base {

namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> list;
  return list;
}

std::string prefix() {
  // Seconds and milliseconds come from the same reading, so they cannot disagree at a second's
  // turn.
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  char line[96];
  std::snprintf(line, sizeof line, "%s.%03d mindlark[%d:%ld] ", stamp, static_cast<int>(millis),
                static_cast<int>(getpid()), static_cast<long>(syscall(SYS_gettid)));
  return line;
}

}  // namespace

void log(std::string_view text) {
  std::string line = prefix();
  line.append(text);
  line.push_back('\n');
  std::lock_guard lock(sinkMutex());
  std::fwrite(line.data(), 1, line.size(), stderr);
  for (LogCapture* capture : captures()) capture->add(text);
}

LogCapture::LogCapture() {
  std::lock_guard lock(sinkMutex());
  captures().push_back(this);
}

// The list holds raw pointers; waiting for the sink mutex ensures that no log call is still adding
// to this capture.
LogCapture::~LogCapture() {
  std::lock_guard lock(sinkMutex());
  auto& list = captures();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  // Matches a whole logged text, not a part of one.
  return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) { return line == text; });
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void LogCapture::add(std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(text);
}

}  // namespace base
