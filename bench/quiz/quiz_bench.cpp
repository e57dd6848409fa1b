#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/UIViewQuestion.h"
#include "Classes/UIViewQuiz.h"
#include "Classes/UIViewResult.h"
#include "Classes/UIViewStart.h"
#include "platform/store/application.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/window.h"
#include "tests/support/app_environment.h"
#include "tests/support/ui_harness.h"

// The quiz player on the bundled ten-question quiz (World Capitals, six answers to its first
// question): opening it, building a question page, and a whole run on the virtual clock.
namespace {

constexpr const char* kTenQuestions = "world_capitals";

// The application after its first run, offline, on a virtual clock.
class LaunchedApplication {
 public:
  LaunchedApplication() {
    delegate_ = std::make_shared<MindlarkAppDelegate>(
        std::static_pointer_cast<ui::Window>(harness_.window().shared_from_this()));
    store::Application::shared().setDelegate(delegate_.get());
    delegate_->applicationDidFinishLaunching(store::Application::shared());
    harness_.settle();
    // Fonts and images are set up once per process; the figures are for later opens.
    open(entry(kTenQuestions));
    benchmark::DoNotOptimize(harness_.window().render(1));
  }
  ~LaunchedApplication() {
    store::Application::shared().setDelegate(nullptr);
    while (!harness_.window().subviews().empty()) harness_.window().subviews().back()->removeFromSuperview();
    delegate_.reset();
    harness_.settle();
  }

  testsupport::UiHarness& harness() { return harness_; }
  UIViewQuiz& player() { return *delegate_->viewQuiz(); }

  UIViewMenuCell& entry(const std::string& identity) {
    for (const auto& cell : delegate_->viewMenu()->arrayViewMenuCells()) {
      if (cell->identity() == identity) return *cell;
    }
    return *delegate_->viewMenu()->arrayViewMenuCells().front();
  }

  void open(UIViewMenuCell& cell) { delegate_->gotoQuiz(cell); }

  // Lets the page change end and paints the screen, as a person would see it.
  void showNextPage() {
    harness_.wait(player().animationDuration() + 0.01);
    benchmark::DoNotOptimize(harness_.window().render(1));
  }

 private:
  testsupport::AppEnvironment environment_{testsupport::AppEnvironment::Options{.network = net::NetworkMode::off}};
  testsupport::UiHarness harness_;
  std::shared_ptr<MindlarkAppDelegate> delegate_;
};

// gotoQuiz of a stored quiz: the opening check, both documents parsed, the options read, the
// background, banner and title laid in, the toolbar and the start page built (the previous
// player destroyed on the way).
void openQuiz(benchmark::State& state) {
  LaunchedApplication application;
  UIViewMenuCell& cell = application.entry(kTenQuestions);
  for (auto _ : state) application.open(cell);
}
BENCHMARK(openQuiz)->Unit(benchmark::kMillisecond);

// The same, up to the first painted frame of the start page.
void openQuizToFirstFrame(benchmark::State& state) {
  LaunchedApplication application;
  UIViewMenuCell& cell = application.entry(kTenQuestions);
  for (auto _ : state) {
    application.open(cell);
    benchmark::DoNotOptimize(application.harness().window().render(1));
  }
}
BENCHMARK(openQuizToFirstFrame)->Unit(benchmark::kMillisecond);

// createQuestion of the question with six answers: the question text view, six styled
// buttons with their overlay labels, the scroll area.
void buildQuestionPageOfSixAnswers(benchmark::State& state) {
  LaunchedApplication application;
  UIViewQuiz& player = application.player();
  if (player.createQuestion(0)->arrayAnswers().size() != 6)
    state.SkipWithError("the first question has no six answers");
  for (auto _ : state) benchmark::DoNotOptimize(player.createQuestion(0));
}
BENCHMARK(buildQuestionPageOfSixAnswers)->Unit(benchmark::kMicrosecond);

// A whole run as a person plays it headless: the quiz opened and slid in, "Find Out Now!",
// ten answers each followed by its fade and a painted frame, the result page, the publish
// question declined, and "Try Another?" back to the catalogue. Process time: the virtual
// clock passes the slides and fades at once.
void playTenQuestionRun(benchmark::State& state) {
  LaunchedApplication application;
  testsupport::UiHarness& harness = application.harness();
  UIViewMenuCell& cell = application.entry(kTenQuestions);
  for (auto _ : state) {
    application.open(cell);
    harness.wait(0.7);
    harness.tap(*application.player().viewStart()->buttonStart());
    application.showNextPage();
    for (int question = 0; question < 10; ++question) {
      harness.tap(*application.player().viewQuestion()->arrayAnswers().front());
      application.showNextPage();
    }
    ui::AlertView* alert = ui::AlertView::frontmost(harness.window());
    if (alert == nullptr || application.player().viewResult() == nullptr) {
      state.SkipWithError("the run did not end at its result");
      break;
    }
    harness.wait(ui::AlertView::kFadeSeconds);
    harness.render();
    harness.tap(*alert->button(1));
    harness.wait(ui::AlertView::kFadeSeconds);
    harness.tap(*application.player().viewResult()->buttonTryAnother());
    harness.wait(0.7);
  }
}
BENCHMARK(playTenQuestionRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
