// A catalogue reply from the content server, taken as the catalogue screen takes it: the
// screen, built on a day when no catalogue was accepted yet, asks for one and the loopback
// server answers with the input. The screen judges the reply, merges it into the stored
// catalogue (the bundled one), commits it with its day and version and shows it: the entries
// built and styled by the reply's skin, the table drawn, ordered by newest and scrolled. A
// reply it refuses brings its alert, which is answered "Cancel". The store's file then holds
// the catalogue, its day and its version as the screen left them (checked before the store
// closes, which commits whatever it holds). Then the store is opened again from its file, as
// the next launch opens it: a catalogue that was accepted parses there and builds the
// entries it showed, each identity and name in its order, or the next launch would show
// nothing until another reply is accepted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "fuzz/support/committed.h"
#include "fuzz/support/fail.h"
#include "fuzz/support/fuzz_app.h"
#include "platform/store/environment.h"
#include "platform/store/user_defaults.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/window.h"
#include "tests/support/raw_server.h"

namespace {

using fuzzsupport::FuzzApp;
using fuzzsupport::kMenuPath;
using testsupport::RawServer;

constexpr int kCancel = 1;

// Each entry's identity and name.
using Entries = std::vector<std::pair<std::string, std::string>>;

RawServer& server() {
  static RawServer server;
  return server;
}

void tapNewest(FuzzApp& app, const UIViewMenu& screen) {
  const ui::SegmentedControl* order = screen.segmentalControlCatagories();
  if (order == nullptr) return;
  const base::Rect newest = order->convertRectTo(order->segmentRect(UIViewMenu::kSortNewest), nullptr);
  app.tap({newest.x() + newest.width() / 2, newest.y() + newest.height() / 2});
}

// The entries a screen shows, in its order.
Entries entriesOf(const UIViewMenu& screen) {
  Entries entries;
  for (const std::shared_ptr<UIViewMenuCell>& cell : screen.arrayViewMenuCells()) {
    entries.emplace_back(cell->identity(), cell->name());
  }
  return entries;
}

// Returns the entries it showed, in the order a new screen shows them.
Entries showReply(FuzzApp& app) {
  app.setNetwork(net::NetworkMode::on);
  auto screen = app.openCatalogue();
  app.settle();
  // The icon queue then stops at its first tick: icons are another harness's.
  app.setNetwork(net::NetworkMode::off);
  app.answerAlert(kCancel);
  app.paint();
  app.waitAtMost(UIViewMenu::kFadeSeconds + 0.01);
  const Entries shown = entriesOf(*screen);
  tapNewest(app, *screen);
  app.drag({160, 400}, {160, 100});
  app.paint();
  app.closeCatalogue(screen);
  return shown;
}

void expectShownAgain(FuzzApp& app, const Entries& shown) {
  app.reopenStore();
  const std::shared_ptr<const base::Bytes> stored = store::userDefaults().sharedData(KEY_MENU);
  if (!stored || xml::XMLNode::parseString(base::viewOf(*stored), TAG_MENU).isEmpty()) {
    fuzzsupport::fail("an accepted catalogue parses when the store opens again");
  }
  auto screen = app.openCatalogue();
  app.waitAtMost(UIViewMenu::kFadeSeconds + 0.01);
  app.paint();
  if (entriesOf(*screen) != shown) fuzzsupport::fail("the next launch shows the entries the accepted catalogue showed");
  app.closeCatalogue(screen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzApp& app = FuzzApp::shared(server().origin());
  app.resetRandom();
  app.restoreStore();
  server().setReplier([reply = std::string(reinterpret_cast<const char*>(data), size)](
                          const RawServer::Request& request) {
    if (request.target.find(kMenuPath) == std::string::npos) return RawServer::reply(404, "Not Found");
    return RawServer::reply(200, reply);
  });

  const Entries shown = showReply(app);
  fuzzsupport::expectCommitted(app.environment(), {KEY_MENU, KEY_MENU_DATE, KEY_MENU_VERSION},
                               "what the catalogue screen stores is committed");
  if (store::userDefaults().text(KEY_MENU_DATE) == Utility::getDate()) expectShownAgain(app, shown);
  server().takeRequests();
  return 0;
}
