/*
 * Checks atomic writes, reads that log their failure, the quoting of names, and the sweep that
 * removes temporaries of killed writes. The delicate part is a sweep that meets a write in
 * progress. There BeforeEachCall runs a lambda just before the write's own flock or rename, so
 * that a test can sweep, or hold the lock, at a chosen step of writeFileAtomically. The last test
 * runs the same race with a real thread and no fixed moment. LogCapture collects the log lines,
 * which are compared along with what the folder holds.
 */
#include "platform/store/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "tests/store/before_each_call.h"
#include "tests/support/case_name.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temporary_folder.h"

namespace store {
namespace {

// The wording of system errors differs between platforms, so the expected text is asked for at run
// time.
std::string reason(std::errc error) { return std::make_error_code(error).message(); }

TEST(Files, AWrittenFileHasThePermissionsOfTheUmaskWhetherNewOrReplaced) {
  // The permissions are 0666 without the bits of the umask: for 027, 0666 & ~0027 = 0640.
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
    // The replacement must succeed although the old file is read-only, and must not take over its
    // 0400.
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
    // On Linux a folder can be opened for reading, and it is the read that fails with "is a
    // directory".
    std::errc error;
  } unreadable[] = {{missing, std::errc::no_such_file_or_directory}, {folder.path(), std::errc::is_a_directory}};
  for (const auto& test : unreadable) {
    // The log is compared as a whole below: readFile with an error code must add nothing to it,
    // and readFileOrLog exactly one line.
    log.clear();
    std::error_code error;
    EXPECT_EQ(readFile(test.path, error), std::nullopt) << test.path;
    EXPECT_EQ(error, std::make_error_code(test.error)) << test.path;
    EXPECT_EQ(readFileOrLog(test.path), std::nullopt) << test.path;
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Could not read " + test.path.string() + ": " + reason(test.error)});
  }

  // The stream is a temporary, so the text is flushed and the file closed when the statement ends.
  std::ofstream(folder.path() / "present") << "here";
  log.clear();
  EXPECT_EQ(readFileOrLog(folder.path() / "present"), base::bytesFromString("here"));
  EXPECT_TRUE(log.lines().empty());
}

TEST(Files, AQuotedNameShowsEveryByteOnOneLine) {
  // Control bytes and 0x7f become "\x" and two digits, quotes and backslashes get a backslash, and
  // UTF-8 bytes stay. The name with a NUL needs its length, as the literal alone would end at that
  // byte.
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
  // The pattern is a dot, a name of at least one character, a dot and eight ASCII letters or
  // digits. The name may itself start with a dot or look like a temporary, as in the last two.
  const std::vector<std::string> leftovers = {".ads-house.png.Ab3dEf9h", ".admob_app_open.ZZZZ0000", ".x.abcdefgh",
                                              "..hidden.01234567", ".ads-house.png.Ab3dEf9h.Ab3dEf9h"};
  // In the fifth name é takes two bytes, so its last part has 4 + 2 + 2 = 8 bytes and is kept for
  // its characters, not for its length.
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
  // Named as temporaries, but none a write left: a folder, a link to the stored file, and the
  // file of a write that is still going on.
  std::filesystem::create_directory(path(".folder.abcdefgh"));
  std::filesystem::create_symlink(path("ads-house.png"), path(".link.abcdefgh"));
  fileAt(".writing.abcdefgh");
  const int writing = ::open(path(".writing.abcdefgh").c_str(), O_RDONLY | O_CLOEXEC);
  // A flock belongs to the open file, not to the process, so it also stands against the sweep's
  // own descriptor in this process. It has to be held until the sweep returns.
  ASSERT_EQ(::flock(writing, LOCK_EX), 0);
  base::LogCapture log;

  removeLeftoverTemporaries(folder.path());
  ::close(writing);

  std::vector<std::string> removals;
  for (const std::string& name : leftovers) {
    EXPECT_FALSE(std::filesystem::exists(path(name))) << name;
    removals.push_back("Removed " + quotedName(path(name).string()) + ", left by a write that did not finish");
  }
  // A folder is listed in no fixed order. As the whole log is compared, a line about a kept file
  // would fail the test too.
  EXPECT_THAT(log.lines(), testing::UnorderedElementsAreArray(removals));
  for (const std::string& name : kept) EXPECT_EQ(readFile(path(name)), base::bytesFromString(name)) << name;
  for (const char* name : {".folder.abcdefgh", ".link.abcdefgh", ".writing.abcdefgh"}) {
    // symlink_status looks at the link itself, where a plain exists would follow it to the stored
    // file.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path(name)))) << name;
  }
}

TEST(Files, TheSweepOfAFolderThatIsNotThereOrOnceStoppedRemovesNothing) {
  const testsupport::TemporaryFolder folder;
  base::LogCapture log;
  removeLeftoverTemporaries(folder.path() / "missing");
  EXPECT_TRUE(log.lines().empty());

  std::ofstream(folder.path() / ".ads-house.png.Ab3dEf9h") << "left";
  std::stop_source stopped;
  // Stop is requested before the sweep begins, so even the first leftover has to stay.
  stopped.request_stop();
  removeLeftoverTemporaries(folder.path(), stopped.get_token());
  EXPECT_TRUE(std::filesystem::exists(folder.path() / ".ads-house.png.Ab3dEf9h"));
}

// The moments at which a sweep, of this process or another, can meet a write's temporary, each
// reached exactly: the test acts just before the write's own call to flock or to rename.
enum class Sweep {
  // A whole sweep between the temporary's creation and its lock: it removes the temporary.
  beforeTheLock,
  // A sweep that has locked the temporary in that moment, and removes it a moment later.
  holdingTheLock,
  // A whole sweep just before the temporary is renamed into place.
  beforeTheRename,
};

struct SweepCase {
  const char* name;
  Sweep sweep;
  // Whether removeLeftoverTemporaries takes a file and logs it. It is false for holdingTheLock,
  // where the test itself unlinks the file and nothing is logged.
  bool removesATemporary;
  friend void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }
};

