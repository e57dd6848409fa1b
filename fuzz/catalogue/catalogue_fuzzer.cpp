// A catalogue reply from the content server, taken as the catalogue screen takes it: judged,
// merged into the stored catalogue (the bundled one), stored, and shown again as at the next
// launch: the entries built and styled by the reply's skin, the table drawn, ordered by
// newest and scrolled. What is stored must parse again, or the next launch shows nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Classes/UIViewMenu.h"
#include "Classes/Utility.h"
#include "fuzz/support/fail.h"
#include "fuzz/support/fuzz_app.h"
#include "platform/store/environment.h"
#include "platform/store/user_defaults.h"
#include "platform/store/resource_bundle.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/window.h"

namespace {

using fuzzsupport::FuzzApp;

const std::string& bundledCatalogue() {
  static const std::string text = [] {
    const std::optional<base::Bytes> bytes = store::resources().bytes("Menu", "xml");
    return bytes ? std::string(base::viewOf(*bytes)) : std::string();
  }();
  return text;
}

void tapNewest(FuzzApp& app, const UIViewMenu& screen) {
  const ui::SegmentedControl* order = screen.segmentalControlCatagories();
  if (order == nullptr) return;
  const base::Rect newest = order->convertRectTo(order->segmentRect(UIViewMenu::kSortNewest), nullptr);
  app.tap({newest.x() + newest.width() / 2, newest.y() + newest.height() / 2});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzApp& app = FuzzApp::shared();
  app.resetRandom();
  const xml::XMLNode received = UIViewMenu::receivedMenuRoot(base::Bytes(data, data + size));
  if (received.isEmpty()) return 0;
  // The removals of the resources of dropped quizzes are not applied, so that every input
  // meets the same stored icons and documents.
  store::DefaultsChanges removals;
  // Into the reply's tree, as the screen parses the stored catalogue, so that the merge moves
  // the sections it takes over.
  const UIViewMenu::MergedMenu merged =
      UIViewMenu::mergeMenu(received.parseAlongside(bundledCatalogue(), TAG_MENU), received, removals);
  if (xml::XMLNode::parseString(base::viewOf(merged.text), TAG_MENU).isEmpty()) {
    fuzzsupport::fail("the merged catalogue that is stored parses at the next launch");
  }

  store::UserDefaults& defaults = store::userDefaults();
  defaults.setData(KEY_MENU, merged.text);
  // Accepted today: the screen shows it without asking the server.
  defaults.setText(KEY_MENU_DATE, Utility::getDate());
  auto screen = std::make_shared<UIViewMenu>(app.window().frame(), app.delegate(), "");
  app.window().addSubview(screen);
  app.paint();
  app.waitAtMost(UIViewMenu::kFadeSeconds + 0.01);
  tapNewest(app, *screen);
  app.drag({160, 400}, {160, 100});
  app.paint();
  screen->removeFromSuperview();
  screen.reset();
  app.settle();
  return 0;
}
