#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "platform/base/log.h"
#include "tests/support/app_environment.h"
#include "tests/support/content_server.h"
#include "tests/support/ui_harness.h"

// Catalogues for the catalogue screen's tests, with the quizzes' addresses on the test's own
// content server, styled by the skin of the first-run catalogue.
namespace menutest {

inline constexpr std::string_view kMenuPath = "/stackwell/omnideck_v2/menu.php";

std::string iconPath(std::string_view identity);
std::string settingsPath(std::string_view identity);
std::string quizPath(std::string_view identity);

// A quiz element with the seven attributes in their order; the addresses lie on origin.
std::string quizElement(const std::string& origin, std::string_view identity, std::string_view version = "1");
// A `popularity` or `newest` element naming the identities in order.
std::string listElement(std::string_view tag, const std::vector<std::string>& identities);
// The `ui` element of the first-run catalogue.
std::string bundledSkin();
std::string bundledCatalogue();
// A whole catalogue: the root carries the version (none when it is empty), then the skin,
// the quizzes and the lists as given.
std::string catalogue(std::string_view version, const std::string& quizzes, const std::string& lists,
                      const std::string& skin = bundledSkin());

// A file of the application's resources, as text (a quiz's documents, say).
std::string resourceText(std::string_view name);
// A 57 by 57 icon of one colour, as PNG (or JPEG at full quality) bytes in a string.
std::string iconPng(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
std::string iconJpeg(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The application on a virtual clock, with its store in a temporary folder and its content
// server on the loopback interface; what a previous run left is stored before launch().
class MenuTest : public testsupport::UiTest {
 protected:
  MenuTest();
  void TearDown() override;

  // What an earlier run left: a catalogue accepted on the given day ("" for one never
  // accepted from the server), with its version.
  void storeCatalogue(std::string_view text, std::string_view day, std::string_view version = "1");
  void storeQuizDocuments(std::string_view identity);
  // The shell's link to the content server (the default one unless set before launch).
  void setServerLink(std::string_view link);

  // Launches the application as the host does; with a catalogue stored, the catalogue
  // screen is built at once.
  void launch();
  UIViewMenu& menu() const { return *delegate_->viewMenu(); }
  // A screen of its own, built after launch with what is stored now.
  std::shared_ptr<UIViewMenu> buildMenu(std::string link);
  std::string menuLink() const { return server_.url(std::string(kMenuPath)) + "?version="; }

  // The quiz names in table order.
  std::vector<std::string> entryNames(const UIViewMenu& screen) const;
  std::vector<std::string> entryNames() const { return entryNames(menu()); }
  // The entry that the table shows in the row, or null.
  UIViewMenuCell* entryShownInRow(const UIViewMenu& screen, int row) const;

  // The front-most alert, or null.
  ui::AlertView* alert();
  void tapAlertButton(int index);

  std::string storedText(std::string_view key) const;
  std::string storedData(std::string_view key) const;

  testsupport::ContentServer server_;
  testsupport::AppEnvironment environment_;
  base::LogCapture log_;
  std::shared_ptr<MindlarkAppDelegate> delegate_;
};

}  // namespace menutest
