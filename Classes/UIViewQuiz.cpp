/*
 * Opens a quiz from its two stored documents: the settings say how it looks, the quiz document
 * what it says and how it is scored. canOpen is asked first and rejects documents that lack what a
 * run needs; the constructor then parses them again and keeps both trees for the page builders. It
 * reads the options, stacks the fixed views, goes to the start page and last sends the popularity
 * ping, at most once a day per quiz.
 */
#include "Classes/UIViewQuiz.h"

#include <algorithm>
#include <optional>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/QuizPageElements.h"
#include "Classes/UIImageManager.h"
#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/UIViewQuestion.h"
#include "Classes/UIViewResult.h"
#include "Classes/UIViewStart.h"
#include "Classes/Utility.h"
#include "platform/base/log.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/store/environment.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/toolbar.h"

namespace {

constexpr std::string_view kRootTagSettings = "settings";
constexpr std::string_view kRootTagQuiz = "quiz";
constexpr std::string_view kAlgorithmScore = "score";
constexpr std::string_view kPopularityPath = "/popularity_update.php?identity=";

// The first-run copy may store a document as text where a download stores its bytes.
std::string storedDocument(const std::string& key) {
  // A key holding neither form yields an empty string.
  store::UserDefaults& defaults = store::userDefaults();
  if (std::optional<base::Bytes> bytes = defaults.data(key)) return std::string(bytes->begin(), bytes->end());
  return defaults.text(key).value_or(std::string());
}

xml::XMLNode parseStored(const std::string& key, std::string_view rootTag) {
  return xml::XMLNode::parseString(storedDocument(key), rootTag);
}

// Case is ignored but blanks are not: "YES" is on, while " yes", "1" and an empty text are off.
bool isOptionOn(const std::string& text) {
  const std::string lower = base::toLowerAscii(text);
  return lower == "true" || lower == "yes";
}

ui::BarStyle readBarStyle(const std::string& text) {
  const std::string_view name = base::trim(text);
  if (name == "black_opaque") return ui::BarStyle::blackOpaque;
  if (name == "black_translucent") return ui::BarStyle::blackTranslucent;
  return ui::BarStyle::standard;
}

}  // namespace

bool UIViewQuiz::canOpen(const UIViewMenuCell& cell) {
  const xml::XMLNode settings = parseStored(cell.settings(), kRootTagSettings);
  const xml::XMLNode quiz = parseStored(cell.quiz(), kRootTagQuiz);
  // Keeps the first problem found; the checks run in order because the counts mean something only
  // once the documents have parsed.
  std::string problem;
  if (settings.isEmpty()) {
    problem = "no settings document";
  } else if (quiz.isEmpty()) {
    problem = "no quiz document";
  } else if (quiz.childNode("questions").childCount() == 0) {
    problem = "no questions";
  } else if (quiz.childNode("results").childCount() == 0) {
    problem = "no results";
  }
  if (problem.empty()) return true;
  base::log("Quiz Cannot Be Opened: " + cell.identity() + ", " + problem + ".");
  return false;
}

UIViewQuiz::UIViewQuiz(base::Rect frame, MindlarkAppDelegate& appDelegate, const UIViewMenuCell& cell)
    : UIViewQuizBase(frame, appDelegate) {
  rootNodeSettings_ = parseStored(cell.settings(), kRootTagSettings);
  rootNodeQuiz_ = parseStored(cell.quiz(), kRootTagQuiz);
  // The order matters: page changes fade over the duration read here, and the views added next
  // stack from back to front, background, banner, then title.
  readOptions();
  addBackground();
  addResultBanner();
  addTitle();
  gotoStart();
  sendPopularityPingIfDue(cell.identity());
}

UIViewQuiz::~UIViewQuiz() { base::log("Dealloc UIViewQuiz"); }

