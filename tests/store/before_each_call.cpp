/*
 * Defines flock and rename for the test program: each first runs the action that a living
 * BeforeEachCall has set, then forwards to the C library. The action and its guard are
 * thread-local, so calls on other threads go straight through.
 */
#include "tests/store/before_each_call.h"

#include <dlfcn.h>
#include <sys/file.h>

#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

namespace {

thread_local std::function<void(const storetest::Call&)> action;
thread_local bool acting = false;

template <typename Function>
Function* libraryFunction(const char* name) {
  // RTLD_NEXT looks past this program's own definition, which a plain lookup would find again and
  // call without end.
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

bool armed() { return action && !acting; }

void act(const storetest::Call& call) {
  acting = true;
  action(call);
  acting = false;
}

std::filesystem::path fileOf(int fd) {
  // With an error code a failure gives an empty path instead of an exception, which must not leave
  // the noexcept flock.
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
}

}  // namespace

namespace storetest {

BeforeEachCall::BeforeEachCall(std::function<void(const Call&)> given) { action = std::move(given); }

BeforeEachCall::~BeforeEachCall() { action = nullptr; }

}  // namespace storetest

extern "C" int flock(int fd, int operation) noexcept {
  static auto* const library = libraryFunction<int(int, int)>("flock");
  if (armed()) act({"flock", fileOf(fd), operation});
  return library(fd, operation);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static auto* const library = libraryFunction<int(const char*, const char*)>("rename");
  if (armed()) act({"rename", from});
  return library(from, to);
}
