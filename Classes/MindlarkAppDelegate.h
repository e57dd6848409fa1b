#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "KestrinAdLibrary/AdvertisementsDelegate.h"
#include "platform/base/bytes.h"
#include "platform/base/geometry.h"
#include "platform/base/uncaught.h"
#include "platform/net/connection.h"
#include "platform/services/social_dialog.h"
#include "platform/services/social_request.h"
#include "platform/services/social_session.h"
#include "platform/store/application.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"

class Advertisements;
class UIImageManager;
class UIViewMenu;
class UIViewMenuCell;
class UIViewQuiz;
namespace runloop {
class Timer;
}
namespace ui {
class ImageView;
class Window;
}  // namespace ui

constexpr std::string_view KEY_MENU = "menu";
constexpr std::string_view KEY_MENU_VERSION = "menu_version";
constexpr std::string_view KEY_MENU_DATE = "menu_date";
constexpr std::string_view KEY_SERVER = "server";
constexpr std::string_view KEY_SERVER_DATE = "server_date";
constexpr std::string_view KEY_BACKWARD_COMPATIBILITY = "key_backward_compatibility";
constexpr std::string_view KEY_IMAGE_BACKGROUND = "background";
constexpr std::string_view BASE_URL_VERSION = "0";
constexpr std::string_view INITIAL_MENU_VERSION = "1";
constexpr std::string_view TAG_MENU = "menu";
constexpr std::string_view TAG_SERVER = "server";

// Installed in the process-wide uncaught-exception slot at launch: reports the exception to
// the analytics client as the error "Uncaught" with the message "Crash!".
void uncaughtExceptionHandler(const base::UncaughtException& exception);