const SweepCase kSweepCases[] = {
    {"BetweenTheCreationAndTheLock", Sweep::beforeTheLock, true},
    {"HoldingTheLockInThatMoment", Sweep::holdingTheLock, false},
    {"JustBeforeTheRename", Sweep::beforeTheRename, false},
};

bool isTemporaryOfDocument(const storetest::Call& call) {
  // For rename the call's file is the old name, which is the temporary, so one check serves both
  // functions.
  return call.file.filename().string().starts_with(".document.");
}

// The write goes on under another name when a sweep took its temporary, without waiting for the
// sweep; a sweep leaves a temporary that is locked alone.
class ASweepDuringAWrite : public ::testing::TestWithParam<SweepCase> {};

// In the case beforeTheLock the write's first flock triggers a sweep that removes the temporary.
// The write has to notice, make another and lock that one, which passes undisturbed because sweeps
// is 1 by then, and rename it into place.
TEST_P(ASweepDuringAWrite, TakesNothingOfTheWrite) {
  const SweepCase& c = GetParam();
  const testsupport::TemporaryFolder folder;
  const std::filesystem::path document = folder.path() / "document";
  const base::Bytes content(64 << 10, 'd');
  int sweeps = 0;
  std::vector<int> lockOperations;
  int held = -1;
  std::filesystem::path heldFile;
  // The second half of a sweep that holds the lock: it removes the file and lets go. It does
  // nothing while held is -1, and the exchange puts that value back, so the descriptor is closed
  // once.
  const auto sweepFinishes = [&] {
    if (held < 0) return;
    ::unlink(heldFile.c_str());
    ::close(std::exchange(held, -1));
  };
  base::LogCapture log;
  bool written = false;
  {
    const storetest::BeforeEachCall sweep([&](const storetest::Call& call) {
      if (!isTemporaryOfDocument(call)) return;
      // Comes before anything else, so the pretended sweep ends at the write's next step, after
      // the write has met the locked file and moved on.
      sweepFinishes();
      if (call.function == "flock") lockOperations.push_back(call.operation);
      const char* moment = c.sweep == Sweep::beforeTheRename ? "rename" : "flock";
      if (call.function != moment || sweeps > 0) return;
      ++sweeps;
      if (c.sweep != Sweep::holdingTheLock) {
        removeLeftoverTemporaries(folder.path());
      } else if ((call.operation & LOCK_NB) != 0) {
        // A write that waited for the lock would wait here for good.
        held = ::open(call.file.c_str(), O_RDONLY | O_CLOEXEC);
        heldFile = call.file;
        // Inside a lambda a failed ASSERT leaves just the lambda: the write goes on, but the test
        // still counts as failed.
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
      }
    });
    written = writeFileAtomically(document, content);
  }
  // Needed when the write made no further call after the lock was taken; the file left over would
  // be counted below.
  sweepFinishes();

  EXPECT_EQ(sweeps, 1);
  EXPECT_TRUE(written) << testing::PrintToString(log.lines());
  EXPECT_EQ(readFile(document), content);
  // The document is the one entry left, so no temporary stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
  EXPECT_THAT(lockOperations, testing::Each(testing::Truly([](int operation) { return (operation & LOCK_NB) != 0; })));
  // The last letters of the temporary's name cannot be foreseen, so the line is compared up to
  // them.
  const std::string removal = "Removed \"" + (folder.path() / ".document.").string();
  if (c.removesATemporary) {
    EXPECT_THAT(log.lines(), testing::ElementsAre(testing::StartsWith(removal)));
  } else {
    EXPECT_THAT(log.lines(), testing::IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ASweepDuringAWrite, ::testing::ValuesIn(kSweepCases), testsupport::CaseName());

TEST(Files, AWriteWhoseEveryTemporaryASweepHoldsGivesUpSayingWhy) {
  const testsupport::TemporaryFolder folder;
  std::vector<int> held;
  base::LogCapture log;
  bool written = true;
  {
    const storetest::BeforeEachCall sweep([&held](const storetest::Call& call) {
      // A rename comes with operation 0, which has no LOCK_NB bit, so this passes over it as well.
      if (!isTemporaryOfDocument(call) || (call.operation & LOCK_NB) == 0) return;
      // The descriptors stay open until the write has returned, so each name it tries is found
      // locked.
      held.push_back(::open(call.file.c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(held.back(), LOCK_EX | LOCK_NB), 0);
    });
    written = writeFileAtomically(folder.path() / "document", base::bytesFromString("d"));
  }
  for (const int fd : held) ::close(fd);

  EXPECT_FALSE(written);
  // One lock for each name tried, which ties the number in the message to the attempts really
  // made.
  EXPECT_EQ(held.size(), 100u);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Could not create a temporary file beside " +
                                                  (folder.path() / "document").string() +
                                                  ": none of the 100 names tried was free"});
}

// Between the creation of a write's temporary and its rename, a sweep of this process or
// another may look at it at any moment.
TEST(Files, ASweepRunningAllTheTimeTakesNoWriteThatIsGoingOn) {
  const testsupport::TemporaryFolder folder;
  // Each write has a name of its own, so a lost one shows in the count at the end.
  const auto document = [&folder](int index) { return folder.path() / ("document-" + std::to_string(index)); };
  // The fill byte is the low byte of the index, so neighbouring documents differ, while 0 and 256
  // are alike.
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
  // The thread uses the folder and the flag by reference and has to end before they do.
  sweeps.join();

  EXPECT_EQ(failed, 0) << testing::PrintToString(log.lines());
  int wrong = 0;
  for (int index = 0; index < kWrites; ++index) wrong += readFile(document(index)) == content(index) ? 0 : 1;
  EXPECT_EQ(wrong, 0);
  // Neither a missing document nor a leftover temporary would give exactly 1000 entries.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), kWrites);
}

}  // namespace
}  // namespace store
