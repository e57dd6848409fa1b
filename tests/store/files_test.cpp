#include "platform/store/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <stop_token>
#include <thread>

#include "platform/base/log.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temporary_folder.h"

namespace store {
namespace {

using namespace std::chrono_literals;

std::string reason(std::errc error) { return std::make_error_code(error).message(); }

TEST(Files, AWrittenFileHasThePermissionsOfTheUmaskWhetherNewOrReplaced) {
  const struct {
    mode_t umask;
    mode_t permissions;
  } cases[] = {{022, 0644}, {002, 0664}, {077, 0600}, {027, 0640}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << test.umask);
    const testsupport::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "shot.png";
    const testsupport::ScopedUmask mask(test.umask);
    ASSERT_TRUE(writeFileAtomically(file, base::bytesFromString("new")));
    EXPECT_EQ(testsupport::permissionsOf(file.c_str()), test.permissions);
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

  EXPECT_FALSE(writeFileAtomically(missing / "shot.png", base::bytesFromString("x")));
  EXPECT_TRUE(log.contains("Could not create a temporary file beside " + (missing / "shot.png").string() + ": " +
                           reason(std::errc::no_such_file_or_directory)))
      << testing::PrintToString(log.lines());

  const struct {
    std::filesystem::path path;
    std::errc error;
  } unreadable[] = {{missing, std::errc::no_such_file_or_directory}, {folder.path(), std::errc::is_a_directory}};
  for (const auto& test : unreadable) {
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

TEST(Files, TheSweepRemovesOnlyTheTemporariesThatKilledWritesLeft) {
  const testsupport::TemporaryFolder folder;
  const auto path = [&folder](const std::string& name) { return folder.path() / name; };
  const auto fileAt = [&path](const std::string& name) { std::ofstream(path(name)) << name; };
  const std::vector<std::string> leftovers = {".ads-house.png.Ab3dEf9h", ".admob_app_open.ZZZZ0000", ".x.abcdefgh",
                                              "..hidden.01234567", ".ads-house.png.Ab3dEf9h.Ab3dEf9h"};
  const std::vector<std::string> kept = {
      "ads-house.png",                // the stored file
      ".ads-house.png.Ab3dEf9",       // seven letters
      ".ads-house.png.Ab3dEf9hi",     // nine
      ".ads-house.png.Ab3d-f9h",      // a character no temporary has
      ".ads-house.png.Ab3d\u00e9f9",  // nor a byte outside ASCII
      ".ads-house.png_Ab3dEf9h",      // no dot before the letters
      "ads-house.png.Ab3dEf9h",       // no dot in front
      "..abcdefgh",                   // no name between the dots
      ".ads-house.png.Ab3dEf9h~",     // an editor's backup of one
      ".ads-house.png.Ab3dEf9h.bak",  // a copy of one
  };
  for (const std::string& name : leftovers) fileAt(name);
  for (const std::string& name : kept) fileAt(name);
  // Named as temporaries, but none a write left: a folder, a link to the stored file, the file
  // of a write that is still going on, and one modified after the sweep began, as a write that
  // has just created its file and not yet locked it.
  std::filesystem::create_directory(path(".folder.abcdefgh"));
  std::filesystem::create_symlink(path("ads-house.png"), path(".link.abcdefgh"));
  fileAt(".writing.abcdefgh");
  const int writing = ::open(path(".writing.abcdefgh").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(writing, LOCK_EX), 0);
  // All but the new one long before the sweep, so that nothing else keeps them.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now() - 1h);
  }
  fileAt(".new.abcdefgh");
  std::filesystem::last_write_time(path(".new.abcdefgh"), std::filesystem::file_time_type::clock::now() + 1min);
  base::LogCapture log;

  removeLeftoverTemporaries(folder.path());
  ::close(writing);

  std::vector<std::string> removals;
  for (const std::string& name : leftovers) {
    EXPECT_FALSE(std::filesystem::exists(path(name))) << name;
    removals.push_back("Removed " + quotedName(path(name).string()) + ", left by a write that did not finish");
  }
  EXPECT_THAT(log.lines(), testing::UnorderedElementsAreArray(removals));
  for (const std::string& name : kept) EXPECT_EQ(readFile(path(name)), base::bytesFromString(name)) << name;
  for (const char* name : {".folder.abcdefgh", ".link.abcdefgh", ".writing.abcdefgh", ".new.abcdefgh"}) {
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path(name)))) << name;
  }
}

TEST(Files, TheSweepOfAFolderThatIsNotThereOrOnceStoppedRemovesNothing) {
  const testsupport::TemporaryFolder folder;
  base::LogCapture log;
  removeLeftoverTemporaries(folder.path() / "missing");
  EXPECT_TRUE(log.lines().empty());

  std::ofstream(folder.path() / ".ads-house.png.Ab3dEf9h") << "left";
  std::filesystem::last_write_time(folder.path() / ".ads-house.png.Ab3dEf9h",
                                   std::filesystem::file_time_type::clock::now() - 1h);
  std::stop_source stopped;
  stopped.request_stop();
  removeLeftoverTemporaries(folder.path(), stopped.get_token());
  EXPECT_TRUE(std::filesystem::exists(folder.path() / ".ads-house.png.Ab3dEf9h"));
}

// The lock is what tells a sweep that started after the write began, in this process or
// another, to keep its hands off.
TEST(Files, AWriteHoldsALockOnItsTemporaryUntilItsFileIsInPlace) {
  const testsupport::TemporaryFolder folder;
  std::atomic<bool> seenLocked = false, writing = true;
  std::thread writer([&] {
    for (int write = 0; write < 2000 && !seenLocked; ++write) {
      writeFileAtomically(folder.path() / "document", base::Bytes(64 << 10, 'd'));
    }
    writing = false;
  });
  while (writing && !seenLocked) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), error)) {
      if (!entry.path().filename().string().starts_with(".document.")) continue;
      const int temporary = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
      // Taken, it is let go at once: the write may not have locked its file yet.
      if (temporary >= 0 && ::flock(temporary, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) seenLocked = true;
      if (temporary >= 0) ::close(temporary);
    }
  }
  writer.join();
  EXPECT_TRUE(seenLocked);
}

// Between the creation of a write's temporary and its rename, a sweep of this process or
// another may look at it at any moment.
TEST(Files, ASweepRunningAllTheTimeTakesNoWriteThatIsGoingOn) {
  const testsupport::TemporaryFolder folder;
  const auto document = [&folder](int index) { return folder.path() / ("document-" + std::to_string(index)); };
  const auto content = [](int index) { return base::Bytes(16 << 10, static_cast<std::uint8_t>(index)); };
  base::LogCapture log;
  std::atomic<bool> writing = true;
  std::thread sweeps([&] {
    while (writing) removeLeftoverTemporaries(folder.path());
  });
  constexpr int kWrites = 1000;
  int failed = 0;
  for (int index = 0; index < kWrites; ++index) failed += writeFileAtomically(document(index), content(index)) ? 0 : 1;
  writing = false;
  sweeps.join();

  EXPECT_EQ(failed, 0) << testing::PrintToString(log.lines());
  int wrong = 0;
  for (int index = 0; index < kWrites; ++index) wrong += readFile(document(index)) == content(index) ? 0 : 1;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), kWrites);
}

}  // namespace
}  // namespace store
