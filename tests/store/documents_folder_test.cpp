/*
 * Exercises the folder that holds downloaded and marker files: creation, atomic replacement,
 * refusal of names that are not plain file names, and the log lines for failures. Each test builds
 * a DocumentsFolder over a data directory that does not exist yet, then compares its answers with
 * what the file system shows. One test reads while another thread replaces the same file.
 */
#include "platform/store/documents_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/base/log.h"
#include "platform/store/files.h"
#include "tests/support/temporary_folder.h"

namespace store {
namespace {

using base::bytesFromString;

class DocumentsFolderTest : public testing::Test {
 protected:
  // Neither "deep" nor "data" exists at first, so the folder can be made only by creating its
  // parents too.
  std::filesystem::path dataDir() const { return folder_.path() / "deep" / "data"; }

  testsupport::TemporaryFolder folder_;
};

TEST_F(DocumentsFolderTest, IsMadeWhenMissingAndHoldsWhatIsWritten) {
  const DocumentsFolder documents(dataDir());
  EXPECT_EQ(documents.path(), dataDir() / "Documents");
  EXPECT_TRUE(std::filesystem::is_directory(documents.path()));

  EXPECT_FALSE(documents.exists("ads-house.png"));
  EXPECT_EQ(documents.read("ads-house.png"), std::nullopt);
  EXPECT_TRUE(documents.writeAtomically("ads-house.png", bytesFromString("first")));
  EXPECT_TRUE(documents.exists("ads-house.png"));
  EXPECT_EQ(documents.read("ads-house.png"), bytesFromString("first"));
  // The replacement has another length than the first content, so leftovers or a truncated write
  // would show in the next read.
  EXPECT_TRUE(documents.writeAtomically("ads-house.png", bytesFromString("second, longer")));
  EXPECT_EQ(documents.read("ads-house.png"), bytesFromString("second, longer"));
  EXPECT_EQ(documents.pathOf("ads-house.png"), documents.path() / "ads-house.png");

  // Nothing but the written file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents.path()), {}), 1);
}

TEST_F(DocumentsFolderTest, CreatesAnEmptyMarkerReplacingAnyContent) {
  const DocumentsFolder documents(dataDir());
  EXPECT_TRUE(documents.createEmpty("admob_app_open"));
  EXPECT_TRUE(documents.exists("admob_app_open"));
  // An empty value is not the same as no value: read returns empty bytes for the marker and
  // nullopt for a file that is missing.
  EXPECT_EQ(documents.read("admob_app_open"), base::Bytes{});
  EXPECT_TRUE(documents.writeAtomically("admob_app_open", bytesFromString("content")));
  EXPECT_TRUE(documents.createEmpty("admob_app_open"));
  EXPECT_EQ(documents.read("admob_app_open"), base::Bytes{});
}

TEST_F(DocumentsFolderTest, MakesTheFolderAgainWhenItWasRemoved) {
  const DocumentsFolder documents(dataDir());
  // The folder disappears after the constructor has made it, so the write itself has to create it
  // again.
  std::filesystem::remove_all(documents.path());
  EXPECT_TRUE(documents.createEmpty("admob_app_open"));
  EXPECT_TRUE(documents.exists("admob_app_open"));
}

TEST_F(DocumentsFolderTest, AReaderSeesTheOldFileOrTheNewOneWhole) {
  const DocumentsFolder documents(dataDir());
  const base::Bytes small(1000, 'a');
  // 3 << 20 is 3,145,728 bytes, large enough that writing in place would leave time for a reader
  // to see part of it.
  const base::Bytes large(3 << 20, 'b');
  // The file must exist before the threads start, since the loop below treats a failed read as an
  // error.
  ASSERT_TRUE(documents.writeAtomically("ads-banner.jpg", small));
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    // Even rounds write the large content and odd ones the small, so each of the 20 writes changes
    // the file's size.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(documents.writeAtomically("ads-banner.jpg", i % 2 == 0 ? large : small));
    writing = false;
  });
  int reads = 0;
  // The second condition guarantees one read even if the writer finishes before this loop is first
  // entered.
  while (writing || reads == 0) {
    const auto content = documents.read("ads-banner.jpg");
    ASSERT_TRUE(content);
    ASSERT_TRUE(*content == small || *content == large) << content->size();
    ++reads;
  }
  writer.join();
}

TEST_F(DocumentsFolderTest, NamesThatCouldLeaveTheFolderAreRefused) {
  const DocumentsFolder documents(dataDir());
  base::LogCapture log;
  // The last name is 12 bytes with a NUL after "marker"; a call that takes a C string would see
  // just "marker" and accept it.
  const std::string cases[] = {"", ".", "..", "../escaped", "a/b", "/tmp/escaped",
                               std::string("marker\0/../x", 12)};
  for (const auto& name : cases) {
    // Cleared for each name, so the message checked below belongs to this name and not to an
    // earlier one.
    log.clear();
    EXPECT_EQ(documents.pathOf(name), std::nullopt) << name;
    EXPECT_TRUE(log.contains("Refused a document name that is not a plain file name: " + quotedName(name))) << name;
    EXPECT_FALSE(documents.writeAtomically(name, bytesFromString("x"))) << name;
    EXPECT_FALSE(documents.createEmpty(name)) << name;
    EXPECT_FALSE(documents.exists(name)) << name;
    EXPECT_EQ(documents.read(name), std::nullopt) << name;
  }
  // "../escaped", resolved against the documents folder, would have landed here, in the data
  // directory.
  EXPECT_FALSE(std::filesystem::exists(dataDir() / "escaped"));
  EXPECT_FALSE(std::filesystem::exists(documents.path() / "a"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents.path()), {}), 0);
}

TEST_F(DocumentsFolderTest, FailuresNameTheirPath) {
  // A regular file where a directory is needed makes creating "Documents" below it fail with "not
  // a directory".
  std::ofstream(folder_.path() / "file") << "a file where the data folder should be";
  const std::filesystem::path blocked = folder_.path() / "file" / "Documents";
  base::LogCapture log;
  // Construction goes through even though the folder cannot be made; the failure shows as a log
  // line and a false from the write.
  const DocumentsFolder documents(folder_.path() / "file");
  EXPECT_FALSE(documents.writeAtomically("ads-house.png", bytesFromString("x")));
  const std::string notAFolder = std::make_error_code(std::errc::not_a_directory).message();
  EXPECT_TRUE(log.contains("Could not create the documents folder " + blocked.string() + ": " + notAFolder))
      << testing::PrintToString(log.lines());

  const DocumentsFolder usable(dataDir());
  log.clear();
  EXPECT_EQ(usable.read("ads-missing.png"), std::nullopt);
  // The whole list is compared, so a failed read logs one line and no more.
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"Could not read " + (usable.path() / "ads-missing.png").string() + ": " +
                                     std::make_error_code(std::errc::no_such_file_or_directory).message()});
}

}  // namespace
}  // namespace store
