/*
 * Checks how the exception in flight is described and that the handler for uncaught ones runs
 * before the process ends.
 */
#include "platform/base/uncaught.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

namespace base {
namespace {

TEST(Uncaught, DescribesTheExceptionInFlight) {
  try {
    throw std::runtime_error("Crash!");
  } catch (...) {
    const UncaughtException described = describeCurrentException();
    EXPECT_EQ(described.name, "std::runtime_error");
    EXPECT_EQ(described.reason, "Crash!");
  }
  // The catch block has ended, so no exception is in flight and the name is empty.
  EXPECT_EQ(describeCurrentException().name, "");
}

TEST(Uncaught, TheLastHandlerSetIsCalledAndTheProcessEnds) {
  // The block runs in a child process, so its handlers do not reach other tests. The pattern is
  // matched against what the child writes to standard error.
  EXPECT_DEATH(
      {
        setUncaughtExceptionHandler([](const UncaughtException&) { std::fputs("first\n", stderr); });
        setUncaughtExceptionHandler([](const UncaughtException& e) {
          std::fprintf(stderr, "handled %s: %s\n", e.name.c_str(), e.reason.c_str());
        });
        // An exception that leaves a thread's function ends the process through terminate.
        std::thread([] { throw std::logic_error("bad state"); }).join();
      },
      "handled std::logic_error: bad state");
}

}  // namespace
}  // namespace base
