/*
 * Checks the first-run copy of the bundled catalogue into the settings store: each listed quiz's
 * icon, settings and quiz file must end up there under the address that the catalogue gives it.
 * Expected values come from the same resource folder, by reading catalogue attributes by position
 * and turning each address into a file name. Stored entries and resource files are put in place
 * before launchFirstRun(), which starts the copy and waits for it to end. One fixture uses the
 * real resources, the other a scratch copy that a test may change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/Utility.h"
#include "platform/xml/XMLNode.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using shelltest::readFile;
using shelltest::textOf;

// Apart from the identity, which only labels failures, these are full addresses as written in the
// catalogue. The same strings are the keys in the store.
struct QuizFiles {
  std::string identity;
  std::string icon;
  std::string settings;
  std::string quiz;
};

// The addresses of every quiz a catalogue lists, by position as the cache reads them.
std::vector<QuizFiles> listedQuizzes(const std::filesystem::path& catalogue) {
  const xml::XMLNode quizzes = xml::XMLNode::parseString(textOf(readFile(catalogue)), "menu").childNode("quizzes");
  std::vector<QuizFiles> listed;
  for (int index = 0; index < quizzes.childCount(); ++index) {
    const xml::XMLNode quiz = quizzes.childNode("quiz", index);
    // Positions follow the order identity, version, name, description, icon, settings, quiz, so 0
    // is the identity and 4 to 6 are the three addresses. Another attribute placed before them
    // would shift every one.
    listed.push_back({quiz.attributeValue(0), quiz.attributeValue(4), quiz.attributeValue(5), quiz.attributeValue(6)});
  }
  return listed;
}

std::filesystem::path resourceOf(const std::filesystem::path& folder, const std::string& address,
                                 const std::string& type) {
  const std::string component = address.substr(address.rfind('/') + 1);
  return folder / (component.substr(0, component.size() - 4) + "." + type);
}

using ShellCacheTest = shelltest::ShellTest;

TEST_F(ShellCacheTest, TheFirstRunCopiesTheCatalogueAndEveryQuizItListsAsDownloadsAreStored) {
  // An entry downloaded before the catalogue was forgotten is replaced by the resource's.
  const std::vector<QuizFiles> quizzes = listedQuizzes(shelltest::resourcesDir() / "Menu.xml");
  // Guards quizzes[0] below and keeps the loops from passing over an empty list.
  ASSERT_EQ(quizzes.size(), 5u);
  defaults().setData(quizzes[0].settings, shelltest::bytesOf("<settings>downloaded</settings>"));

  launchFirstRun();

  // An absent key reads as "<missing>", so a match also proves that the key was written.
  EXPECT_EQ(storedData(KEY_MENU), textOf(readFile(shelltest::resourcesDir() / "Menu.xml")));
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "1");
  EXPECT_EQ(defaults().data(KEY_MENU_VERSION).has_value(), true) << "the version is stored as bytes";
  EXPECT_EQ(storedText(KEY_MENU_DATE), "");
  for (const QuizFiles& quiz : quizzes) {
    SCOPED_TRACE(quiz.identity);
    // An empty optional equals no bytes, so an address that was not stored fails here even if its
    // resource read as empty.
    EXPECT_EQ(defaults().data(quiz.icon), readFile(resourceOf(shelltest::resourcesDir(), quiz.icon, "png")));
    EXPECT_EQ(defaults().data(quiz.settings), readFile(resourceOf(shelltest::resourcesDir(), quiz.settings, "xml")));
    EXPECT_EQ(defaults().data(quiz.quiz), readFile(resourceOf(shelltest::resourcesDir(), quiz.quiz, "xml")));
  }
  EXPECT_EQ(app_->viewMenu()->countQuizzes(), 5);

  // By the time the catalogue opens all of it is in the store's file, under the keys that
  // every earlier release read.
  EXPECT_EQ(environment_.committed("menu"), readFile(shelltest::resourcesDir() / "Menu.xml"));
  EXPECT_EQ(environment_.committed("menu_version"), shelltest::bytesOf("1"));
  EXPECT_EQ(environment_.committed("menu_date"), shelltest::bytesOf(""));
  for (const QuizFiles& quiz : quizzes) {
    SCOPED_TRACE(quiz.identity);
    EXPECT_EQ(environment_.committed(quiz.icon), readFile(resourceOf(shelltest::resourcesDir(), quiz.icon, "png")));
    EXPECT_EQ(environment_.committed(quiz.quiz), readFile(resourceOf(shelltest::resourcesDir(), quiz.quiz, "xml")));
  }
}

TEST_F(ShellCacheTest, TheFirstRunReplacesAStaleVersionAndDaySoTheCatalogueIsAskedForAtVersionOne) {
  // Left by an earlier run whose catalogue was lost: were they kept, the catalogue would
  // count as accepted today and ask for nothing.
  defaults().setText(KEY_BACKWARD_COMPATIBILITY, "yes");
  defaults().setText(KEY_MENU_DATE, Utility::getDate());
  // Differs from the bundled version 1, so the version in the request tells which of the two was
  // used.
  defaults().setData(KEY_MENU_VERSION, shelltest::bytesOf("7"));
  // The fixture starts with the network off, and the catalogue request must reach the loopback
  // server to be counted.
  environment_.setNetwork(net::NetworkMode::on);

  launchFirstRun();

  EXPECT_EQ(storedText(KEY_MENU_DATE), "");
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "1");
  const auto requests = server_.receivedFor(std::string(shelltest::kDefaultLinkPath) + "/menu.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].parameters.at("version"), "1");
}

// A copy of the real resources, made before the application's environment opens it.
struct CopiedResources {
  CopiedResources() {
    std::filesystem::copy(shelltest::resourcesDir(), folder_.path() / "resources",
                          std::filesystem::copy_options::recursive);
  }
  // Initialised before the constructor body, so the copy has somewhere to go. As part of the first
  // base it is also destroyed last, after the environment that was given its path.
  testsupport::TemporaryFolder folder_;
};

// A resource folder of the test's own: the real resources with a catalogue of its making.
class ShellCacheResourcesTest : protected CopiedResources, public shelltest::ShellTest {
 protected:
  // Reading folder_ here works only because CopiedResources is listed before ShellTest: bases are
  // constructed in that order.
  ShellCacheResourcesTest() : ShellTest(folder_.path() / "resources") {}

  // Replaces the whole catalogue and leaves the other resources real, so an address must end in an
  // existing resource's name to be found. Call it before the launch; the temporary stream closes
  // the file at the end of the statement.
  void writeCatalogue(const std::string& quizzes) {
    std::ofstream(folder_.path() / "resources" / "Menu.xml")
        << "<?xml version=\"1.0\"?>\n<menu version=\"1\"><ui/><quizzes>\n" << quizzes << "</quizzes></menu>\n";
  }

  // Keeps the attribute order that listedQuizzes() reads by position. Values go in unescaped, so
  // they must not contain quotes or ampersands.
  static std::string quizElement(const std::string& identity, const std::string& icon, const std::string& settings,
                                 const std::string& quiz) {
    return "<quiz identity=\"" + identity + "\" version=\"1\" name=\"N\" description=\"D\" icon=\"" + icon +
           "\" settings=\"" + settings + "\" quiz=\"" + quiz + "\"/>\n";
  }
};

// The last address has no extension at all: solar_system_quizXXXX loses "XXXX" and becomes
// solar_system_quiz.xml. The store key remains the address with its own ending.
TEST_F(ShellCacheResourcesTest, TheResourceNameLosesFourCharactersWhateverTheExtension) {
  writeCatalogue(quizElement("solar_system", "http://h/i/solar_system.gif", "http://h/q/solar_system_settings.php",
                             "http://h/q/solar_system_quizXXXX"));
  launchFirstRun();
  const std::filesystem::path resources = folder_.path() / "resources";
  EXPECT_EQ(defaults().data("http://h/i/solar_system.gif"), readFile(resources / "solar_system.png"));
  EXPECT_EQ(defaults().data("http://h/q/solar_system_settings.php"), readFile(resources / "solar_system_settings.xml"));
  EXPECT_EQ(defaults().data("http://h/q/solar_system_quizXXXX"), readFile(resources / "solar_system_quiz.xml"));
}

// Four bad entries stand between two good ones: one without addresses, one naming a settings file
// that does not exist, one whose ".xml" leaves an empty name after the cut, and one whose settings
// are not text. The last three borrow the real dog_breed icon and quiz, so only the settings can
// be the cause.
TEST_F(ShellCacheResourcesTest, AnEntryWithoutItsAttributesOrFilesIsSkippedAndTheRestCopied) {
  const std::string dog = "http://h/q/dog_breed_";
  writeCatalogue(quizElement("solar_system", "http://h/i/solar_system.png", "http://h/q/solar_system_settings.xml",
                             "http://h/q/solar_system_quiz.xml") +
                 "<quiz identity=\"short\" version=\"1\" name=\"N\" description=\"D\"/>\n" +
                 quizElement("missing", "http://h/i/dog_breed.png", "http://h/q/no_such_settings.xml",
                             "http://h/q/dog_breed_quiz.xml") +
                 quizElement("unnamed", "http://h/i/dog_breed.png", "http://h/q/.xml", "http://h/q/dog_breed_quiz.xml") +
                 quizElement("broken", "http://h/i/dog_breed.png", "http://h/q/broken_settings.xml",
                             "http://h/q/dog_breed_quiz.xml") +
                 quizElement("dog_breed", "http://h/i/dog_breed.png", dog + "settings.xml", dog + "quiz.xml"));
  // The file exists and can be read, but 0xff can never occur in UTF-8, so only its content can be
  // refused.
  std::ofstream(folder_.path() / "resources" / "broken_settings.xml") << "\xff\xfe not text";
  launchFirstRun();

  EXPECT_TRUE(defaults().contains("http://h/q/solar_system_settings.xml"));
  EXPECT_TRUE(defaults().contains(dog + "settings.xml")) << "entries after the skipped ones are copied";
  EXPECT_TRUE(defaults().contains(dog + "quiz.xml"));
  // Only settings addresses are checked for absence: the skipped entries share their icon and quiz
  // addresses with dog_breed, which stores them anyway.
  EXPECT_FALSE(defaults().contains("http://h/q/no_such_settings.xml"));
  EXPECT_FALSE(defaults().contains("http://h/q/.xml"));
  EXPECT_FALSE(defaults().contains("http://h/q/broken_settings.xml"));
  const std::vector<std::string> lines = log_.lines();
  auto skipped = [&](const std::string& identity) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      // The quotes around the identity keep a longer name that ends the same way from matching.
      return line.starts_with("Create Cache: quiz ") && line.find("\"" + identity + "\" skipped") != std::string::npos;
    });
  };
  EXPECT_TRUE(skipped("short"));
  EXPECT_TRUE(skipped("missing"));
  EXPECT_TRUE(skipped("unnamed"));
  EXPECT_TRUE(skipped("broken"));
  EXPECT_FALSE(skipped("solar_system"));
  EXPECT_FALSE(skipped("dog_breed"));
  EXPECT_NE(app_->viewMenu(), nullptr) << "the catalogue opens all the same";
}

// The settings and quiz files do exist here, so their absence from the store shows that an entry
// is stored whole or not at all.
TEST_F(ShellCacheResourcesTest, AnEntryWhoseIconOnlyIsMissingStoresNoneOfItsFiles) {
  writeCatalogue(quizElement("dog_breed", "http://h/i/no_icon.png", "http://h/q/dog_breed_settings.xml",
                             "http://h/q/dog_breed_quiz.xml"));
  launchFirstRun();
  EXPECT_FALSE(defaults().contains("http://h/q/dog_breed_settings.xml"));
  EXPECT_FALSE(defaults().contains("http://h/q/dog_breed_quiz.xml"));
}

TEST_F(ShellCacheResourcesTest, ACatalogueWithoutQuizzesIsStoredAndOpened) {
  std::ofstream(folder_.path() / "resources" / "Menu.xml") << "<menu version=\"1\"><ui/></menu>";
  launchFirstRun();
  // The store holds the file's own text, not a catalogue written out again after parsing.
  EXPECT_EQ(storedData(KEY_MENU), "<menu version=\"1\"><ui/></menu>");
  EXPECT_EQ(storedData(KEY_MENU_VERSION), "1");
}

TEST_F(ShellCacheResourcesTest, WithoutAFirstRunCatalogueNothingIsStoredAndTheCatalogueStillOpens) {
  std::filesystem::remove(folder_.path() / "resources" / "Menu.xml");
  // Fails by itself if no catalogue screen appears, which covers the second half of the test's
  // name.
  launchFirstRun();
  EXPECT_TRUE(log_.contains("Create Cache: the first-run catalogue is missing or not UTF-8 text."));
  EXPECT_TRUE(log_.contains("Create Cache."));
}

}  // namespace
