/*
 * Checks which view a touch lands on and which views then hear about it. The first group asks the
 * window's hit test directly, using nested plain boxes. The second sends presses, moves and
 * releases through the harness to views that write what they hear into one shared journal, so that
 * a single comparison covers the receivers, the order of events and the local coordinates. It also
 * covers the ways a touch can be cut short: a second press, removal of the view, a takeover by an
 * ancestor and a modal view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/touch.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

// Writes down every touch it hears, with where it heard it in its own coordinates.
class Recorder : public View {
 public:
  // Keeps only a reference to the journal, so that several recorders can write to the same one and
  // their events stay in the order they happened.
  Recorder(base::Rect frame, std::string name, std::vector<std::string>& journal)
      : View(frame), name_(std::move(name)), journal_(journal) {}

  // None of the four handlers calls the base class, so a recorder ends the touch's way up and its
  // superviews hear nothing.
  void touchesBegan(const Touch& touch) override { note("began", touch); }
  void touchesMoved(const Touch& touch) override { note("moved", touch); }
  void touchesEnded(const Touch& touch) override { note("ended", touch); }
  void touchesCancelled(const Touch& touch) override { note("cancelled", touch); }

 private:
  // Coordinates are cut to whole numbers, which keeps entries easy to compare; a touch that has
  // left the view gives negative ones or ones beyond its size.
  void note(const char* what, const Touch& touch) {
    const base::Point at = touch.locationIn(*this);
    journal_.push_back(name_ + " " + what + " " + std::to_string(static_cast<int>(at.x)) + "," +
                       std::to_string(static_cast<int>(at.y)));
  }

  std::string name_;
  std::vector<std::string>& journal_;
};

class HitTestTest : public testsupport::UiTest {
 protected:
  // The parent shares ownership of the new box, and a box added later lies above its earlier
  // siblings.
  std::shared_ptr<View> box(View& parent, base::Rect frame) {
    auto view = std::make_shared<View>(frame);
    parent.addSubview(view);
    return view;
  }
  View* hit(base::Point point) { return window().hitTest(point); }
};

TEST_F(HitTestTest, FrontMostFirstOnlyInsideTheParentsBounds) {
  auto page = box(window(), {0, 0, 200, 200});
  auto back = box(*page, {10, 10, 100, 100});
  auto front = box(*page, {50, 50, 100, 100});
  auto sticking = box(*front, {90, 90, 50, 50});  // mostly outside its parent
  // Both boxes contain this point, back covering 10 to 110 and front 50 to 150; front was added
  // later and wins.
  EXPECT_EQ(hit({60, 60}), front.get());
  EXPECT_EQ(hit({20, 20}), back.get());
  // The box sticking out covers 140 to 190 in the page, but its parent ends at 150, so only the
  // part from 140 to 150 can be hit.
  EXPECT_EQ(hit({145, 145}), sticking.get());
  // Inside the child's frame but outside its parent's bounds: the page gets it.
  EXPECT_EQ(hit({170, 170}), page.get());
  // Where no subview is hit the window itself is the answer, but a point outside the window gives
  // null.
  EXPECT_EQ(hit({250, 250}), &window());
  // The right and bottom edges lie outside.
  EXPECT_EQ(hit({200, 10}), &window());
  EXPECT_EQ(hit({-1, 10}), nullptr);
}

TEST_F(HitTestTest, SkipsHiddenTransparentAndTouchlessViewsWithTheirSubtrees) {
  // The change is applied to the front box alone; hitsFront tells whether it and its child should
  // still get touches.
  struct Case {
    const char* what;
    std::function<void(View&)> change;
    bool hitsFront;
  };
  const std::vector<Case> cases = {
      {"shown", [](View&) {}, true},
      {"hidden", [](View& v) { v.setHidden(true); }, false},
      {"alpha just below 0.01", [](View& v) { v.setAlpha(0.009f); }, false},
      {"alpha 0.01", [](View& v) { v.setAlpha(0.01f); }, true},
      {"alpha 0", [](View& v) { v.setAlpha(0); }, false},
      {"touches off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
  };
  // The two alpha cases around 0.01 pin the limit: a view at exactly 0.01 is still hit, one below
  // it is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto back = box(window(), {0, 0, 100, 100});
    auto front = box(window(), {0, 0, 100, 100});
    auto child = box(*front, {0, 0, 50, 50});
    c.change(*front);
    // (10, 10) lies in the child and (70, 70) only in the front box. The child itself is never
    // changed, so falling through to back at the first point shows that the whole subtree is
    // skipped.
    EXPECT_EQ(hit({10, 10}), c.hitsFront ? child.get() : back.get());
    EXPECT_EQ(hit({70, 70}), c.hitsFront ? front.get() : back.get());
    // The window holds its own references, so the boxes would outlive this round if they were not
    // taken out.
    back->removeFromSuperview();
    front->removeFromSuperview();
  }
}

TEST_F(HitTestTest, TouchesOffOnAParentCoverAChildThatHasThemOn) {
  auto back = box(window(), {0, 0, 100, 100});
  auto parent = box(window(), {0, 0, 100, 100});
  auto child = box(*parent, {0, 0, 100, 100});
  parent->setUserInteractionEnabled(false);
  child->setUserInteractionEnabled(true);
  // The child's own setting does not help it: the search stops at the parent and goes on with the
  // sibling behind.
  EXPECT_EQ(hit({10, 10}), back.get());
}

TEST_F(HitTestTest, LabelsAndImageViewsTakeNoTouchesByDefault) {
  auto back = box(window(), {0, 0, 100, 100});
  auto label = std::make_shared<Label>(base::Rect{0, 0, 100, 50});
  // Two by two pixels of four bytes each make the 16 bytes.
  auto image = std::make_shared<ImageView>(graphics::Image::fromRgba({2, 2, base::Bytes(16, 255)}));
  image->setFrame({0, 50, 100, 50});
  window().addSubview(label);
  window().addSubview(image);
  EXPECT_FALSE(label->isUserInteractionEnabled());
  EXPECT_FALSE(image->isUserInteractionEnabled());
  EXPECT_EQ(hit({10, 10}), back.get());
  EXPECT_EQ(hit({10, 60}), back.get());
  // Being a label is no obstacle in itself; turning the setting on is enough to make it a target.
  label->setUserInteractionEnabled(true);
  EXPECT_EQ(hit({10, 10}), label.get());
}

TEST_F(HitTestTest, ScrolledContentIsHitWhereItShows) {
  auto scroller = box(window(), {0, 100, 320, 100});
  // Moving the bounds origin to 300 shows content from y 300 at the scroller's top edge, which is
  // window y 100.
  scroller->setBoundsOrigin({0, 300});
  auto row = box(*scroller, {0, 300, 320, 40});
  box(*scroller, {0, 0, 320, 40});  // scrolled out of sight
  // Window y 110 becomes 110 - 100 + 300 = 310, inside the row's 300 to 340. Window y 150 becomes
  // 350, past the row, so the scroller itself is hit.
  EXPECT_EQ(hit({5, 110}), row.get());
  EXPECT_EQ(hit({5, 150}), scroller.get());
  EXPECT_EQ(hit({5, 90}), &window());
}

class TouchDeliveryTest : public testsupport::UiTest {
 protected:
  std::vector<std::string> journal;
};

TEST_F(TouchDeliveryTest, ATouchStaysWithTheViewItBeganOn) {
  auto target = add(std::make_shared<Recorder>(base::Rect{100, 100, 50, 50}, "target", journal));
  add(std::make_shared<Recorder>(base::Rect{0, 0, 50, 50}, "other", journal));
  press({110, 120});
  // This point lies on the other recorder, which must hear nothing; the target gets 10 - 100 = -90
  // for both axes.
  move({10, 10});
  release({300, 400});
  EXPECT_EQ(journal, (std::vector<std::string>{"target began 10,20", "target moved -90,-90", "target ended 200,300"}));
}

TEST_F(TouchDeliveryTest, PlainViewsPassTouchesToTheirSuperview) {
  auto parent = add(std::make_shared<Recorder>(base::Rect{10, 10, 200, 200}, "parent", journal));
  parent->addSubview(std::make_shared<View>(base::Rect{10, 10, 50, 50}));
  // The press hits the plain inner view, and the parent records it in its own coordinates: 30 - 10
  // = 20.
  tap({30, 30});
  EXPECT_EQ(journal, (std::vector<std::string>{"parent began 20,20", "parent ended 20,20"}));
}

TEST_F(TouchDeliveryTest, ASecondDownCancelsTheFirstTouch) {
  add(std::make_shared<Recorder>(base::Rect{0, 0, 100, 100}, "a", journal));
  add(std::make_shared<Recorder>(base::Rect{100, 0, 100, 100}, "b", journal));
  press({10, 10});
  // No release comes in between, so the first view must be told that its touch is over before the
  // second one's begins.
  press({110, 10});
  release({110, 10});
  EXPECT_EQ(journal, (std::vector<std::string>{"a began 10,10", "a cancelled 10,10", "b began 10,10", "b ended 10,10"}));
}

TEST_F(TouchDeliveryTest, AViewRemovedDuringItsTouchHearsNoMore) {
  std::weak_ptr<Recorder> watched;
  {
    // The inner scope drops the local reference, which leaves the view tree as the only owner.
    auto doomed = add(std::make_shared<Recorder>(base::Rect{0, 0, 100, 100}, "doomed", journal));
    watched = doomed;
  }
  press({10, 10});
  // The temporary from lock() is gone at the end of this statement, so the view dies here in the
  // middle of its touch. A strong reference kept for the touch would make the next check fail.
  watched.lock()->removeFromSuperview();
  EXPECT_TRUE(watched.expired());
  move({20, 20});
  release({20, 20});
  EXPECT_EQ(journal, std::vector<std::string>{"doomed began 10,10"});
}

// Takes over any touch of its content once it has moved 10 points, as a scroll view does.
class Taker : public Recorder {
 public:
  using Recorder::Recorder;
  // Only vertical distance from the starting point counts, in either direction, and exactly 10 is
  // enough.
  bool shouldTakeOverTouch(const Touch& touch) override {
    return std::abs(touch.location().y - touch.startLocation().y) >= 10;
  }
};

TEST_F(TouchDeliveryTest, ADragTakenOverCancelsTheTouchBelowButNotTheTaker) {
  auto taker = add(std::make_shared<Taker>(base::Rect{0, 0, 320, 480}, "scroller", journal));
  auto content = std::make_shared<View>(base::Rect{0, 0, 320, 480});
  auto button = std::make_shared<Recorder>(base::Rect{0, 0, 100, 100}, "button", journal);
  // The button sits two levels below the taker, so the takeover has to work for any ancestor and
  // not just the direct parent.
  content->addSubview(button);
  taker->addSubview(content);
  press({50, 50});
  move({50, 55});
  // Now 15 points from the start, after 5 in the move before. The button gets a cancel instead of
  // this move, and the taker receives the same move without a began of its own.
  move({50, 65});
  move({50, 80});
  release({50, 90});
  EXPECT_EQ(journal, (std::vector<std::string>{"button began 50,50", "button moved 50,55", "button cancelled 50,65",
                                               "scroller moved 50,65", "scroller moved 50,80",
                                               "scroller ended 50,90"}));
}

TEST_F(TouchDeliveryTest, ACancelPassedUpStopsBelowTheTaker) {
  auto taker = add(std::make_shared<Taker>(base::Rect{0, 0, 320, 480}, "scroller", journal));
  auto row = std::make_shared<View>(base::Rect{0, 0, 320, 44});
  taker->addSubview(row);
  press({5, 5});
  // 25 points are enough for a takeover in a single move.
  move({5, 30});
  release({5, 30});
  // The row passes its touch up to the scroller; the cancel of the row does not reach it.
  EXPECT_EQ(journal, (std::vector<std::string>{"scroller began 5,5", "scroller moved 5,30", "scroller ended 5,30"}));
}

TEST_F(TouchDeliveryTest, WhileAModalViewIsUpOnlyItGetsTouches) {
  add(std::make_shared<Recorder>(base::Rect{0, 0, 320, 480}, "page", journal));
  press({10, 10});
  auto alert = std::make_shared<Recorder>(base::Rect{60, 200, 200, 100}, "alert", journal);
  // Showing the modal view cancels the touch still held on the page.
  window().showModal(alert);
  EXPECT_EQ(alert->superview(), &window());
  EXPECT_EQ(window().frontModalView(), alert.get());
  tap({100, 250});
  // Outside the alert, this tap reaches neither the alert nor the page below, so the journal gains
  // nothing from it.
  tap({10, 10});
  EXPECT_EQ(journal, (std::vector<std::string>{"page began 10,10", "page cancelled 10,10", "alert began 40,50",
                                               "alert ended 40,50"}));
  // Taking the view out of the window is all it needs to end the modal state, and the page gets
  // touches again.
  alert->removeFromSuperview();
  EXPECT_EQ(window().frontModalView(), nullptr);
  tap({10, 10});
  EXPECT_EQ(journal.back(), "page ended 10,10");
}

}  // namespace
}  // namespace ui
