/*
 * Checks that a device gets one stable identity, derived from a machine id file where one is
 * usable and otherwise from a random value kept in the user defaults. The tests pass their own
 * list of candidate files and a store in a temporary folder, so both routes can be forced. The
 * last test takes the default list and so depends on the machine it runs on.
 */
#include "platform/store/device_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/store/files.h"
#include "platform/store/user_defaults.h"
#include "tests/support/temporary_folder.h"

namespace store {
namespace {

constexpr const char* kMachineId = "0123456789abcdef0123456789abcdef";

bool isIdentity(const std::string& identity) {
  return identity.size() == 40 && std::all_of(identity.begin(), identity.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

class DeviceIdentityTest : public testing::Test {
 protected:
  std::filesystem::path machineIdFile(std::string_view content) {
    // The counter gives each call its own file name; with a fixed name a second call would
    // overwrite the file whose path was handed out before.
    const auto path = folder_.path() / ("machine-id-" + std::to_string(files_++));
    // The unnamed stream closes at the end of this statement, so the content is in the file before
    // the path is returned.
    std::ofstream(path) << content;
    return path;
  }

  // Must stay declared before store_, which is initialised from its path and has to be destroyed
  // while the folder still exists.
  testsupport::TemporaryFolder folder_;
  UserDefaults store_{folder_.path() / "data"};
  int files_ = 0;
};

TEST_F(DeviceIdentityTest, IsDerivedFromTheMachineIdAndStable) {
  const std::vector<std::filesystem::path> files = {machineIdFile(std::string(kMachineId) + "\n")};
  const std::string identity = deviceIdentity(store_, files);
  EXPECT_TRUE(isIdentity(identity)) << identity;
  EXPECT_EQ(identity.find(kMachineId), std::string::npos);
  // Half of the id is searched for as well, since an identity carrying just a part of it would
  // pass the check above.
  EXPECT_EQ(identity.find(std::string_view(kMachineId).substr(0, 16)), std::string::npos);
  EXPECT_EQ(deviceIdentity(store_, files), identity);
  // With a usable machine id nothing is stored; the value is derived again on each call.
  EXPECT_FALSE(store_.contains("mindlark_device_identity"));

  const std::vector<std::filesystem::path> other = {machineIdFile("fedcba9876543210fedcba9876543210")};
  EXPECT_NE(deviceIdentity(store_, other), identity);
}

// Installations already reported this value to the ad server: it never changes.
TEST_F(DeviceIdentityTest, KeepsTheValueEarlierReleasesDerived) {
  const std::vector<std::filesystem::path> files = {machineIdFile(kMachineId)};
  EXPECT_EQ(deviceIdentity(store_, files), "200924ec224f894846748677802b8cd56efa980c");
}

TEST_F(DeviceIdentityTest, TakesTheFirstFileThatHoldsAMachineId) {
  const std::filesystem::path missing = folder_.path() / "missing";
  // A missing file and one holding the word "uninitialized" are passed over, and the search goes
  // on to the third.
  const std::vector<std::filesystem::path> files = {missing, machineIdFile("uninitialized\n"),
                                                    machineIdFile(kMachineId)};
  const std::vector<std::filesystem::path> direct = {machineIdFile(kMachineId)};
  EXPECT_EQ(deviceIdentity(store_, files), deviceIdentity(store_, direct));
}

TEST_F(DeviceIdentityTest, WithoutAMachineIdARandomOneIsKeptInTheStore) {
  // Three ways to have no machine id: no file, an empty file, and 32 characters that are not hex
  // digits, so length alone does not qualify.
  const std::vector<std::filesystem::path> none = {folder_.path() / "missing", machineIdFile(""),
                                                   machineIdFile("not hex at all, but thirty-two!!")};
  std::vector<std::string> seen(4);
  std::vector<std::thread> threads;
  // The vector already has its four elements, so each thread writes to its own string and no
  // reallocation moves it.
  for (auto& identity : seen) threads.emplace_back([&] { identity = deviceIdentity(store_, none); });
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(isIdentity(seen[0])) << seen[0];
  // All four threads raced to create the value; a set of size 1 means they agreed on a single one.
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u);

  // store_ is still open here, so the random value must have reached the file without waiting for
  // that store to close.
  UserDefaults reopened(folder_.path() / "data");
  EXPECT_EQ(deviceIdentity(reopened, none), seen[0]);

  testsupport::TemporaryFolder otherInstallation;
  UserDefaults otherStore(otherInstallation.path());
  EXPECT_NE(deviceIdentity(otherStore, none), seen[0]);
}

TEST_F(DeviceIdentityTest, OnThisMachineItIsStableAndNotTheMachineId) {
  const std::string identity = deviceIdentity(store_);
  EXPECT_TRUE(isIdentity(identity)) << identity;
  EXPECT_EQ(deviceIdentity(store_), identity);
  if (const auto raw = readFile("/etc/machine-id")) {
    const std::string machineId(base::trim(base::viewOf(*raw)));
    // An empty id would be found at position 0 of the identity and fail the check for no reason.
    if (!machineId.empty()) {
      EXPECT_EQ(identity.find(machineId), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace store
