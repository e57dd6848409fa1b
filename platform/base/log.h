#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// One line on standard error per call:
//   YYYY-MM-DD HH:MM:SS.mmm mindlark[PID:TID] TEXT
// The text is written as given; it is never used as a format.
void log(std::string_view text);

// While alive, every logged text is also kept here (without the prefix), so that tests
// can look at what was logged. Captures nest; each sees the lines logged in its lifetime.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view text) const;
  void clear();

 private:
  friend void log(std::string_view text);
  void add(std::string_view text);

  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace base
