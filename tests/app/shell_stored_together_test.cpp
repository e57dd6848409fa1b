#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/Utility.h"
#include "tests/app/menu_fixture.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/store_file.h"

namespace {

using menutest::catalogue;
using menutest::listElement;
using menutest::quizElement;

constexpr const char* kLongAgo = "01/01/2000";
// Two of the files the first-run catalogue names.
constexpr std::string_view kBundledIcon =
    "http://content.mindlark.invalid/stackwell/omnideck_v2/icons/solar_system.png";
constexpr std::string_view kBundledSettings =
    "http://content.mindlark.invalid/stackwell/omnideck_v2/quizzes/solar_system/solar_system_settings.xml";
// The last file the first run copies: the quiz document of the catalogue's last quiz.
constexpr const char* kBundledLastQuiz =
    "http://content.mindlark.invalid/stackwell/omnideck_v2/quizzes/animal_facts/animal_facts_quiz.xml";

struct Entry {
  Entry(std::string_view key, std::string value, bool data = false) : key(key), value(std::move(value)), data(data) {}
  std::string key;
  std::string value;
  bool data;
};

// A step that stores several keys at once, cut short by a write that fails on one of them
// halfway through its commit, as a full disk or a kill would cut it.
struct StepCase {
  const char* name;
  // What earlier runs left in the file.
  std::function<std::vector<Entry>(const testsupport::ContentServer&)> stored;
  std::function<void(testsupport::ContentServer&)> serve;
  const char* failingKey;
  // Keys of the step that the file did not hold before it.
  std::vector<std::string_view> added;
  friend void PrintTo(const StepCase& step, std::ostream* out) { *out << step.name; }
};

std::vector<Entry> storedCatalogueOfAlpha(const testsupport::ContentServer& server, const std::string& day,
                                          const std::string& version = "3") {
  return {{KEY_MENU, catalogue(version, quizElement(server.origin(), "alpha"), listElement("popularity", {"alpha"})),
           true},
          {KEY_MENU_VERSION, version, true},
          {KEY_MENU_DATE, day},
          {server.url(menutest::settingsPath("alpha")), "<settings/>", true},
          {server.url(menutest::quizPath("alpha")), "<quiz/>", true},
          {std::string(KEY_QUIZ_POPULARITY) + "alpha", kLongAgo}};
}

std::vector<Entry> withMigrationDone(std::vector<Entry> entries) {
  entries.push_back({KEY_BACKWARD_COMPATIBILITY, "yes"});
  return entries;
}

std::vector<Entry> firstRunStored(const testsupport::ContentServer& server) {
  return withMigrationDone(
      {{KEY_SERVER, server.url(shelltest::kDefaultLinkPath)}, {KEY_SERVER_DATE, Utility::getDate()}});
}

const std::vector<std::string_view> kFirstRunCopied{KEY_MENU, KEY_MENU_VERSION, KEY_MENU_DATE, kBundledIcon,
                                                    kBundledSettings};

// What a release before the one-time migration left: both days, and no mark of the migration.
std::vector<Entry> storedBeforeTheMigration(const testsupport::ContentServer& server) {
  std::vector<Entry> stored = storedCatalogueOfAlpha(server, kLongAgo);
  stored.push_back({KEY_SERVER, server.url(shelltest::kDefaultLinkPath)});
  stored.push_back({KEY_SERVER_DATE, kLongAgo});
  return stored;
}

// A catalogue of version "0", which the next launch flashes, and today's link.
std::vector<Entry> storedCatalogueToFlash(const testsupport::ContentServer& server) {
  std::vector<Entry> stored = withMigrationDone(storedCatalogueOfAlpha(server, Utility::getDate(), "0"));
  stored.push_back({KEY_SERVER, server.url(shelltest::kDefaultLinkPath)});
  stored.push_back({KEY_SERVER_DATE, Utility::getDate()});
  return stored;
}

void serveNothing(testsupport::ContentServer&) {}

class StoredTogether : public shelltest::ShellTest, public testing::WithParamInterface<StepCase> {};

TEST_P(StoredTogether, AStepCutShortLeavesTheFileAsItWas) {
  const StepCase& step = GetParam();
  environment_.setNetwork(net::NetworkMode::on);
  const std::vector<Entry> stored = step.stored(server_);
  for (const Entry& entry : stored) {
    if (entry.data) {
      defaults().setData(entry.key, shelltest::bytesOf(entry.value));
    } else {
      defaults().setText(entry.key, entry.value);
    }
  }
  ASSERT_TRUE(defaults().synchronise());
  step.serve(server_);
  testsupport::StoreFile disk(defaults().file());
  disk.failWritesOf(step.failingKey);

  launch();
  ASSERT_TRUE(settle());

  // The step ran: the run goes on with what it stored, which the file never got.
  EXPECT_TRUE(
      log_.contains("Could not write the user defaults to " + defaults().file().string() + ": a failing write"));
  ASSERT_TRUE(defaults().data(step.failingKey) || defaults().text(step.failingKey));
  for (const Entry& entry : stored) EXPECT_EQ(disk.valueOf(entry.key), entry.value) << entry.key;
  for (const std::string_view key : step.added) EXPECT_EQ(disk.valueOf(key), std::nullopt) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StoredTogether,
    testing::Values(
        // The day, the merged catalogue, its version and the removal of the dropped quiz.
        StepCase{"catalogueAccepted",
                 [](const testsupport::ContentServer& server) {
                   std::vector<Entry> stored = withMigrationDone(storedCatalogueOfAlpha(server, kLongAgo));
                   stored.push_back({KEY_SERVER_DATE, Utility::getDate()});
                   return stored;
                 },
                 [](testsupport::ContentServer& server) {
                   const std::string beta = quizElement(server.origin(), "beta");
                   server.serve(std::string(menutest::kMenuPath),
                                catalogue("9", beta, listElement("popularity", {"beta"})));
                 },
                 "menu_version",
                 {}},
        // The new link and its day.
        StepCase{"serverLinkAccepted",
                 [](const testsupport::ContentServer& server) {
                   std::vector<Entry> stored = withMigrationDone(storedCatalogueOfAlpha(server, Utility::getDate()));
                   stored.push_back({KEY_SERVER, server.url("/old/link")});
                   stored.push_back({KEY_SERVER_DATE, kLongAgo});
                   return stored;
                 },
                 [](testsupport::ContentServer& server) {
                   server.serve(shelltest::kBaseUrlPath, R"(<server><root link="http://new.example/link"/></server>)");
                 },
                 "server_date",
                 {}},
        // The first-run catalogue, its version and day, and every file of its quizzes: cut
        // short at its first write or at its last, none of it reaches the file.
        StepCase{"firstRunCache", firstRunStored, serveNothing, "menu_version", kFirstRunCopied},
        StepCase{"firstRunCacheAtItsLastFile", firstRunStored, serveNothing, kBundledLastQuiz, kFirstRunCopied},
        // Both days cleared and the mark that they were: cut short at the mark or at a day, the
        // next launch finds the days and migrates again.
        StepCase{"migration", storedBeforeTheMigration, serveNothing, "key_backward_compatibility",
                 {KEY_BACKWARD_COMPATIBILITY}},
        StepCase{"migrationAtTheServerDay", storedBeforeTheMigration, serveNothing, "server_date",
                 {KEY_BACKWARD_COMPATIBILITY}},
        // The flashed catalogue, its day and version, and the first-run catalogue that takes
        // their place: cut short at the catalogue or at its version, the next launch finds the
        // version that makes it flash again, with the catalogue it flashes.
        StepCase{"cacheFlashed", storedCatalogueToFlash, serveNothing, "menu", {kBundledIcon, kBundledSettings}},
        StepCase{"cacheFlashedAtItsVersion", storedCatalogueToFlash, serveNothing, "menu_version",
                 {kBundledIcon, kBundledSettings}}),
    testsupport::CaseName());

}  // namespace
