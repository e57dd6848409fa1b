/*
 * Tests the file helpers beneath the stores: atomic writing, reading with or without a log line,
 * and quoting names for messages. Each case works in a temporary folder and compares permissions,
 * error codes and log text with values computed from the same system rules.
 */
#include "platform/store/files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/log.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temporary_folder.h"

namespace store {
namespace {

// Takes the text from the standard library, so the expected messages follow the platform's
// wording.
std::string reason(std::errc error) { return std::make_error_code(error).message(); }

TEST(Files, AWrittenFileHasThePermissionsOfTheUmaskWhetherNewOrReplaced) {
  // A new file gets 0666 without the bits of the umask: 027 takes away group write and everything
  // for others, which leaves 0640.
  const struct {
    mode_t umask;
    mode_t permissions;
  } cases[] = {{022, 0644}, {002, 0664}, {077, 0600}, {027, 0640}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << test.umask);
    const testsupport::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "shot.png";
    // Set after the temporary folder is made, so the folder's own permissions do not depend on the
    // case.
    const testsupport::ScopedUmask mask(test.umask);
    ASSERT_TRUE(writeFileAtomically(file, base::bytesFromString("new")));
    EXPECT_EQ(testsupport::permissionsOf(file.c_str()), test.permissions);
    // The old file is made read-only for its owner. Replacing it must still succeed, and the
    // result must have the umask's permissions, not the 0400 of the file it replaces.
    ASSERT_EQ(::chmod(file.c_str(), 0400), 0);
    ASSERT_TRUE(writeFileAtomically(file, base::bytesFromString("replaced")));
    EXPECT_EQ(testsupport::permissionsOf(file.c_str()), test.permissions);
    EXPECT_EQ(readFile(file), base::bytesFromString("replaced"));
  }
}

TEST(Files, FailuresNameThePathAndTheReason) {
  const testsupport::TemporaryFolder folder;
  const std::filesystem::path missing = folder.path() / "missing";
  base::LogCapture log;

  // The temporary file goes into the target's own folder, so a missing folder fails at that first
  // step and the message names the target.
  EXPECT_FALSE(writeFileAtomically(missing / "shot.png", base::bytesFromString("x")));
  EXPECT_TRUE(log.contains("Could not create a temporary file beside " + (missing / "shot.png").string() + ": " +
                           reason(std::errc::no_such_file_or_directory)))
      << testing::PrintToString(log.lines());

  const struct {
    std::filesystem::path path;
    std::errc error;
  } unreadable[] = {{missing, std::errc::no_such_file_or_directory}, {folder.path(), std::errc::is_a_directory}};
  for (const auto& test : unreadable) {
    // Two reads follow, yet one line is expected: readFile hands its error back through the
    // argument, and readFileOrLog writes the line.
    log.clear();
    std::error_code error;
    EXPECT_EQ(readFile(test.path, error), std::nullopt) << test.path;
    EXPECT_EQ(error, std::make_error_code(test.error)) << test.path;
    EXPECT_EQ(readFileOrLog(test.path), std::nullopt) << test.path;
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Could not read " + test.path.string() + ": " + reason(test.error)});
  }

  std::ofstream(folder.path() / "present") << "here";
  log.clear();
  EXPECT_EQ(readFileOrLog(folder.path() / "present"), base::bytesFromString("here"));
  EXPECT_TRUE(log.lines().empty());
}

TEST(Files, AQuotedNameShowsEveryByteOnOneLine) {
  // Control bytes and 0x7f become \x and two lower-case hex digits, and quotes and backslashes get
  // a backslash. Bytes from 0x80 up stay as they are, so UTF-8 names remain readable.
  const struct {
    std::string name;
    std::string quoted;
  } cases[] = {
      {"ads-house.png", "\"ads-house.png\""},
      {"", "\"\""},
      {"../up", "\"../up\""},
      {std::string("a\0b", 3), "\"a\\x00b\""},
      {"line\nbreak\r", "\"line\\x0abreak\\x0d\""},
      {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
      {"caf\xc3\xa9\x7f", "\"caf\xc3\xa9\\x7f\""},
  };
  for (const auto& test : cases) EXPECT_EQ(quotedName(test.name), test.quoted) << test.quoted;
}

}  // namespace
}  // namespace store
