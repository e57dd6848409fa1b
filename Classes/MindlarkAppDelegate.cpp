#include "Classes/MindlarkAppDelegate.h"

#include "Classes/UIImageManager.h"
#include "Classes/Utility.h"
#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/text.h"
#include "platform/base/wall_clock.h"
#include "platform/net/url.h"
#include "platform/runloop/run_loop.h"
#include "platform/services/analytics.h"
#include "platform/store/environment.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"
#include "platform/xml/XMLNode.h"

namespace {

constexpr std::string_view kAdApplicationId = "1003";
constexpr std::string_view kBaseURLPath = "/stackwell/omnideck_baseurl.php?version=";
constexpr std::string_view kDefaultLinkPath = "/stackwell/omnideck_v2";
constexpr std::string_view kFeedIconPath = "/stackwell/iphone_mindlark/omnideck/icon_2.png";
constexpr std::string_view kBackgroundFile = "Background.png";
constexpr std::string_view kServerLinkElement = "root";

std::string contentServer() { return store::settings().contentServer(); }

// The store's page of the application: its link with the identifier and the media type.
std::string storePageLink() {
  const store::Settings& settings = store::settings();
  const auto link = net::Url::parse(settings.storeLink());
  const char* separator = link && link->hasQuery() ? "&" : "?";
  return settings.storeLink() + separator + "id=" + settings.storeId() + "&mt=8";
}

}  // namespace

void uncaughtExceptionHandler(const base::UncaughtException& exception) {
  services::Analytics::logError("Uncaught", "Crash!", exception);
}

MindlarkAppDelegate::MindlarkAppDelegate(std::shared_ptr<ui::Window> window) : window_(std::move(window)) {}

void MindlarkAppDelegate::setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }

void MindlarkAppDelegate::setImageManager(std::unique_ptr<UIImageManager> imageManager) {
  imageManager_ = std::move(imageManager);
}

void MindlarkAppDelegate::setViewQuiz(const std::shared_ptr<UIViewQuiz>& viewQuiz) { viewQuiz_ = viewQuiz; }

void MindlarkAppDelegate::setAdv(std::unique_ptr<Advertisements> adv) { adv_ = std::move(adv); }

// The session is not logged out here: this runs at every exit, and the login is meant to
// last across launches.
MindlarkAppDelegate::~MindlarkAppDelegate() = default;

void MindlarkAppDelegate::applicationDidFinishLaunching(store::Application&) {
  setPublishingConstants();
  baseURL_ = contentServer() + std::string(kBaseURLPath) + std::string(BASE_URL_VERSION);
  base::setUncaughtExceptionHandler(uncaughtExceptionHandler);
  repairSavedState();

  store::UserDefaults& defaults = store::userDefaults();
  linkServer_ = defaults.text(KEY_SERVER).value_or("");
  if (defaults.text(KEY_SERVER_DATE).value_or("") != Utility::getDate()) {
    connectionBaseURL_ = Utility::sendQuery(weak_from_this(), baseURL_, "", net::kMaxConfigurationReplyBytes);
  }

  window_->setStatusBarHidden(true, ui::StatusBarAnimation::slide);
  flagDidReceiveMemoryWarning_ = false;
  animationDuration_ = 0.65;
  showBackground();

  const store::Settings& settings = store::settings();
  session_ = std::make_shared<services::SocialSession>(settings.socialKey(), settings.socialSecret(), weak_from_this());

  if (defaults.contains(KEY_MENU)) {
    gotoMenu();
  } else {
    runloop::RunLoop::main().startThread([delegate = weak_from_this()] { createCache(delegate); });
  }

  base::process_random::seed(static_cast<std::uint32_t>(base::wallSecondsSince1970()));

  adv_ = std::make_unique<Advertisements>();
  adv_->initAdSystem(std::string(kAdApplicationId), weak_from_this());
  adv_->setFullScreenView(window_);
  adv_->setView320x50(window_);
}

