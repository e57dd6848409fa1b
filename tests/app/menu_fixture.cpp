/*
 * Builds catalogue XML, icon bytes and stored preferences for tests of the catalogue screen, then
 * launches the application on them. The free functions build strings that nest: quiz and list
 * elements are made first, and catalogue wraps them in a root together with a skin. The MenuTest
 * methods write to the shared user defaults, so what an earlier run left has to be stored before
 * launch. launch also creates the delegate, which menu() and buildMenu dereference without a
 * check, so both need it to have run.
 */
#include "tests/app/menu_fixture.h"

#include <fstream>
#include <sstream>

#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "platform/graphics/image.h"
#include "platform/store/application.h"
#include "platform/store/environment.h"
#include "platform/ui/control.h"
#include "platform/ui/window.h"
#include "platform/xml/XMLNode.h"

namespace menutest {

namespace {

std::filesystem::path resourcesFolder() { return std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources"; }

}  // namespace

std::string iconPath(std::string_view identity) { return "/icons/" + std::string(identity) + ".png"; }

std::string settingsPath(std::string_view identity) { return "/quizzes/" + std::string(identity) + "_settings.xml"; }

std::string quizPath(std::string_view identity) { return "/quizzes/" + std::string(identity) + "_quiz.xml"; }

// Values go into the attributes unescaped, so an identity must hold no quote, ampersand or angle
// bracket. For "red" the name is "Name red" and the icon is origin + "/icons/red.png", the same
// path a test passes to the server through iconPath.
std::string quizElement(const std::string& origin, std::string_view identity, std::string_view version) {
  const std::string id(identity);
  return "<quiz identity=\"" + id + "\" version=\"" + std::string(version) + "\" name=\"Name " + id +
         "\" description=\"About " + id + "\" icon=\"" + origin + iconPath(id) + "\" settings=\"" + origin +
         settingsPath(id) + "\" quiz=\"" + origin + quizPath(id) + "\"/>";
}

std::string listElement(std::string_view tag, const std::vector<std::string>& identities) {
  std::string list = "<" + std::string(tag) + ">";
  for (const std::string& identity : identities) list += "<quiz identity=\"" + identity + "\"/>";
  return list + "</" + std::string(tag) + ">";
}

// A file that cannot be opened gives an empty string, not an error, so a misspelt name shows up
// only later, in whatever uses the text.
std::string resourceText(std::string_view name) {
  std::ifstream file(resourcesFolder() / std::string(name), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string bundledCatalogue() { return resourceText("Menu.xml"); }

std::string bundledSkin() {
  return xml::XMLNode::parseString(bundledCatalogue(), "menu").childNode("ui").toIndentedString();
}

std::string catalogue(std::string_view version, const std::string& quizzes, const std::string& lists,
                      const std::string& skin) {
  // An empty version leaves the attribute out altogether instead of writing an empty one.
  const std::string root = version.empty() ? "<menu>" : "<menu version=\"" + std::string(version) + "\">";
  return root + skin + "<quizzes>" + quizzes + "</quizzes>" + lists + "</menu>";
}

namespace {

graphics::Image icon(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  graphics::RgbaPixels pixels{57, 57, {}};
  // Appends 57 * 57 = 3249 opaque pixels of four bytes each.
  for (int i = 0; i < 57 * 57; ++i) pixels.rgba.insert(pixels.rgba.end(), {red, green, blue, 255});
  return graphics::Image::fromRgba(pixels);
}

std::string textOf(const base::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

std::string iconPng(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return textOf(icon(red, green, blue).encodePng());
}

std::string iconJpeg(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return textOf(icon(red, green, blue).encodeJpeg(1.0f));
}

// Reading server_ here is sound only because the class declares it before environment_; members
// are built in the order of their declaration.
MenuTest::MenuTest() : environment_(testsupport::AppEnvironment::Options{.contentServer = server_.origin()}) {}

// The views are taken off from the back until none is left, because each removal changes the list
// being walked. The delegate goes after them.
void MenuTest::TearDown() {
  // Threads and requests in flight end while the stores and the server still exist.
  settle();
  while (!window().subviews().empty()) window().subviews().back()->removeFromSuperview();
  delegate_.reset();
  settle();
}

void MenuTest::storeCatalogue(std::string_view text, std::string_view day, std::string_view version) {
  store::UserDefaults& defaults = store::userDefaults();
  defaults.setData(KEY_MENU, base::bytesFromString(text));
  defaults.setData(KEY_MENU_VERSION, base::bytesFromString(version));
  defaults.setText(KEY_MENU_DATE, day);
}

// Whatever the identity, the contents are those of the solar system quiz; only the keys, which are
// the quiz's addresses on the test's server, differ.
void MenuTest::storeQuizDocuments(std::string_view identity) {
  store::UserDefaults& defaults = store::userDefaults();
  const std::string id(identity);
  defaults.setData(server_.url(settingsPath(id)), base::bytesFromString(resourceText("solar_system_settings.xml")));
  defaults.setData(server_.url(quizPath(id)), base::bytesFromString(resourceText("solar_system_quiz.xml")));
}

void MenuTest::setServerLink(std::string_view link) { store::userDefaults().setText(KEY_SERVER, link); }

void MenuTest::launch() {
  store::UserDefaults& defaults = store::userDefaults();
  // A store that has run before: no migration, and the server link already asked for today.
  defaults.setText(KEY_BACKWARD_COMPATIBILITY, "yes");
  defaults.setText(KEY_SERVER_DATE, Utility::getDate());
  defaults.synchronise();
  // The delegate shares ownership of the harness's window, which must therefore be held by a
  // shared_ptr already.
  delegate_ = std::make_shared<MindlarkAppDelegate>(std::static_pointer_cast<ui::Window>(window().shared_from_this()));
  delegate_->applicationDidFinishLaunching(store::Application::shared());
}

std::shared_ptr<UIViewMenu> MenuTest::buildMenu(std::string link) {
  auto screen = std::make_shared<UIViewMenu>(window().frame(), *delegate_, std::move(link));
  window().addSubview(screen);
  return screen;
}

std::vector<std::string> MenuTest::entryNames(const UIViewMenu& screen) const {
  std::vector<std::string> names;
  for (const auto& cell : screen.arrayViewMenuCells()) names.push_back(cell->name());
  return names;
}

// Looks only at the last subview of the cell's content, and gives null when that is of another
// type. The pointer is not an owning one.
UIViewMenuCell* MenuTest::entryShownInRow(const UIViewMenu& screen, int row) const {
  ui::TableViewCell* cell = screen.getTableView()->cellForRow({0, row});
  if (!cell || cell->contentView().subviews().empty()) return nullptr;
  return dynamic_cast<UIViewMenuCell*>(cell->contentView().subviews().back().get());
}

ui::AlertView* MenuTest::alert() { return ui::AlertView::frontmost(window()); }

void MenuTest::tapAlertButton(int index) {
  // A failed assertion leaves only this helper; the calling test goes on.
  ASSERT_NE(alert(), nullptr);
  // The alert lays its buttons out in the display pass.
  render();
  tap(*alert()->button(index));
  // Waits slightly longer than the fade, so that the alert has had time to go.
  wait(ui::AlertView::kFadeSeconds + 0.05);
}

// The marker tells a key that is absent from one that holds an empty text.
std::string MenuTest::storedText(std::string_view key) const {
  return store::userDefaults().text(key).value_or("<missing>");
}

std::string MenuTest::storedData(std::string_view key) const {
  const auto bytes = store::userDefaults().data(key);
  return bytes ? std::string(base::viewOf(*bytes)) : "<missing>";
}

}  // namespace menutest
