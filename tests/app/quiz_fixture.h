#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/UIViewQuestion.h"
#include "Classes/UIViewQuiz.h"
#include "Classes/UIViewResult.h"
#include "Classes/UIViewStart.h"
#include "platform/base/log.h"
#include "platform/base/wall_clock.h"
#include "platform/ui/alert_view.h"
#include "tests/app/quiz_documents.h"
#include "tests/support/app_environment.h"
#include "tests/support/content_server.h"
#include "tests/support/ui_harness.h"

namespace quiztest {

// 5 November 2009 at noon UTC.
base::WallTime dayOne();
base::WallTime daysLater(int days);

// The application launched on a fresh data folder (the first-run catalogue of the bundled
// quizzes), the network down, the wall clock pinned to dayOne() and a loopback content
// server; quizzes of the test's own are stored under addresses on that server.
class QuizTest : public testsupport::UiTest {
 protected:
  // Where the ad engine asks for its configuration: a port that refuses, or the loopback
  // server, which then serves one of the test's own.
  enum class AdServer { refusing, loopback };
  explicit QuizTest(AdServer adServer = AdServer::refusing);
  ~QuizTest() override;
  void SetUp() override;
  // What an earlier run left in the store, before the launch.
  virtual void prepareStore() {}

  // Stores both documents as a download would and makes an entry for them.
  UIViewMenuCell& storeQuiz(const std::string& identity, const std::string& settings, const std::string& quiz);
  UIViewMenuCell& storeQuiz(const std::string& identity, const QuizDocument& quiz,
                            const SettingsDocument& settings = {}) {
    return storeQuiz(identity, settings.xml(), quiz.xml());
  }
  // The catalogue's entry of a bundled quiz.
  UIViewMenuCell& bundledEntry(const std::string& identity);

  // Opens the quiz through the shell and waits until it has slid in and its start page's
  // touches are on; null when the shell did not open it.
  UIViewQuiz* open(UIViewMenuCell& cell);
  UIViewQuiz& player() { return *app_->viewQuiz(); }

  // Lets the current page change end and paints the screen, as a person sees it.
  void finishFade();
  // Taps "Find Out Now!" and lets the first question fade in.
  void startRun();
  // Taps the answer in the slot (top first) of the question shown and lets the next page
  // fade in; after the last question of the run the shell asks whether to publish.
  void answer(std::size_t slot = 0);
  // Answers slot 0 until the result page shows, and declines publishing.
  void playToResult();
  // "Cancel" on the shell's publish question.
  void declinePublishing();

  UIViewQuestion& questionPage() { return *player().viewQuestion(); }
  UIViewResult& resultPage() { return *player().viewResult(); }
  ui::AlertView* frontAlert() { return ui::AlertView::frontmost(window()); }
  void tapAlertButton(int index);
  std::string settingsAddress(const std::string& identity) const;
  std::string quizAddress(const std::string& identity) const;

  base::LogCapture log_;
  testsupport::ContentServer server_;
  testsupport::AppEnvironment environment_;
  std::shared_ptr<MindlarkAppDelegate> app_;
  std::vector<std::shared_ptr<UIViewMenuCell>> cells_;
};

}  // namespace quiztest
