/*
 * Checks the view tree and the display pass that runs over it. The tree tests cover order,
 * ownership, tags and coordinate conversion, mostly on views that never reach a window. The
 * display tests put views with recording hooks into the window and run a pass, either through
 * render or directly, to see which hooks run, how often and in what order. A request for display
 * stays pending while a view cannot show, and a change of size asks for layout but not for a new
 * drawing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/log.h"
#include "platform/ui/label.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

class ViewTreeTest : public testsupport::UiTest {};

std::shared_ptr<View> viewAt(float x, float y, float width, float height) {
  return std::make_shared<View>(base::Rect{x, y, width, height});
}

// Lists subviews from back to front as plain pointers, so that order and identity can be compared
// at once. The pointers own nothing and are valid only while the views live.
std::vector<View*> children(const View& view) {
  std::vector<View*> result;
  for (const auto& child : view.subviews()) {
    result.push_back(child.get());
  }
  return result;
}

TEST_F(ViewTreeTest, LaterSubviewsLieAboveAndAddingAViewThatHasAParentMovesIt) {
  auto first = viewAt(0, 0, 10, 10);
  auto second = viewAt(0, 0, 10, 10);
  auto child = viewAt(0, 0, 5, 5);
  first->addSubview(child);
  // Stays behind when child moves away, so the size check below shows that only the moved view has
  // left.
  first->addSubview(viewAt(0, 0, 1, 1));
  second->addSubview(child);
  EXPECT_EQ(child->superview(), second.get());
  EXPECT_EQ(first->subviews().size(), 1u);
  EXPECT_EQ(children(*second), std::vector<View*>{child.get()});

  auto later = viewAt(0, 0, 5, 5);
  second->addSubview(later);
  EXPECT_EQ(children(*second), (std::vector<View*>{child.get(), later.get()}));
  // Adding again to the same parent brings it on top.
  second->addSubview(child);
  EXPECT_EQ(children(*second), (std::vector<View*>{later.get(), child.get()}));
}

TEST_F(ViewTreeTest, InsertBringToFrontAndSendToBackReorder) {
  auto parent = viewAt(0, 0, 10, 10);
  auto a = viewAt(0, 0, 1, 1);
  auto b = viewAt(0, 0, 1, 1);
  auto c = viewAt(0, 0, 1, 1);
  parent->addSubview(a);
  parent->addSubview(b);
  // Index 0 is the very back.
  parent->insertSubview(c, 0);
  EXPECT_EQ(children(*parent), (std::vector<View*>{c.get(), a.get(), b.get()}));
  parent->bringSubviewToFront(*c);
  EXPECT_EQ(children(*parent), (std::vector<View*>{a.get(), b.get(), c.get()}));
  parent->sendSubviewToBack(*b);
  EXPECT_EQ(children(*parent), (std::vector<View*>{b.get(), a.get(), c.get()}));
  // An index past the end puts the view on top: the order becomes b, a, c and the new one, so c
  // keeps index 2.
  parent->insertSubview(viewAt(0, 0, 1, 1), 99);
  EXPECT_EQ(parent->subviews().size(), 4u);
  EXPECT_EQ(parent->subviews()[2].get(), c.get());

  auto stranger = viewAt(0, 0, 1, 1);
  // A view that is not a subview must not be taken in by a reordering call.
  parent->bringSubviewToFront(*stranger);
  EXPECT_EQ(parent->subviews().size(), 4u);
}

TEST_F(ViewTreeTest, RemovingFromTheParentDestroysAViewNobodyElseOwns) {
  auto parent = viewAt(0, 0, 10, 10);
  std::weak_ptr<View> watched;
  {
    // The inner scope ends the local ownership, leaving the parent as the only owner.
    auto child = viewAt(0, 0, 1, 1);
    child->addSubview(viewAt(0, 0, 1, 1));
    watched = child;
    parent->addSubview(child);
  }
  ASSERT_FALSE(watched.expired());
  // lock() gives a temporary owner that lasts until the end of the statement, so the view survives
  // its own removal call and is destroyed right after it.
  watched.lock()->removeFromSuperview();
  EXPECT_TRUE(watched.expired());
  EXPECT_TRUE(parent->subviews().empty());

  auto kept = viewAt(0, 0, 1, 1);
  parent->addSubview(kept);
  kept->removeFromSuperview();
  EXPECT_EQ(kept->superview(), nullptr);
  // Removing a view that has no parent must be harmless.
  kept->removeFromSuperview();
}

TEST_F(ViewTreeTest, AViewCannotBecomeItsOwnAncestor) {
  auto parent = viewAt(0, 0, 10, 10);
  auto child = viewAt(0, 0, 1, 1);
  parent->addSubview(child);
  // Both calls have to be refused. Parents own their subviews, so a loop would keep the views
  // alive for good and give walks through the tree no end.
  child->addSubview(parent);
  child->addSubview(child);
  EXPECT_EQ(parent->superview(), nullptr);
  EXPECT_TRUE(child->subviews().empty());
}

TEST_F(ViewTreeTest, ViewWithTagSearchesItselfThenDepthFirstInOrder) {
  auto root = viewAt(0, 0, 10, 10);
  auto left = viewAt(0, 0, 1, 1);
  auto leftChild = viewAt(0, 0, 1, 1);
  auto right = viewAt(0, 0, 1, 1);
  root->setTag(1);
  left->addSubview(leftChild);
  root->addSubview(left);
  root->addSubview(right);
  leftChild->setTag(7);
  right->setTag(7);
  EXPECT_EQ(root->viewWithTag(1), root.get());
  // Both leftChild and right carry tag 7. The deeper one wins because its branch comes first; a
  // search level by level would have found right.
  EXPECT_EQ(root->viewWithTag(7), leftChild.get());
  EXPECT_EQ(right->viewWithTag(7), right.get());
  EXPECT_EQ(root->viewWithTag(8), nullptr);
  // Every view starts with tag 0, so 0 finds the receiver.
  EXPECT_EQ(left->viewWithTag(0), left.get());
}

TEST_F(ViewTreeTest, WindowIsFoundThroughTheRoot) {
  auto page = viewAt(0, 0, 320, 480);
  auto child = viewAt(0, 0, 1, 1);
  page->addSubview(child);
  // Having a parent is not enough: the topmost ancestor must be a window.
  EXPECT_EQ(child->window(), nullptr);
  add(page);
  EXPECT_EQ(child->window(), &window());
  page->removeFromSuperview();
  EXPECT_EQ(child->window(), nullptr);
}

TEST_F(ViewTreeTest, ConvertingPointsGoesThroughFramesAndScrollOffsets) {
  auto outer = add(viewAt(10, 20, 300, 400));
  auto scrolled = viewAt(5, 5, 100, 100);
  scrolled->setBoundsOrigin({0, 50});
  outer->addSubview(scrolled);
  auto inner = viewAt(1, 60, 10, 10);
  scrolled->addSubview(inner);

  // From inner (1, 60), minus the scroll offset 50, plus scrolled's (5, 5), gives (6, 15) in
  // outer; outer's (10, 20) makes it (16, 35). Null stands for the window.
  EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (base::Point{16, 35}));
  EXPECT_EQ(inner->convertPointFrom({16, 35}, nullptr), (base::Point{0, 0}));
  EXPECT_EQ(inner->convertPointTo({2, 3}, outer.get()), (base::Point{8, 18}));
  // The way down subtracts the same (6, 15), and the size stays as it is.
  EXPECT_EQ(outer->convertRectTo({0, 0, 4, 4}, inner.get()), (base::Rect{-6, -15, 4, 4}));
  EXPECT_EQ(testsupport::UiHarness::frameInWindow(*inner), (base::Rect{16, 35, 10, 10}));
}

TEST_F(ViewTreeTest, KindIsTheClassNameWithoutNamespace) {
  // A class local to a function has that function in its qualified name too, and kind() must drop
  // this part as well.
  struct UIViewMenu : View {};
  EXPECT_EQ(View().kind(), "View");
  EXPECT_EQ(Label().kind(), "Label");
  EXPECT_EQ(window().kind(), "Window");
  EXPECT_EQ(std::make_shared<UIViewMenu>()->kind(), "UIViewMenu");
  // A plain view has no text at all, which differs from showing an empty one.
  EXPECT_EQ(View().shownText(), std::nullopt);
}

// Counts its draw calls and may build subviews in its first one, as pages do.
class PageView : public View {
 public:
  using View::View;
  // The rect is noted before the hook runs, so a size of 1 marks the first call and the hook
  // cannot build its subviews twice.
  void drawRect(base::Rect rect) override {
    rects.push_back(rect);
    if (onFirstDraw && rects.size() == 1) {
      onFirstDraw(*this);
    }
  }
  std::vector<base::Rect> rects;
  // Stays empty unless a test sets it, hence the check before the call.
  std::function<void(PageView&)> onFirstDraw;
};

class DisplayPassTest : public testsupport::UiTest {};

TEST_F(DisplayPassTest, DrawRectRunsOnceBeforeTheFirstRenderAndAgainOnlyWhenAsked) {
  auto page = add(std::make_shared<PageView>(base::Rect{0, 0, 320, 480}));
  // Sets the bounds apart from the frame: the rect passed to drawRect must start at (0, 10), not
  // at (0, 0).
  page->setBoundsOrigin({0, 10});
  EXPECT_TRUE(page->rects.empty());
  render();
  ASSERT_EQ(page->rects.size(), 1u);
  EXPECT_EQ(page->rects[0], (base::Rect{0, 10, 320, 480}));
  render();
  // Neither a new background nor a new size asks for drawing, so the count stays at 1 until
  // setNeedsDisplay.
  page->setBackgroundColor(base::Color::white());
  page->setFrame({0, 0, 320, 400});
  render();
  EXPECT_EQ(page->rects.size(), 1u);
  page->setNeedsDisplay();
  render();
  EXPECT_EQ(page->rects.size(), 2u);
}

TEST_F(DisplayPassTest, ViewsAddedByAHookAreDrawnInTheSamePass) {
  auto page = add(std::make_shared<PageView>(base::Rect{0, 0, 320, 480}));
  std::shared_ptr<PageView> built;
  page->onFirstDraw = [&](PageView& self) {
    built = std::make_shared<PageView>(base::Rect{0, 0, 10, 10});
    self.addSubview(built);
  };
  // The subview appears while the pass is already running, so the pass has to look again for views
  // in need of display before it ends.
  window().displayPass();
  ASSERT_TRUE(built);
  EXPECT_EQ(built->rects.size(), 1u);
  EXPECT_FALSE(built->needsDisplay());
}

TEST_F(DisplayPassTest, HiddenEmptyAndDetachedViewsWaitUntilTheyCanShow) {
  auto hiddenParent = add(std::make_shared<PageView>(base::Rect{0, 0, 100, 100}));
  // Not hidden itself, but its parent is, and that must hold back its drawing too.
  auto underHidden = std::make_shared<PageView>(base::Rect{0, 0, 10, 10});
  hiddenParent->addSubview(underHidden);
  hiddenParent->setHidden(true);
  // A width of zero is enough to count as empty, whatever the height.
  auto empty = add(std::make_shared<PageView>(base::Rect{0, 0, 0, 50}));
  auto detached = std::make_shared<PageView>(base::Rect{0, 0, 10, 10});
  window().displayPass();
  EXPECT_TRUE(hiddenParent->rects.empty());
  EXPECT_TRUE(underHidden->rects.empty());
  EXPECT_TRUE(empty->rects.empty());
  EXPECT_TRUE(detached->rects.empty());

  hiddenParent->setHidden(false);
  empty->setFrame({0, 0, 10, 50});
  add(detached);
  // The skipped views kept their pending request, so they draw now without any call to
  // setNeedsDisplay.
  window().displayPass();
  EXPECT_EQ(hiddenParent->rects.size(), 1u);
  EXPECT_EQ(underHidden->rects.size(), 1u);
  EXPECT_EQ(empty->rects.size(), 1u);
  EXPECT_EQ(detached->rects.size(), 1u);
}

TEST_F(DisplayPassTest, AHookThatAlwaysAsksAgainDoesNotHangThePass) {
  struct Restless : View {
    using View::View;
    void drawRect(base::Rect) override {
      ++calls;
      // Asking again from inside the draw leaves the view in need of display whenever its hook
      // returns.
      setNeedsDisplay();
    }
    int calls = 0;
  };
  auto restless = add(std::make_shared<Restless>(base::Rect{0, 0, 10, 10}));
  // Has to exist before the pass runs to catch its message.
  base::LogCapture log;
  window().displayPass();
  // The pass does repeat for such a view but gives up at some point; the exact limit is left open
  // here.
  EXPECT_GT(restless->calls, 1);
  EXPECT_TRUE(log.contains("Display pass stopped: views keep asking for display."));
}

TEST_F(DisplayPassTest, LayoutRunsBeforeDrawAndAfterASizeChange) {
  struct Laid : View {
    using View::View;
    void layoutSubviews() override { order.push_back("layout"); }
    void drawRect(base::Rect) override { order.push_back("draw"); }
    std::vector<std::string> order;
  };
  auto laid = add(std::make_shared<Laid>(base::Rect{0, 0, 10, 10}));
  window().displayPass();
  EXPECT_EQ(laid->order, (std::vector<std::string>{"layout", "draw"}));
  // Only the position changes, so neither hook runs again.
  laid->setFrame({5, 5, 10, 10});
  window().displayPass();
  EXPECT_EQ(laid->order.size(), 2u);
  // The width grows from 10 to 20, which brings a layout but no drawing.
  laid->setFrame({5, 5, 20, 10});
  window().displayPass();
  EXPECT_EQ(laid->order, (std::vector<std::string>{"layout", "draw", "layout"}));
}

}  // namespace
}  // namespace ui
