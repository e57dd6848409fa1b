#pragma once

#include <optional>
#include <string>
#include <vector>

// Small settings and quiz documents for the quiz player's tests, written out as the content
// server would send them. Every value is kept as the text that goes into its attribute, so a
// test can write what a document may hold ("12.5pt", "TRUE", "").
namespace quiztest {

struct Answer {
  std::string text;
  std::string value;
};

struct Question {
  std::string text;
  std::vector<Answer> answers;
};

struct Result {
  std::string title;
  std::string description;
  std::string bound;
};

struct QuizDocument {
  std::string title = "Test Quiz";
  std::string introduction = "Answer a few questions.";
  // No element when empty.
  std::optional<std::string> algorithm;
  // No attribute on `questions` when empty.
  std::optional<std::string> perRun;
  std::vector<Question> questions;
  std::vector<Result> results;

  std::string xml() const;
};

// n questions "Question i", each with the given answer values ("Answer i.j").
QuizDocument quizWithValues(const std::vector<std::vector<std::string>>& values);
// n results "Result i" with the given bounds.
std::vector<Result> resultsWithBounds(const std::vector<std::string>& bounds);

struct SettingsDocument {
  std::string randomQuestions = "no";
  std::string randomAnswers = "no";
  std::string fadeSeconds = "0.5";
  std::string barStyle = "default";
  std::string toolbarTint = R"(red="0.2" green="0.3" blue="0.4" alpha="1")";
  std::string titleColor = R"(red="1" green="1" blue="1" alpha="1")";
  std::string introductionCoordinates = R"(x="20" y="110" width="280" height="200")";
  std::string introductionLines = "6";
  std::string introductionFont = R"(name="Helvetica" size="17")";
  // Red, blue, green, alpha: the button title colours' own order.
  std::string startTitleColor = R"(red="1" blue="1" green="1" alpha="1")";
  std::string startHighlightedTitleColor = R"(red="1" blue="1" green="0" alpha="1")";
  std::string startCoordinates = R"(x="60" y="346" width="200" height="50")";
  std::string questionCoordinates = R"(x="20" y="60" width="280" height="40")";
  std::string answerCoordinates = R"(x="20" y="120" width="280" height="40" gap="10")";
  // No scroller element when empty.
  std::optional<std::string> scroller;
  std::string resultCoordinates = R"(x="20" y="400" width="130" height="40" gap="20")";
  std::string resultTitleCoordinates = R"(x="20" y="100" width="280" height="50")";

  std::string xml() const;
};

}  // namespace quiztest
