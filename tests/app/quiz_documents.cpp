/*
 * Builds the quiz and settings XML that tests feed to the app, from plain structs whose fields a
 * test can change one at a time. Single values pass through an escaping helper, while fields that
 * hold whole attribute lists, such as coordinates and colours, are written as they are and have to
 * be well-formed already. Values are kept as strings, so a test can also write numbers that are
 * malformed or out of range.
 */
#include "tests/app/quiz_documents.h"

#include <sstream>

namespace quiztest {
namespace {

// Makes text fit for a double-quoted attribute. It works in a single pass over the input, so the
// ampersand of an inserted entity is not escaped again: Q&A becomes Q&amp;A and nothing more.
// Apostrophes and closing angle brackets are legal in such a value and stay.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A button element in the look of the bundled quizzes, with the dog breed quiz's images.
std::string buttonElement(const std::string& images, const std::string& titleColor,
                          const std::string& highlightedTitleColor, const std::string& coordinates,
                          const std::string& extra = "") {
  // The images argument picks the pair of files: start gives dog_breed_start_normal.png and
  // dog_breed_start_highlighted.png. Colours and coordinates are complete attribute lists, and
  // extra is a ready element placed last inside the button.
  std::ostringstream out;
  out << "<button>"
      << "<normal><image file=\"dog_breed_" << images << "_normal.png\"/><title><color " << titleColor
      << "/><shadow_color red=\"0\" green=\"0\" blue=\"0\" alpha=\"0.3\"/></title></normal>"
      << "<highlighted><image file=\"dog_breed_" << images << "_highlighted.png\"/><title><color "
      << highlightedTitleColor
      << "/><shadow_color red=\"0\" green=\"0\" blue=\"0\" alpha=\"0.3\"/></title></highlighted>"
      << "<shadow_offset width=\"0\" height=\"1\"/>"
      << "<coordinates " << coordinates << "/>"
      << "<font name=\"Helvetica-Bold\" size=\"15\"/>" << extra << "</button>";
  return out.str();
}

// The name becomes both the opening and the closing tag, so it has to be a valid element name.
// Only the line count is a bare value; coordinates, font and color are attribute lists.
std::string labelElement(const std::string& name, const std::string& coordinates, const std::string& lines,
                         const std::string& font, const std::string& color) {
  return "<" + name + "><coordinates " + coordinates + "/><lines count=\"" + lines + "\"/><font " + font + "/><color " +
         color +
         "/><shadow><color red=\"0\" green=\"0\" blue=\"0\" alpha=\"0.5\"/><offset width=\"0\" "
         "height=\"1\"/></shadow></" +
         name + ">";
}

}  // namespace

std::string QuizDocument::xml() const {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>"
      << "<title text=\"" << escaped(title) << "\"/>"
      << "<introduction text=\"" << escaped(introduction) << "\"/>";
  // An unset algorithm leaves the element out altogether, which is a different document from one
  // with an empty name.
  if (algorithm) out << "<algorithm name=\"" << escaped(*algorithm) << "\"/>";
  // The tag stays open here so that the count attribute can still be added when perRun is set.
  out << "<questions";
  if (perRun) out << " count=\"" << escaped(*perRun) << "\"";
  out << ">";
  for (const Question& question : questions) {
    out << "<question text=\"" << escaped(question.text) << "\">";
    for (const Answer& answer : question.answers) {
      out << "<answer text=\"" << escaped(answer.text) << "\" value=\"" << escaped(answer.value) << "\"/>";
    }
    out << "</question>";
  }
  out << "</questions><results>";
  for (const Result& result : results) {
    out << "<result title=\"" << escaped(result.title) << "\" description=\"" << escaped(result.description)
        << "\" bound=\"" << escaped(result.bound) << "\"/>";
  }
  out << "</results></quiz>\n";
  return out.str();
}

// Makes one question per inner list and one answer per value. The lists {"0"}, {"5", "7"} give
// Question 0 with Answer 0.0, and Question 1 with Answer 1.0 worth 5 and Answer 1.1 worth 7. The
// numbering keeps texts distinct, so a test can tell which question is on screen. An empty inner
// list gives a question without answers.
QuizDocument quizWithValues(const std::vector<std::vector<std::string>>& values) {
  QuizDocument quiz;
  for (std::size_t i = 0; i < values.size(); ++i) {
    Question question{"Question " + std::to_string(i), {}};
    for (std::size_t j = 0; j < values[i].size(); ++j) {
      question.answers.push_back({"Answer " + std::to_string(i) + "." + std::to_string(j), values[i][j]});
    }
    quiz.questions.push_back(std::move(question));
  }
  // Default results with four rising bounds; a test that needs others can replace them afterwards.
  quiz.results = resultsWithBounds({"100", "200", "300", "400"});
  return quiz;
}

// Numbers the results by position and keeps the bounds in the order given, neither sorted nor
// checked.
std::vector<Result> resultsWithBounds(const std::vector<std::string>& bounds) {
  std::vector<Result> results;
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    results.push_back({"Result " + std::to_string(i), "Description " + std::to_string(i), bounds[i]});
  }
  return results;
}

// Writes a complete settings document in which the struct's fields fill the parts that tests vary
// and the rest is fixed. The scroller element appears inside the answer button only when scroller
// is set.
std::string SettingsDocument::xml() const {
  // Shared by both states of the answer and result buttons, so their titles do not change colour
  // when pressed.
  const std::string white = R"(red="1" blue="1" green="1" alpha="1")";
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>"
      << "<quiz><random questions=\"" << escaped(randomQuestions) << "\" answers=\"" << escaped(randomAnswers)
      << "\"/></quiz>"
      << "<background><image file=\"dog_breed_background.png\"/></background>"
      << "<animation seconds=\"" << escaped(fadeSeconds) << "\"/>"
      << labelElement("title", R"(x="10" y="50" width="300" height="46")", "2", R"(name="Helvetica-Bold" size="18")",
                      titleColor)
      << "<toolbar><coordinates x=\"0\" y=\"0\" width=\"320\" height=\"44\"/><bar_style style=\"" << escaped(barStyle)
      << "\"/><tint_color " << toolbarTint << "/></toolbar>"
      << "<start_page>"
      << labelElement("introduction", introductionCoordinates, introductionLines, introductionFont,
                      R"(red="0.2" green="0.2" blue="0.2" alpha="1")")
      << buttonElement("start", startTitleColor, startHighlightedTitleColor, startCoordinates) << "</start_page>"
      << "<question_page><question><coordinates " << questionCoordinates
      << "/><font name=\"Helvetica-Bold\" size=\"17\"/><color red=\"0.2\" green=\"0.2\" blue=\"0.2\" "
         "alpha=\"1\"/></question>"
      << buttonElement("answer", white, white, answerCoordinates,
                       scroller ? "<scroller " + *scroller + "/>" : std::string())
      << "</question_page>"
      << "<result_page><banner><image file=\"dog_breed_banner.png\"/></banner>"
      << labelElement("result", resultTitleCoordinates, "2", R"(name="Helvetica-Bold" size="19")",
                      R"(red="1" green="1" blue="1" alpha="1")")
      << "<description><coordinates x=\"24\" y=\"170\" width=\"272\" height=\"190\"/><font name=\"Helvetica\" "
         "size=\"15\"/><color red=\"0.2\" green=\"0.2\" blue=\"0.2\" alpha=\"1\"/></description>"
      << buttonElement("result", white, white, resultCoordinates) << "</result_page></settings>\n";
  return out.str();
}

}  // namespace quiztest
