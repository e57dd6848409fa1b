// A quiz's two documents from the content server, played as a person would: the entry
// opened, the start page's button, answers tapped in turn (the first on the first page, the
// second on the next, and so on) to the result, publishing declined, one more run begun with
// "Try Again?", and back to the catalogue by "Try Another?". Every page is drawn.
//
// The input is the settings document up to and with its first "</settings>", then the quiz
// document. The random orders of questions and answers are drawn from a seed of the input's
// own, so that inputs meet different orders and each meets its own again at every run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "Classes/UIViewMenuCell.h"
#include "Classes/UIViewQuestion.h"
#include "Classes/UIViewQuiz.h"
#include "Classes/UIViewResult.h"
#include "Classes/UIViewStart.h"
#include "fuzz/support/fuzz_app.h"
#include "platform/store/environment.h"
#include "platform/ui/button.h"
#include "platform/ui/window.h"

namespace {

using fuzzsupport::FuzzApp;

constexpr std::string_view kSettingsEnd = "</settings>";
constexpr const char* kIconAddress = "http://127.0.0.1:9/icons/fuzz.png";
constexpr const char* kSettingsAddress = "http://127.0.0.1:9/quizzes/fuzz_settings.xml";
constexpr const char* kQuizAddress = "http://127.0.0.1:9/quizzes/fuzz_quiz.xml";
// A run may ask for more questions than anybody answers.
constexpr int kMostAnswers = 64;
constexpr runloop::Seconds kSlideSeconds = 0.65;
constexpr runloop::Seconds kPastTheEnd = 0.01;

void finishFade(FuzzApp& app, const UIViewQuiz& player) {
  app.waitAtMost(player.animationDuration() + kPastTheEnd);
  app.paint();
}

// Declines what the shell asks (publishing).
constexpr int kDecline = 1;

void tapAndFinish(FuzzApp& app, const UIViewQuiz& player, const ui::View* view) {
  if (view == nullptr) return;
  app.tap(*view);
  finishFade(app, player);
  app.answerAlert(kDecline);
}

bool showsResult(const UIViewQuiz& player) {
  return player.viewResult() != nullptr && player.viewResult()->alpha() == 1;
}

void playToResult(FuzzApp& app, const UIViewQuiz& player) {
  for (int answer = 0; answer < kMostAnswers && !showsResult(player); ++answer) {
    const UIViewQuestion* page = player.viewQuestion();
    if (page == nullptr || page->arrayAnswers().empty()) return;
    const auto& answers = page->arrayAnswers();
    tapAndFinish(app, player, answers[static_cast<std::size_t>(answer) % answers.size()].get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzApp& app = FuzzApp::shared();
  app.resetRandom(fuzzsupport::seedOf(data, size));
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t settingsEnd = input.find(kSettingsEnd);
  const std::size_t split = settingsEnd == std::string_view::npos ? size : settingsEnd + kSettingsEnd.size();
  store::UserDefaults& defaults = store::userDefaults();
  defaults.setData(kSettingsAddress, base::bytesFromString(input.substr(0, split)));
  defaults.setData(kQuizAddress, base::bytesFromString(input.substr(split)));

  MindlarkAppDelegate& shell = app.delegate();
  const auto entry =
      std::make_shared<UIViewMenuCell>(base::Rect{0, 0, 320, 80}, *shell.viewMenu(), "fuzz", "1", "Fuzz",
                                       "A quiz of the input's own.", kIconAddress, kSettingsAddress, kQuizAddress);
  // The shell refuses what cannot be played, and says so in the log.
  if (!UIViewQuiz::canOpen(*entry)) return 0;
  shell.gotoQuiz(*entry);
  const UIViewQuiz* player = shell.viewQuiz();
  if (player == nullptr) return 0;
  app.waitAtMost(std::max(kSlideSeconds, player->animationDuration()) + kPastTheEnd);
  app.paint();

  tapAndFinish(app, *player, player->viewStart() ? player->viewStart()->buttonStart() : nullptr);
  playToResult(app, *player);
  if (showsResult(*player)) {
    tapAndFinish(app, *player, player->viewResult()->buttonTryAgain());
    playToResult(app, *player);
  }
  if (showsResult(*player)) tapAndFinish(app, *player, player->viewResult()->buttonTryAnother());
  shell.gotoMenu();
  app.waitAtMost(kSlideSeconds + kPastTheEnd);
  app.settle();
  return 0;
}