void MindlarkAppDelegate::setPublishingConstants() {
  feedTemplateURL_ = storePageLink();
  feedTemplateIconURL_ = contentServer() + std::string(kFeedIconPath);
}

void MindlarkAppDelegate::repairSavedState() {
  store::UserDefaults& defaults = store::userDefaults();
  if (const auto version = defaults.data(KEY_MENU_VERSION)) {
    if (base::decodeUtf8(*version) == "0") {
      flashCache();
      base::log("Cache Flashed");
    }
  }
  if (!defaults.contains(KEY_BACKWARD_COMPATIBILITY)) {
    store::DefaultsChanges migration;
    migration.remove(KEY_SERVER_DATE);
    migration.remove(KEY_MENU_DATE);
    migration.setText(KEY_BACKWARD_COMPATIBILITY, "yes");
    defaults.apply(std::move(migration));
    defaults.synchronise();
  }
  if (!defaults.contains(KEY_SERVER_DATE)) {
    defaults.setText(KEY_SERVER_DATE, "");
    defaults.synchronise();
  }
  if (!defaults.contains(KEY_SERVER)) {
    defaults.setText(KEY_SERVER, contentServer() + std::string(kDefaultLinkPath));
    defaults.synchronise();
  }
}

// The background is the window's first view, so that every screen lies above it.
void MindlarkAppDelegate::showBackground() {
  imageManager_ = std::make_unique<UIImageManager>();
  imageViewBackground_ = std::make_shared<ui::ImageView>(
      imageManager_->getImage(std::string(kBackgroundFile), std::string(KEY_IMAGE_BACKGROUND)));
  window_->addSubview(imageViewBackground_);
}

void MindlarkAppDelegate::flashCache() {
  store::DefaultsChanges flush;
  flush.remove(KEY_MENU);
  flush.remove(KEY_MENU_DATE);
  flush.remove(KEY_MENU_VERSION);
  store::userDefaults().apply(std::move(flush));
}

void MindlarkAppDelegate::applicationDidReceiveMemoryWarning(store::Application&) {
  flagDidReceiveMemoryWarning_ = true;
  base::log("Application did receive memory warning");
}

void MindlarkAppDelegate::applicationWillTerminate(store::Application&) { services::Analytics::endSession(); }

void MindlarkAppDelegate::connectionDidReceiveData(const net::Connection& connection, const base::Bytes& chunk) {
  if (connection == connectionBaseURL_) dataBaseURL_.insert(dataBaseURL_.end(), chunk.begin(), chunk.end());
  base::log("Connection Did Receive Data.");
}

void MindlarkAppDelegate::connectionDidFinishLoading(const net::Connection& connection) {
  if (connection == connectionBaseURL_) judgeServerLinkReply();
  base::log("Connection Did Finish Loading.");
}

void MindlarkAppDelegate::connectionDidFail(const net::Connection&, const net::Error&) {
  base::log("Connection Did Fail With Error.");
}

// A reply counts only when its text holds "<server" (with that case) and its server element
// has a root child with at least one attribute, whose value, of any name, is the new link.
void MindlarkAppDelegate::judgeServerLinkReply() {
  const std::optional<std::string> text = base::decodeUtf8(dataBaseURL_);
  if (!text || !base::contains(*text, "<server")) return;

  // A reply that does not parse gives the empty node, which has no child and no attribute.
  const xml::XMLNode link = xml::XMLNode::parseString(*text, TAG_SERVER).childNode(kServerLinkElement);
  if (link.attributeCount() == 0) {
    base::log("Server link reply rejected: it names no link.");
    return;
  }

  // The link and its day reach the file together: a link kept without its day is asked for
  // again, a day kept without its link would keep the old link until the next day.
  store::UserDefaults& defaults = store::userDefaults();
  store::DefaultsChanges accepted;
  accepted.setText(KEY_SERVER, link.attributeValue(0));
  accepted.setText(KEY_SERVER_DATE, Utility::getDate());
  defaults.apply(std::move(accepted));
  defaults.synchronise();
  linkServer_ = defaults.text(KEY_SERVER).value_or(linkServer_);
}