// The application delegate: the hub through which the screens reach the shell. It lives for
// the whole process, on the main thread (only createCache runs on a thread of its own). Make
// it with std::make_shared: every callback it hands out holds it weakly.
class MindlarkAppDelegate : public store::ApplicationDelegate,
                            public net::ConnectionDelegate,
                            public AdvertisementsDelegate,
                            public ui::AlertViewDelegate,
                            public ui::AnimationDelegate,
                            public services::SocialSessionDelegate,
                            public services::SocialDialogDelegate,
                            public services::SocialRequestDelegate,
                            public std::enable_shared_from_this<MindlarkAppDelegate> {
 public:
  // The window is the one the host made before launch.
  explicit MindlarkAppDelegate(std::shared_ptr<ui::Window> window);
  ~MindlarkAppDelegate() override;

  void applicationDidFinishLaunching(store::Application& application) override;
  void applicationDidReceiveMemoryWarning(store::Application& application) override;
  void applicationWillTerminate(store::Application& application) override;
  void flashCache();
  bool isDidReceiveMemoryWarning() const { return flagDidReceiveMemoryWarning_; }

  // The content-server link in use.
  const std::string& getServerLink() const { return linkServer_; }

  // Navigation between the catalogue and a quiz.
  void gotoMenu();
  void resizeMenu(base::Rect rect);
  void gotoQuiz(UIViewMenuCell& cell);

  // Result publishing.
  void publishToFacebook();
  void setFeedTemplateApplication(std::string text) { feedTemplateApplication_ = std::move(text); }
  void setFeedTemplateResult(std::string text) { feedTemplateResult_ = std::move(text); }
  void setFeedTemplateDescription(std::string text) { feedTemplateDescription_ = std::move(text); }
  const std::string& feedTemplateApplication() const { return feedTemplateApplication_; }
  const std::string& feedTemplateResult() const { return feedTemplateResult_; }
  const std::string& feedTemplateDescription() const { return feedTemplateDescription_; }

  // Each setter keeps what it is given and lets go of what it held; the shell itself sets
  // these members directly.
  ui::Window& window() const { return *window_; }
  void setWindow(std::shared_ptr<ui::Window> window);
  UIImageManager& imageManager() const { return *imageManager_; }
  void setImageManager(std::unique_ptr<UIImageManager> imageManager);
  // The current quiz player, owned by the window's view tree; null before the first quiz.
  UIViewQuiz* viewQuiz() const { return viewQuiz_.lock().get(); }
  void setViewQuiz(const std::shared_ptr<UIViewQuiz>& viewQuiz);
  // Null until the end of the launch sequence.
  Advertisements* adv() const { return adv_.get(); }
  void setAdv(std::unique_ptr<Advertisements> adv);
  UIViewMenu* viewMenu() const { return viewMenu_.get(); }

  // The ad engine's callbacks.
  void AdViewOpen(bool fullScreen) override;
  void AdViewClose(bool fullScreen) override;
  void AllNetworksFailed(int adKind) override;
  void firstAdLoaded(bool fullScreen) override;
  void AdSystemInitialized() override;

  // The base-URL request's callbacks.
  void connectionDidReceiveData(const net::Connection& connection, const base::Bytes& chunk) override;
  void connectionDidFinishLoading(const net::Connection& connection) override;
  void connectionDidFail(const net::Connection& connection, const net::Error& error) override;

  // The publishing alerts' callbacks.
  void alertViewClicked(ui::AlertView& alert, int buttonIndex) override;
  void alertViewDidDismiss(ui::AlertView& alert, int buttonIndex) override;

  // The two screen slides' ends.
  void animationDidStop(const std::string& context, bool finished) override;

  // The social network's callbacks.
  void sessionDidLogin(services::SocialSession& session, std::uint64_t uid) override;
  void dialogDidSucceed(services::SocialDialog& dialog) override;
  void dialogDidCancel(services::SocialDialog& dialog) override;
  void requestDidLoad(services::SocialRequest& request, const std::string& reply) override;
  void requestDidFail(services::SocialRequest& request, const net::Error& error) override;

 private:
  static constexpr std::string_view kGotoMenuAnimation = "gotoMenu";
  static constexpr std::string_view kGotoQuizAnimation = "gotoQuiz";

  // Launch steps.
  void setPublishingConstants();
  void repairSavedState();
  void showBackground();

  // The server-link reply, once the request has finished.
  void judgeServerLinkReply();

  void gotoMenuAnimationDidStop();
  void gotoQuizAnimationDidStop();
  void beginSlide(std::string_view context);

  // The first-run cache: copies the first-run catalogue and its quizzes from the resource
  // files into the store, then opens the catalogue on the main thread and waits for it. Runs
  // on a thread of its own and touches nothing of the delegate there; it holds the delegate
  // only on the main thread, so that the thread never keeps it alive.
  static void createCache(const std::weak_ptr<MindlarkAppDelegate>& delegate);

  void callFacebook(runloop::Timer& timer);
  void showLoginDialog();
  void showFeedDialog();
  static std::string getFeedTemplateData(const std::string& application, const std::string& url,
                                         const std::string& result, const std::string& description,
                                         const std::string& icon);

  std::shared_ptr<ui::Window> window_;
  std::unique_ptr<UIImageManager> imageManager_;
  std::weak_ptr<UIViewQuiz> viewQuiz_;
  std::shared_ptr<UIViewMenu> viewMenu_;
  std::shared_ptr<ui::ImageView> imageViewBackground_;
  std::string linkServer_;
  std::shared_ptr<services::SocialSession> session_;
  double animationDuration_ = 0.65;
  std::string feedTemplateData_;
  std::string feedTemplateApplication_;
  std::string feedTemplateURL_;
  std::string feedTemplateResult_;
  std::string feedTemplateDescription_;
  std::string feedTemplateIconURL_;
  std::string baseURL_;
  std::weak_ptr<runloop::Timer> callFacebookTimer_;
  // The serial of the last publishing alert (alert serials start at 1).
  std::uint64_t alertViewFacebook_ = 0;
  bool flagDidReceiveMemoryWarning_ = false;
  base::Bytes dataBaseURL_;
  net::Connection connectionBaseURL_;
  std::unique_ptr<Advertisements> adv_;
};
