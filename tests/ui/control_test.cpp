/*
 * Checks which events a control sends for a touch and how it calls the targets registered for
 * them. The fixture registers one action per event name, and each action appends its name to a
 * shared list, so a test plays a touch and compares the whole list. This catches extra events and
 * wrong order as well as missing ones. Later tests add targets of their own to check call order,
 * target lifetime and removal during a call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

// Names every event the control sends, in order.
class ControlTest : public testsupport::UiTest {
 protected:
  // The control covers x 100 to 200 and y 100 to 150; the touch points in the tests are chosen
  // against those edges.
  void SetUp() override {
    control = add(std::make_shared<Control>(base::Rect{100, 100, 100, 50}));
    const std::vector<std::pair<ControlEvent, std::string>> names = {
        {ControlEvent::touchDown, "down"},           {ControlEvent::touchDragInside, "drag inside"},
        {ControlEvent::touchDragOutside, "drag outside"}, {ControlEvent::touchDragEnter, "enter"},
        {ControlEvent::touchDragExit, "exit"},       {ControlEvent::touchUpInside, "up inside"},
        {ControlEvent::touchUpOutside, "up outside"}, {ControlEvent::touchCancel, "cancel"},
        {ControlEvent::valueChanged, "value"},
    };
    for (const auto& [event, name] : names) {
      // The init-capture copies the string into the action, because the table it comes from is
      // gone when SetUp returns. It also gives the lambda an ordinary variable in place of a
      // structured binding, which C++17 does not let it capture directly.
      control->addTarget(listener, [this, name = name] { events.push_back(name); }, event);
    }
  }

  std::shared_ptr<Control> control;
  // Its value is never read. Holding it keeps the fixture's actions alive, since an action is
  // dropped once its target has expired.
  std::shared_ptr<int> listener = std::make_shared<int>(0);
  std::vector<std::string> events;
};

TEST_F(ControlTest, ATapSendsDownThenUpInside) {
  press({150, 125});
  EXPECT_TRUE(control->isHighlighted());
  EXPECT_TRUE(control->isTracking());
  release({150, 125});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));
  EXPECT_FALSE(control->isHighlighted());
  EXPECT_FALSE(control->isTracking());
}

// A move that crosses the edge sends enter or exit in place of a drag event. Here x 160 gives
// "drag inside", 250 "exit", 260 "drag outside", 150 "enter", and y 10 "exit" again before the
// release outside.
TEST_F(ControlTest, LeavingSendsExitOnceAndComingBackSendsEnter) {
  press({150, 125});
  move({160, 125});
  move({250, 125});
  EXPECT_FALSE(control->isHighlighted());
  move({260, 125});
  move({150, 125});
  EXPECT_TRUE(control->isHighlighted());
  move({150, 10});
  release({150, 10});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "drag inside", "exit", "drag outside", "enter", "exit",
                                              "up outside"}));
}

TEST_F(ControlTest, UpAfterComingBackIsInside) {
  press({150, 125});
  move({150, 300});
  move({150, 125});
  release({150, 125});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "enter", "up inside"}));
}

TEST_F(ControlTest, ATouchTakenAwaySendsCancelAndNoUp) {
  press({150, 125});
  window().cancelTouch();
  // The touch has already been taken away, so this release must add nothing to the list.
  release({150, 125});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
  EXPECT_FALSE(control->isHighlighted());
}

TEST_F(ControlTest, ADragThatAScrollingParentTakesOverCancelsTheControl) {
  struct Scroller : View {
    using View::View;
    // Claims the touch once it has moved more than 8 points up or down from its start; sideways
    // movement does not count.
    bool shouldTakeOverTouch(const Touch& touch) override {
      return std::abs(touch.location().y - touch.startLocation().y) > 8;
    }
    void touchesMoved(const Touch&) override { ++moves; }
    int moves = 0;
  };
  auto scroller = add(std::make_shared<Scroller>(base::Rect{0, 0, 320, 480}));
  // The scroller starts at the window's origin, so the control keeps its place there and the same
  // touch points still hit it.
  scroller->addSubview(control);
  drag({150, 125}, {150, 200}, 5);
  // No "drag inside" appears: the takeover comes before the control is told of a move. Later moves
  // go to the scroller, which counts them.
  EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
  EXPECT_GT(scroller->moves, 0);
}

TEST_F(ControlTest, EveryTargetOfAnEventIsCalledInTheOrderAdded) {
  std::vector<int> order;
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  control->addTarget(first, [&] { order.push_back(1); }, ControlEvent::touchUpInside);
  control->addTarget(second, [&] { order.push_back(2); }, ControlEvent::touchUpInside | ControlEvent::touchCancel);
  // The first target is registered again after the second one, so the order 1, 2, 3 shows that
  // calls follow registration and are not grouped by target.
  control->addTarget(first, [&] { order.push_back(3); }, ControlEvent::touchUpInside);
  tap({150, 125});
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ControlTest, AnActionWhoseTargetIsGoneIsDropped) {
  int calls = 0;
  auto page = std::make_shared<int>(0);
  control->addTarget(page, [&] { ++calls; }, ControlEvent::touchUpInside);
  control->addTarget(std::weak_ptr<void>(), [&] { ++calls; }, ControlEvent::touchUpInside);
  // Ends the only strong reference held here. The target can expire only if the control does not
  // own it.
  page.reset();
  tap({150, 125});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));
}

TEST_F(ControlTest, AnActionMayRemoveTheControlAndDestroyALaterTarget) {
  auto later = std::make_shared<int>(0);
  int laterCalls = 0;
  // Weak on purpose: an action holding a shared pointer to its own control would form a cycle, and
  // the control would never be destroyed.
  std::weak_ptr<Control> watched = control;
  control->addTarget(listener, [&] {
    later.reset();
    watched.lock()->removeFromSuperview();
  }, ControlEvent::touchUpInside);
  control->addTarget(later, [&] { ++laterCalls; }, ControlEvent::touchUpInside);
  // Leaves the view tree as the control's owner, so the action's removal gives up that reference
  // while actions are still being sent. The later target dies in the same action, so its expiry
  // has to be noticed after sending has begun. The fixture's pointer is null from here on.
  control.reset();
  tap({150, 125});
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(laterCalls, 0);
}

TEST_F(ControlTest, ADisabledControlTracksNothingAndPassesTouchesOn) {
  struct Catcher : View {
    using View::View;
    void touchesBegan(const Touch&) override { ++began; }
    int began = 0;
  };
  auto parent = add(std::make_shared<Catcher>(base::Rect{0, 0, 320, 480}));
  parent->addSubview(control);
  control->setEnabled(false);
  tap({150, 125});
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(control->isHighlighted());
  // The touch reaches the parent exactly once, although it landed on the disabled control.
  EXPECT_EQ(parent->began, 1);
}

TEST_F(ControlTest, SendActionsCallsOnlyListenersOfThoseEvents) {
  control->sendActions(ControlEvent::valueChanged);
  // Each fixture action listens for a single event, so a combined mask runs the two matching ones
  // once each, in the order they were registered.
  control->sendActions(ControlEvent::touchDown | ControlEvent::touchCancel);
  EXPECT_EQ(events, (std::vector<std::string>{"value", "down", "cancel"}));
}

}  // namespace
}  // namespace ui
