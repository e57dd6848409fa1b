/*
 * Launches the app for a test, stores quiz documents for it and plays them by tapping the views a
 * player would tap. SetUp has to run before a quiz can be stored or opened, since the entries
 * refer to the app's menu. The playing helpers wait out an animation and render, so that the next
 * tap meets a finished page. The wall clock, the random source and the application delegate are
 * shared by the whole process, and the destructor puts them back.
 */
#include "tests/app/quiz_fixture.h"

#include <chrono>

#include "platform/base/random.h"
#include "platform/store/application.h"
#include "platform/ui/button.h"
#include "platform/ui/window.h"

namespace quiztest {
namespace {

constexpr runloop::Seconds kSlideSeconds = 0.65;
// A little past the end of an animation, so that its did-stop has come.
constexpr runloop::Seconds kPastTheEnd = 0.01;

}  // namespace

base::WallTime dayOne() { return base::WallTime(std::chrono::seconds(1257422400)); }
base::WallTime daysLater(int days) { return dayOne() + std::chrono::hours(24 * days); }

// server_ is declared before environment_, so its origin is known when the options are built.
QuizTest::QuizTest(AdServer adServer)
    : environment_(testsupport::AppEnvironment::Options{
          server_.origin(), server_.origin(), std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources",
          net::NetworkMode::off, adServer == AdServer::loopback ? server_.origin() : testsupport::kRefusingOrigin}) {
  base::setWallClockOverride(dayOne());
}

QuizTest::~QuizTest() {
  // Pending work finishes while the app still exists. The delegate is a raw pointer and the cells
  // refer to the app's menu, so both go before app_ is reset.
  settle();
  store::Application::shared().setDelegate(nullptr);
  cells_.clear();
  // A copy, because removing a view changes the window's own list.
  const std::vector<std::shared_ptr<ui::View>> views = window().subviews();
  for (const auto& view : views) view->removeFromSuperview();
  app_.reset();
  base::setWallClockOverride(std::nullopt);
  base::process_random::setSource({});
}

void QuizTest::SetUp() {
  prepareStore();
  app_ = std::make_shared<MindlarkAppDelegate>(std::static_pointer_cast<ui::Window>(window().shared_from_this()));
  store::Application::shared().setDelegate(app_.get());
  app_->applicationDidFinishLaunching(store::Application::shared());
  ASSERT_TRUE(settle());
  ASSERT_NE(app_->viewMenu(), nullptr);
}

std::string QuizTest::settingsAddress(const std::string& identity) const {
  return server_.url("/quizzes/" + identity + "_settings.xml");
}

std::string QuizTest::quizAddress(const std::string& identity) const {
  return server_.url("/quizzes/" + identity + "_quiz.xml");
}

UIViewMenuCell& QuizTest::storeQuiz(const std::string& identity, const std::string& settings, const std::string& quiz) {
  environment_.defaults().setData(settingsAddress(identity), base::Bytes(settings.begin(), settings.end()));
  environment_.defaults().setData(quizAddress(identity), base::Bytes(quiz.begin(), quiz.end()));
  // The entry carries the same addresses the documents were stored under. cells_ owns it, so the
  // returned reference stays valid as more are added.
  cells_.push_back(std::make_shared<UIViewMenuCell>(base::Rect{0, 0, 320, 80}, *app_->viewMenu(), identity, "1",
                                                    identity, "A quiz of the test's own.", server_.url("/icon.png"),
                                                    settingsAddress(identity), quizAddress(identity)));
  return *cells_.back();
}

UIViewMenuCell& QuizTest::bundledEntry(const std::string& identity) {
  for (const std::shared_ptr<UIViewMenuCell>& cell : app_->viewMenu()->arrayViewMenuCells()) {
    if (cell->identity() == identity) return *cell;
  }
  ADD_FAILURE() << "no bundled quiz " << identity;
  return *app_->viewMenu()->arrayViewMenuCells().front();
}

UIViewQuiz* QuizTest::open(UIViewMenuCell& cell) {
  UIViewQuiz* before = app_->viewQuiz();
  app_->gotoQuiz(cell);
  UIViewQuiz* opened = app_->viewQuiz();
  if (opened == nullptr || opened == before) return nullptr;
  // The longer animation decides: 0.5 seconds waits 0.65 + 0.01, 1 second waits 1.01.
  wait(std::max(kSlideSeconds, opened->animationDuration()) + kPastTheEnd);
  render();
  return opened;
}

void QuizTest::finishFade() {
  wait(player().animationDuration() + kPastTheEnd);
  render();
}

void QuizTest::startRun() {
  tap(*player().viewStart()->buttonStart());
  finishFade();
}

void QuizTest::answer(std::size_t slot) {
  const auto& answers = questionPage().arrayAnswers();
  ASSERT_LT(slot, answers.size());
  tap(*answers[slot]);
  finishFade();
}

void QuizTest::playToResult() {
  // The cap of 1000 pages ends a run whose result page never becomes opaque.
  for (int page = 0; page < 1000 && (player().viewResult() == nullptr || player().viewResult()->alpha() < 1); ++page) {
    answer(0);
    // A failed assertion in answer() leaves only that method, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
  declinePublishing();
}

void QuizTest::tapAlertButton(int index) {
  ui::AlertView* alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  // The alert must have faded in and been painted before its button is tapped.
  wait(ui::AlertView::kFadeSeconds + kPastTheEnd);
  render();
  tap(*alert->button(index));
  wait(ui::AlertView::kFadeSeconds + kPastTheEnd);
}

void QuizTest::declinePublishing() {
  ASSERT_NE(frontAlert(), nullptr) << "the shell did not ask whether to publish";
  tapAlertButton(1);
}

}  // namespace quiztest