void UIViewQuiz::readOptions() {
  const xml::XMLNode algorithm = rootNodeQuiz_.childNode("algorithm");
  // Needs the exact word "score"; a missing element or any other value selects mostChosen.
  algorithm_ =
      !algorithm.isEmpty() && algorithm.attributeValue(0) == kAlgorithmScore ? Algorithm::score : Algorithm::mostChosen;

  const xml::XMLNode random = rootNodeSettings_.childNode("quiz").childNode("random");
  flagRandomQuestion_ = isOptionOn(random.attributeValue(0));
  flagRandomAnswers_ = isOptionOn(random.attributeValue(1));

  animationDuration_ = base::readDouble(rootNodeSettings_.childNode("animation").attributeValue(0));

  const xml::XMLNode questions = rootNodeQuiz_.childNode("questions");
  maximumQuestion_ = questions.childCount();
  const std::string perRun = questions.attributeValue(0);
  // Without a first attribute, or with an empty one, a run asks every question. Of 10 questions,
  // "5" asks 5, while "25" is cut to 10 by the minimum below, so a run never asks for more than
  // exist.
  maximumQuestionToAsk_ =
      questions.attributeCount() == 0 || perRun.empty() ? maximumQuestion_ : base::readInt32(perRun);
  maximumQuestionToAsk_ = std::min(maximumQuestionToAsk_, maximumQuestion_);
}

void UIViewQuiz::addBackground() {
  const std::string file = rootNodeSettings_.childNode("background").childNode("image").attributeValue(0);
  addSubview(std::make_shared<ui::ImageView>(
      mindlarkAppDelegate().imageManager().getImage(file, std::string(KEY_IMAGE_BACKGROUND))));
}

void UIViewQuiz::addResultBanner() {
  const std::string file =
      rootNodeSettings_.childNode("result_page").childNode("banner").childNode("image").attributeValue(0);
  auto banner = std::make_shared<ui::ImageView>(
      mindlarkAppDelegate().imageManager().getImage(file, std::string(KEY_IMAGE_RESULT_BANNER)));
  // Present from the start but invisible, so showing it later takes only a change of alpha through
  // the kept pointer.
  banner->setAlpha(0);
  imageViewResultBanner_ = banner.get();
  addSubview(std::move(banner));
}

void UIViewQuiz::addTitle() {
  auto title =
      quizpage::makeLabel(rootNodeSettings_.childNode("title"), rootNodeQuiz_.childNode("title").attributeValue(0));
  // createResult reads this label's text for the feed, so the title has to be added before a
  // result page is built.
  labelTitle_ = title.get();
  addSubview(std::move(title));
}

void UIViewQuiz::sendPopularityPingIfDue(const std::string& identity) const {
  // Leaves before the day is recorded, so a quiz opened offline can still send its ping when
  // opened online later that day.
  if (!Utility::isOnline()) return;
  // Must be built as dropStaleResources builds it, or the day of a quiz dropped from the menu
  // would stay stored.
  const std::string key = std::string(KEY_QUIZ_POPULARITY) + identity;
  store::UserDefaults& defaults = store::userDefaults();
  const std::string today = Utility::getDate();
  // A quiz never pinged has no stored day, which differs from any date, so its ping is due.
  if (defaults.text(key) == today) return;
  increasePopularity(identity);
  // Recorded once the ping has been handed over, without waiting for a reply: a failed query is
  // not repeated until the date changes. An empty server link also marks the day, though nothing
  // is sent.
  defaults.setText(key, today);
  defaults.synchronise();
}

void UIViewQuiz::increasePopularity(const std::string& identity) const {
  const std::string& link = mindlarkAppDelegate().getServerLink();
  if (link.empty()) return;
  // The reply is not read, so nothing needs to hear the connection.
  Utility::sendQuery({}, link + std::string(kPopularityPath) + identity, "", net::kMaxConfigurationReplyBytes);
}

std::shared_ptr<ui::Toolbar> UIViewQuiz::createToolbar() {
  const xml::XMLNode settings = rootNodeSettings_.childNode("toolbar");
  auto toolbar = std::make_shared<ui::Toolbar>(quizpage::readRect(settings.childNode("coordinates")));
  // Keeps a touch on the toolbar from being combined with one on an answer button.
  toolbar->setExclusiveTouch(true);
  toolbar->setBarStyle(readBarStyle(settings.childNode("bar_style").attributeValue(0)));
  toolbar->setTintColor(quizpage::readColor(settings.childNode("tint_color")));
  // The flexible space after the item takes up the remaining width and so holds "See All" at the
  // left end.
  toolbar->setItems(
      {ui::BarButtonItem::titled("See All", ui::BarButtonItemStyle::bordered, lifetime_, [this] { seeAllTapped(); }),
       ui::BarButtonItem::flexibleSpace()});
  return toolbar;
}

// The player does not take itself down; the application delegate makes the change of screen.
void UIViewQuiz::seeAllTapped() { mindlarkAppDelegate().gotoMenu(); }
