#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes/UIViewQuizBase.h"
#include "platform/base/geometry.h"

namespace ui {
class Button;
class Label;
class ScrollView;
class TextView;
}  // namespace ui

// One question of a run: its text over a scroll view holding one button per answer, each
// with its overlay labels. The answer scroll area is laid out once, at the first draw, which
// comes before the page can take a touch: the content is sized to the answers and the answers
// move into the scroll view's coordinates.
class UIViewQuestion : public UIViewQuizBase {
 public:
  // How far the overlay labels are inset within their button, left and right.
  static constexpr float kLabelInset = 4;

  UIViewQuestion(base::Rect frame, MindlarkAppDelegate& appDelegate);
  ~UIViewQuestion() override;

  // The answer scroll area, in the page's coordinates; laid out again at the next draw.
  void setScroller(base::Rect rect);
  void setQuestion(std::shared_ptr<ui::TextView> textView);
  // Installs an answer button, styled and framed in the page's coordinates, its tag the
  // answer's value, with its overlay labels; later answers lie above earlier ones.
  void addAnswer(std::shared_ptr<ui::Button> button);
  void answerTapped(const ui::Button& sender);
  std::int32_t getTappedResult() const { return tappedResult_; }
  void touchUp(const ui::Button& sender);
  void touchDown(const ui::Button& sender);
  // The page's run position.
  void setIndex(std::int32_t index) { index_ = index; }
  std::int32_t index() const { return index_; }

  void drawRect(base::Rect rect) override;

  ui::TextView* textViewQuestion() const { return textViewQuestion_; }
  ui::ScrollView* scrollViewQuestions() const { return scrollViewQuestions_; }
  const std::vector<std::shared_ptr<ui::Button>>& arrayAnswers() const { return arrayAnswers_; }
  const std::vector<std::shared_ptr<ui::Label>>& arrayLabelNormal() const { return arrayLabelNormal_; }
  const std::vector<std::shared_ptr<ui::Label>>& arrayLabelHighlighted() const { return arrayLabelHighlighted_; }
  base::Rect rectScroller() const { return rectScroller_; }

 private:
  void layoutScroller();
  void showTouched(const ui::Button& sender, bool touched);

  ui::TextView* textViewQuestion_ = nullptr;
  std::vector<std::shared_ptr<ui::Button>> arrayAnswers_;
  std::int32_t index_ = 0;
  std::int32_t tappedResult_ = 0;
  std::vector<std::shared_ptr<ui::Label>> arrayLabelNormal_;
  std::vector<std::shared_ptr<ui::Label>> arrayLabelHighlighted_;
  base::Rect rectScroller_;
  ui::ScrollView* scrollViewQuestions_ = nullptr;
  bool flagScrollerInitialized_ = false;
};
