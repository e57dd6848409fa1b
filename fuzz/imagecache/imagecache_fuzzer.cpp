// A downloaded picture on its way through the application's two image caches, the loopback
// server sending the input as the picture:
// - a catalogue entry's icon, read by the icon queue's thread and decoded there, written to
//   the store as PNG, and shown; then, with the store opened again from its file, read back
//   at the next showing of the catalogue;
// - the house advertisement's image, named by an ad configuration that a fresh engine reads,
//   downloaded by the ad image cache, written to the documents folder as PNG or as JPEG by
//   the name of its address, and read back and drawn when the engine shows the house
//   advertisement.
// A picture that decodes comes back from each cache, at each showing, at its own size, from
// a file in the format its name says (the store's icons are PNG) that is committed before
// the store closes; one that does not is written nowhere, the entry keeps its placeholder
// and the house advertisement does not show.
//
// Pictures of more than a million pixels are only decoded: the image harness covers them, and
// the encoders would take a run's time from its inputs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "KestrinAdLibrary/AdUtilities.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "fuzz/support/committed.h"
#include "fuzz/support/fail.h"
#include "fuzz/support/fuzz_app.h"
#include "platform/base/random.h"
#include "platform/graphics/image.h"
#include "platform/plist/property_list.h"
#include "platform/store/environment.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"
#include "tests/ads/ads_support.h"
#include "tests/support/raw_server.h"

namespace {

using fuzzsupport::fail;
using fuzzsupport::FuzzApp;
using testsupport::RawServer;
using graphics::Image;

constexpr std::int64_t kMostPixels = 1 << 20;
constexpr const char* kPicturePath = "/pictures/";
const std::string kIconAddress = std::string(testsupport::kRefusingOrigin) + kPicturePath + "icon.png";
constexpr std::string_view kPngMagic = "\x89PNG\r\n\x1a\n";
constexpr std::string_view kJpegMagic = "\xff\xd8\xff";

// The ad image cache writes PNG for a name with ".png", JPEG for one with ".jpg".
struct AdImage {
  std::string address;
  std::string_view magic;
};

const AdImage kAdImages[] = {{std::string(testsupport::kRefusingOrigin) + kPicturePath + "house.png", kPngMagic},
                             {std::string(testsupport::kRefusingOrigin) + kPicturePath + "house.jpg", kJpegMagic}};

RawServer& server() {
  static RawServer server;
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
  auto screen = app.openCatalogue();
  app.waitAtMost(UIViewMenu::kFadeSeconds + 0.01);
  return screen;
}

const UIViewMenuCell& onlyEntry(const UIViewMenu& screen) {
  if (screen.arrayViewMenuCells().size() != 1) fail("the catalogue of one entry shows one entry");
  return *screen.arrayViewMenuCells().front();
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

void expectFormat(const base::Bytes& file, std::string_view magic, const char* promise) {
  if (!base::viewOf(file).starts_with(magic)) fail(promise);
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
  if (stored) {
    expectFormat(*stored, kPngMagic, "an icon is stored as PNG");
    expectSize(Image::decode(*stored), downloaded, "a stored icon decodes to its size");
  }
  expectIconShown(onlyEntry(*screen), downloaded, "an icon that came shows at its size");
  app.closeCatalogue(screen);

  fuzzsupport::expectCommitted(app.environment(), {kIconAddress}, "a stored icon is committed");
  app.reopenStore();
  screen = showCatalogue(app);
  app.paint();
  expectIconShown(onlyEntry(*screen), downloaded, "a stored icon shows at the next showing at its size");
  app.closeCatalogue(screen);
}

// A configuration whose only full-screen network is the house advertisement, its image at
// the address, shown at the main menu.
base::Bytes houseAdConfiguration(const std::string& address) {
  const plist::Dictionary house = {
      {"network", "KestrinFS"}, {"key0", "http://127.0.0.1:9/store"}, {"key1", address}, {"percent", 100}};
  const plist::Dictionary configuration = {
      {"end_data", 1}, {"fullscreen", plist::Array{house}}, {"fullscreen_show_in_mainmenu", 1}};
  return base::bytesFromString(plist::toXml(configuration));
}

// The image the house advertisement shows, when it is on the window.
std::optional<Image> houseAdImage(FuzzApp& app, AdvertisementsTestAccess engine) {
  ui::View* house = engine.houseView();
  if (house == nullptr || house->superview() != &app.window()) return std::nullopt;
  const auto* content =
      dynamic_cast<const ui::Button*>(house->viewWithTag(AdvertisementsTestAccess::kFullScreenAdContentTag));
  if (content == nullptr) fail("a house advertisement on the window shows its image");
  return content->backgroundImage(ui::ControlState::normal);
}

// A fresh engine, the shell's own, reads the configuration: the image cache downloads the
// image and writes it; the main menu's moment then shows it as the house advertisement,
// read back from its file.
void cacheAdImage(FuzzApp& app, const AdImage& adImage, const Image& downloaded) {
  const std::string fileName = AdUtilities::cacheFileName(adImage.address);
  std::filesystem::remove(*store::documents().pathOf(fileName));
  MindlarkAppDelegate& shell = app.delegate();
  shell.setAdv(std::make_unique<Advertisements>());
  Advertisements& engine = *shell.adv();
  engine.setDelegate(shell.weak_from_this());
  engine.setFullScreenView(app.window().shared_from_this());
  AdvertisementsTestAccess(engine).configurationArrived(houseAdConfiguration(adImage.address));
  app.settle();

  const std::optional<base::Bytes> file = store::documents().read(fileName);
  if (downloaded.isEmpty() == file.has_value()) fail("an ad image is written when it decodes, and only then");
  if (file) expectFormat(*file, adImage.magic, "an ad image is written in the format its name says");

  app.setNetwork(net::NetworkMode::on);
  // A draw in the house advertisement's share of the network choice (0 falls in none).
  base::chance_random::setSource([] { return 1u; });
  engine.showFullScreenAd(Advertisements::kMomentMainMenu);
  app.settle();
  app.paint();
  const std::optional<Image> shown = houseAdImage(app, AdvertisementsTestAccess(engine));
  if (downloaded.isEmpty() == shown.has_value()) fail("the house advertisement shows when its image decodes, and only then");
  if (shown) expectSize(*shown, downloaded, "a cached ad image shows at its size");
  engine.hideFullScreenAd();
  app.setNetwork(net::NetworkMode::off);
  app.settle();
  std::filesystem::remove(*store::documents().pathOf(fileName));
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
  server().setReplier([reply = std::string(base::viewOf(input))](const RawServer::Request& request) {
    if (request.target.find(kPicturePath) == std::string::npos) return RawServer::reply(404, "Not Found");
    return RawServer::reply(200, reply);
  });
  cacheIcon(app, downloaded);
  for (const AdImage& adImage : kAdImages) cacheAdImage(app, adImage, downloaded);
  server().takeRequests();
  return 0;
}
