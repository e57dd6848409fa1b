#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/UIViewQuizBase.h"
#include "platform/base/geometry.h"
#include "platform/xml/XMLNode.h"

class MindlarkAppDelegate;
class UIViewMenuCell;
class UIViewQuestion;
class UIViewResult;
class UIViewStart;
namespace ui {
class ImageView;
class Label;
class Toolbar;
}  // namespace ui

constexpr std::string_view KEY_IMAGE_RESULT_BANNER = "result_banner";
constexpr std::string_view KEY_IMAGE_START_PAGE_BUTTON_NORMAL = "start_page_button_normal";
constexpr std::string_view KEY_IMAGE_START_PAGE_BUTTON_HIGHLIGHTED = "start_page_button_highlighted";
constexpr std::string_view KEY_IMAGE_QUESTION_PAGE_BUTTON_NORMAL = "question_page_button_normal";
constexpr std::string_view KEY_IMAGE_QUESTION_PAGE_BUTTON_HIGHLIGHTED = "question_page_button_highlighted";
constexpr std::string_view KEY_IMAGE_RESULT_PAGE_BUTTON_NORMAL = "result_page_button_normal";
constexpr std::string_view KEY_IMAGE_RESULT_PAGE_BUTTON_HIGHLIGHTED = "result_page_button_highlighted";

// The quiz player: plays the quiz of one catalogue entry from its two stored documents, a
// start page, one question page per run position and a result page, each faded in over the
// settings document's fade time. The window's view tree owns it; main thread only.
//
// Opening a quiz (gotoQuiz):
//
//   if (!UIViewQuiz::canOpen(cell)) return;   // logged; the catalogue stays as it is
//   auto player = std::make_shared<UIViewQuiz>(window().frame(), *this, cell);
//   window().addSubview(player);
//
// The constructor reads everything it needs of the entry (identity, settings, quiz), builds
// the toolbar and the start page and sends the popularity ping when it is due; the player
// keeps no reference to the entry. Its pages reach it back through the application
// delegate's viewQuiz(), so that must name the player once it is in the window.
class UIViewQuiz : public UIViewQuizBase {
 public:
  enum class Algorithm : std::int32_t { mostChosen = 0, score = 1 };

  // Whether the entry's stored documents make a quiz that can be played: both are stored and
  // parse with their roots, and the quiz has at least one question and at least one result.
  // Logs the reason when it answers no.
  static bool canOpen(const UIViewMenuCell& cell);

  UIViewQuiz(base::Rect frame, MindlarkAppDelegate& appDelegate, const UIViewMenuCell& cell);
  ~UIViewQuiz() override;

  // Questions per run; read by the question pages after each answer.
  std::int32_t maximumQuestionToAsk() const { return maximumQuestionToAsk_; }
  std::int32_t maximumQuestion() const { return maximumQuestion_; }
  Algorithm algorithm() const { return algorithm_; }
  bool flagRandomQuestion() const { return flagRandomQuestion_; }
  bool flagRandomAnswers() const { return flagRandomAnswers_; }
  double animationDuration() const { return animationDuration_; }

  // The run. gotoQuestion(0) starts a new run; an answer on the page at run position n asks
  // for n + 1, or for the result after the last position of the run.
  void gotoStart();
  void gotoQuestion(std::int32_t index);
  void gotoResult(std::int32_t index);
  // The chosen result's position among the results; always names an existing result when
  // the quiz has one (0 when the choice names none).
  std::int32_t getResultIndex() const;
  // The sum of the run's answer values, saturating at the 32-bit limits.
  std::int32_t getScore() const;

  // The toolbar's "See All": back to the catalogue.
  void seeAllTapped();

  // The page builders; each returns a new view for the caller to add.
  std::shared_ptr<ui::Toolbar> createToolbar();
  std::shared_ptr<UIViewStart> createStart() const;
  std::shared_ptr<UIViewQuestion> createQuestion(std::int32_t index);
  std::shared_ptr<UIViewResult> createResult(std::int32_t index) const;

  // The popularity ping for the identity, unless the content-server link is empty.
  void increasePopularity(const std::string& identity) const;

  // The player's views (owned by its view tree; null before they exist).
  ui::Label* labelTitle() const { return labelTitle_; }
  ui::Toolbar* toolbar() const { return toolbar_; }
  ui::ImageView* imageViewResultBanner() const { return imageViewResultBanner_; }
  UIViewStart* viewStart() const { return viewStart_; }
  UIViewQuestion* viewQuestion() const { return viewQuestion_; }
  UIViewResult* viewResult() const { return viewResult_; }
  const std::vector<std::shared_ptr<UIViewQuestion>>& arrayViewQuestions() const { return arrayViewQuestions_; }

 private:
  void readOptions();
  void addBackground();
  void addResultBanner();
  void addTitle();
  void sendPopularityPingIfDue(const std::string& identity) const;

  void startAnimationDidStop();
  void questionAnimationDidStop();
  void resultAnimationDidStop();
  // Every page change ends with the toolbar and the advertisement banner in front.
  void bringBarsToFront();
  // The changes, animated over the fade time; its end calls didStop while the player lives.
  void fade(const std::function<void()>& changes, void (UIViewQuiz::*didStop)());
  void startNewRun();
  std::int32_t chooseQuestionPosition(std::int32_t index);
  std::int32_t scoreResult() const;
  std::int32_t mostChosenResult() const;
  // The index when it names a result, else 0.
  std::int32_t existingResult(std::int32_t index) const;

  xml::XMLNode rootNodeSettings_;
  xml::XMLNode rootNodeQuiz_;
  bool flagRandomQuestion_ = false;
  bool flagRandomAnswers_ = false;
  double animationDuration_ = 0;
  std::vector<std::int32_t> arrayAnswerIndices_;
  std::vector<std::int32_t> arrayQuestionIndices_;
  std::int32_t indexAnswer_ = 0;
  std::int32_t indexArrayAnswer_ = 0;
  std::int32_t indexQuestion_ = 0;
  std::int32_t indexArrayQuestion_ = 0;
  ui::ImageView* imageViewResultBanner_ = nullptr;
  UIViewStart* viewStart_ = nullptr;
  UIViewQuestion* viewQuestion_ = nullptr;
  std::vector<std::shared_ptr<UIViewQuestion>> arrayViewQuestions_;
  UIViewResult* viewResult_ = nullptr;
  std::int32_t maximumQuestion_ = 0;
  std::int32_t maximumQuestionToAsk_ = 0;
  ui::Toolbar* toolbar_ = nullptr;
  ui::Label* labelTitle_ = nullptr;
  Algorithm algorithm_ = Algorithm::mostChosen;
  // Targets of the toolbar item and of the fades' did-stops, which the constructor sets up
  // before any shared_ptr owns the player: expires with the player, so nothing pending
  // reaches it once it is gone.
  std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};
