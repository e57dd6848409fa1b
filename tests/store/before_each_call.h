#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace storetest {

// A call to flock or rename that the code under test makes.
struct Call {
  std::string_view function;
  // The file locked (as /proc/self/fd names its descriptor) or renamed.
  std::filesystem::path file;
  // flock's operation; 0 for rename.
  int operation = 0;
};

// While alive, runs the action before each call to flock or rename on the thread that made
// it, so that a test can act at an exact moment of the code under test without a hook in that
// code: this program defines both functions itself, ahead of the C library's (an executable's
// own definitions come first), and each then does what the C library's does. Calls that the
// action makes go straight to the C library's.
class BeforeEachCall {
 public:
  explicit BeforeEachCall(std::function<void(const Call&)> action);
  ~BeforeEachCall();
  BeforeEachCall(const BeforeEachCall&) = delete;
  BeforeEachCall& operator=(const BeforeEachCall&) = delete;
};

}  // namespace storetest
