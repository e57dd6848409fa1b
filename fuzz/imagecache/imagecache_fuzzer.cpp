// A downloaded picture on its way through the application's two image caches, the loopback
// server sending the input as the picture:
// - a catalogue entry's icon, read by the icon queue's thread and decoded there, written to
//   the store as PNG, and shown; then, with the store opened again from its file, read back
//   at the next showing of the catalogue;
// - the house advertisement's image, downloaded by the ad image cache, written to the
//   documents folder as PNG or as JPEG by the name of its address, and read back and drawn
//   as the house advertisement shows it.
// A picture that decodes comes back from each cache, at each showing, at its own size; one
// that does not is written nowhere, and the entry keeps its placeholder.
//
// Pictures of more than a million pixels are only decoded: the image harness covers them, and
// the encoders would take a run's time from its inputs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "KestrinAdLibrary/AdUtilities.h"
#include "fuzz/support/fail.h"
#include "fuzz/support/fuzz_app.h"
#include "fuzz/support/loopback_server.h"
#include "platform/graphics/image.h"
#include "platform/store/environment.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"

namespace {

using fuzzsupport::fail;
using fuzzsupport::FuzzApp;
using fuzzsupport::LoopbackServer;
using graphics::Image;

constexpr std::int64_t kMostPixels = 1 << 20;
constexpr const char* kPicturePath = "/pictures/";
constexpr const char* kMenuPath = "/menu.php?version=";
const std::string kIconAddress = std::string(testsupport::kRefusingOrigin) + kPicturePath + "icon.png";
// The ad image cache writes PNG for a name with ".png", JPEG for one with ".jpg".
const std::string kAdImageAddresses[] = {std::string(testsupport::kRefusingOrigin) + kPicturePath + "house.png",
                                         std::string(testsupport::kRefusingOrigin) + kPicturePath + "house.jpg"};

LoopbackServer& server() {
  static LoopbackServer server;
  return server;
}

// The bundled catalogue, its skin and all, with one entry: the one whose icon is the input.
const base::Bytes& catalogue() {
  static const base::Bytes text = [] {
    std::string bundled(base::viewOf(store::resources().bytes("Menu", "xml").value_or(base::Bytes())));
    const std::size_t start = bundled.find("<quizzes>");
    const std::size_t end = bundled.find("</quizzes>");
    const std::string entry = R"(<quizzes><quiz identity="fuzz" version="1" name="Fuzz" description="An icon of the input." icon=")" +
                              kIconAddress + R"(" settings="http://127.0.0.1:9/s.xml" quiz="http://127.0.0.1:9/q.xml"/>)";
    return base::bytesFromString(bundled.replace(start, end - start, entry));
  }();
  return text;
}

void expectSize(const Image& image, const Image& downloaded, const char* promise) {
  if (image.size() != downloaded.size()) fail(promise);
}

std::shared_ptr<UIViewMenu> showCatalogue(FuzzApp& app) {
  auto screen = std::make_shared<UIViewMenu>(app.window().frame(), app.delegate(),
                                             app.delegate().getServerLink() + kMenuPath);
  app.window().addSubview(screen);
  app.waitAtMost(UIViewMenu::kFadeSeconds + 0.01);
  return screen;
}

const UIViewMenuCell& onlyEntry(const UIViewMenu& screen) {
  if (screen.arrayViewMenuCells().size() != 1) fail("the catalogue of one entry shows one entry");
  return *screen.arrayViewMenuCells().front();
}

void closeCatalogue(FuzzApp& app, std::shared_ptr<UIViewMenu>& screen) {
  screen->removeFromSuperview();
  screen.reset();
  app.settle();
}

void expectIconShown(const UIViewMenuCell& entry, const Image& downloaded, const char* promise) {
  const ui::ImageView* icon = entry.getIconImageView();
  if (downloaded.isEmpty()) {
    if (icon != nullptr || entry.getDummyIconImageView() == nullptr) fail("an entry without its icon keeps its placeholder");
    return;
  }
  if (icon == nullptr) fail(promise);
  expectSize(icon->image(), downloaded, promise);
}

void cacheIcon(FuzzApp& app, const Image& downloaded) {
  store::UserDefaults& defaults = store::userDefaults();
  defaults.setData(KEY_MENU, catalogue());
  // Accepted today: the screen shows it without asking the server.
  defaults.setText(KEY_MENU_DATE, Utility::getDate());
  app.setNetwork(net::NetworkMode::on);
  auto screen = showCatalogue(app);
  // One tick of the icon queue reads the icon, the next one ends the queue.
  app.waitAtMost(UIViewMenu::kIconTimerSeconds);
  app.settle();
  app.waitAtMost(UIViewMenu::kIconTimerSeconds);
  app.setNetwork(net::NetworkMode::off);
  app.paint();

  const std::optional<base::Bytes> stored = defaults.data(kIconAddress);
  if (downloaded.isEmpty() == stored.has_value()) fail("an icon is stored when it decodes, and only then");
  if (stored) expectSize(Image::decode(*stored), downloaded, "a stored icon decodes to its size");
  expectIconShown(onlyEntry(*screen), downloaded, "an icon that came shows at its size");
  closeCatalogue(app, screen);

  app.reopenStore();
  screen = showCatalogue(app);
  app.paint();
  expectIconShown(onlyEntry(*screen), downloaded, "a stored icon shows at the next showing at its size");
  closeCatalogue(app, screen);
}

void cacheAdImage(FuzzApp& app, const std::string& address, const Image& downloaded) {
  const std::string fileName = AdUtilities::cacheFileName(address);
  const std::filesystem::path file = *store::documents().pathOf(fileName);
  std::filesystem::remove(file);
  // No engine hears of the image: the harness itself shows it, over the whole screen as the
  // house advertisement does.
  AdUtilities& cache = AdUtilities::sharedAdUtilities({});
  cache.cacheImage(address);
  app.settle();
  if (downloaded.isEmpty() == store::documents().exists(fileName)) {
    fail("an ad image is written when it decodes, and only then");
  }
  const Image shown = cache.getCachedImage(address);
  // A missing file starts the download again.
  app.settle();
  expectSize(shown, downloaded, "a cached ad image reads back at its size");
  auto view = std::make_shared<ui::ImageView>(app.window().frame());
  view->setImage(shown);
  app.window().addSubview(view);
  app.paint();
  view->removeFromSuperview();
  std::filesystem::remove(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const base::Bytes input(data, data + size);
  const Image downloaded = Image::decode(input);
  const base::Size pixels = downloaded.size();
  if (static_cast<std::int64_t>(pixels.width) * static_cast<std::int64_t>(pixels.height) > kMostPixels) return 0;

  FuzzApp& app = FuzzApp::shared(server().origin());
  app.resetRandom();
  app.restoreStore();
  server().setReplier([reply = std::string(base::viewOf(input))](const LoopbackServer::Request& request) {
    if (request.target.find(kPicturePath) == std::string::npos) return LoopbackServer::reply(404, "Not Found");
    return LoopbackServer::reply(200, reply);
  });
  cacheIcon(app, downloaded);
  for (const std::string& address : kAdImageAddresses) cacheAdImage(app, address, downloaded);
  server().takeRequests();
  return 0;
}
