/*
 * Checks the form of a line on standard error and that LogCapture gathers lines logged from other
 * threads.
 */
#include "platform/base/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace base {
namespace {

TEST(Log, WritesOnePrefixedLineToStandardError) {
  testing::internal::CaptureStderr();
  log("Connection Did Finish Loading.");
  // The percent signs must come out unchanged, so the message may not be used as a format string.
  log("100% %s %n");
  const std::string written = testing::internal::GetCapturedStderr();
  const std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} mindlark\[\d+:\d+\] (.*)\n)");
  std::smatch match;
  // regex_match has to consume its whole input, so the first line is cut out with its newline.
  const std::string first = written.substr(0, written.find('\n') + 1);
  ASSERT_TRUE(std::regex_match(first, match, line)) << written;
  EXPECT_EQ(match[1], "Connection Did Finish Loading.");
  EXPECT_NE(written.find("100% %s %n\n"), std::string::npos);
}

TEST(Log, CapturesLinesFromSeveralThreads) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) log("line");
    });
  }
  // Joining first makes the count final: 4 threads with 50 lines each give 200.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(capture.lines().size(), 200u);
  EXPECT_TRUE(capture.contains("line"));
  capture.clear();
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace base
