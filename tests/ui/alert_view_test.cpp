/*
 * Tests the alert view from show to dismissal: its buttons, its modal hold on the window, the
 * callbacks, ownership and its look. A listener writes each callback down as text with the alert's
 * serial number, so a test can compare the whole sequence, also across two alerts. A tap reports
 * clicked at once and starts a fade; did-dismiss follows when the fade is over and the alert has
 * left the window. Tests therefore move the virtual clock with wait or settle before they look for
 * the second callback.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "tests/support/ui_harness.h"

namespace ui {
namespace {

constexpr base::Color kPaper{1, 1, 1, 1};

// Writes down every callback with the alert's serial number; may act on did-dismiss.
class Listener : public AlertViewDelegate {
 public:
  void alertViewClicked(AlertView& alert, int index) override {
    heard.push_back("clicked " + std::to_string(alert.serial()) + " " + std::to_string(index));
  }
  void alertViewDidDismiss(AlertView& alert, int index) override {
    heard.push_back("dismissed " + std::to_string(alert.serial()) + " " + std::to_string(index));
    EXPECT_EQ(alert.window(), nullptr) << "the alert has left the window";
    // Runs after the entry is written and after the window check, so an alert shown from here adds
    // its own entries behind this one.
    if (onDismiss) {
      onDismiss(alert, index);
    }
  }

  std::vector<std::string> heard;
  std::function<void(AlertView&, int)> onDismiss;
};

class AlertViewTest : public testsupport::UiTest {
 protected:
  // A white page under the alert gives the drawing test a known colour to be dimmed.
  void SetUp() override { add(std::make_shared<View>(base::Rect{0, 0, 320, 480}))->setBackgroundColor(kPaper); }

  // Shows an alert with no title that reports to the fixture's listener. The caller may drop the
  // result, since the window keeps a shown alert alive.
  std::shared_ptr<AlertView> show(const std::string& message, const std::string& cancel, const std::string& other) {
    auto alert = std::make_shared<AlertView>("", message, listener, cancel, other);
    alert->show();
    return alert;
  }

  std::string said(const AlertView& alert, const std::string& what, int index) const {
    return what + " " + std::to_string(alert.serial()) + " " + std::to_string(index);
  }

  // Renders first because the display pass lays the buttons out; before that, the frame read here
  // might not be the final one. The index must belong to an existing button, as the pointer is
  // used unchecked.
  base::Point centreOfButton(const AlertView& alert, int index) {
    render();
    return centreOf(*alert.button(index));
  }

  static base::Point centreOf(const View& view) {
    const base::Rect frame = testsupport::UiHarness::frameInWindow(view);
    return {frame.x() + frame.width() / 2, frame.y() + frame.height() / 2};
  }

  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(AlertViewTest, TheCancelButtonIsIndexZeroAndTheOtherOnlyWithATitle) {
  auto two = std::make_shared<AlertView>("", "Publish this result to Facebook?", listener, "Ok", "Cancel");
  EXPECT_EQ(two->numberOfButtons(), 2);
  EXPECT_EQ(two->buttonTitle(0), "Ok");
  EXPECT_EQ(two->buttonTitle(1), "Cancel");
  auto one = std::make_shared<AlertView>("", "Internet is not available.", listener, "Ok", "");
  EXPECT_EQ(one->numberOfButtons(), 1);
  // With an empty second title there is no button 1, and asking for it gives null.
  EXPECT_EQ(one->button(1), nullptr);
  auto untitled = std::make_shared<AlertView>("Title", "Message", listener, "", "");
  EXPECT_EQ(untitled->numberOfButtons(), 1) << "an alert can always be closed";
  EXPECT_NE(one->serial(), two->serial());
  // Serials grow in the order of construction, and two was built before one.
  EXPECT_LT(two->serial(), one->serial());
}

TEST_F(AlertViewTest, ATapTellsClickedAtOnceAndDidDismissAfterTheFade) {
  auto alert = show("Publish this result to Facebook?", "Ok", "Cancel");
  EXPECT_EQ(window().frontModalView(), alert.get());
  EXPECT_EQ(AlertView::frontmost(window()), alert.get());
  tap(centreOfButton(*alert, 1));
  EXPECT_EQ(listener->heard, std::vector<std::string>{said(*alert, "clicked", 1)});
  EXPECT_EQ(AlertView::frontmost(window()), nullptr) << "a fading alert takes no more taps";
  // The two waits add up to one and a half fades: the first stops in the middle, where did-dismiss
  // must not have come yet, and the second goes past the end.
  wait(AlertView::kFadeSeconds / 2);
  EXPECT_EQ(listener->heard.size(), 1u);
  wait(AlertView::kFadeSeconds);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{said(*alert, "clicked", 1), said(*alert, "dismissed", 1)}));
  EXPECT_TRUE(window().modalViews().empty());
}

TEST_F(AlertViewTest, OnlyTheFirstTapCounts) {
  auto alert = show("Failed to download.", "Ok", "");
  const base::Point ok = centreOfButton(*alert, 0);
  tap(ok);
  // No time passes between the taps, so this one meets an alert that has just begun to fade. The
  // direct call after it takes the same choice past touch handling, and it must be ignored too.
  tap(ok);
  alert->tapButton(0);
  EXPECT_TRUE(settle());
  EXPECT_EQ(listener->heard, (std::vector<std::string>{said(*alert, "clicked", 0), said(*alert, "dismissed", 0)}));
}

TEST_F(AlertViewTest, ATapOnAButtonItDoesNotHaveIsIgnoredAndLogged) {
  auto alert = show("Internet is not available.", "Ok", "");
  // Starts capturing after the alert is shown, so that the two lines counted below belong to the
  // two refused taps.
  base::LogCapture log;
  alert->tapButton(1);
  alert->tapButton(-1);
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(AlertViewTest, NothingBelowTakesTouchesWhileTheAlertIsUp) {
  // The button fills the whole window, so a touch that got past the alert would land on it
  // wherever it was made.
  auto button = add(std::make_shared<Button>(ButtonType::roundedRect, base::Rect{0, 0, 320, 480}));
  int taps = 0;
  auto page = std::make_shared<int>(0);
  button->addTarget(page, [&] { ++taps; }, ControlEvent::touchUpInside);
  auto alert = show("Internet is not available.", "Ok", "");
  tap({10, 10});
  tap({160, 240});
  drag({10, 400}, {300, 50});
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(button->isHighlighted());
  // Choosing a button only starts the fade. The alert remains modal until it is gone, so the next
  // tap is swallowed and the one after settling reaches the button.
  alert->tapButton(0);
  tap({10, 10});
  EXPECT_EQ(taps, 0) << "still modal while it fades";
  EXPECT_TRUE(settle());
  tap({10, 10});
  EXPECT_EQ(taps, 1);
}

TEST_F(AlertViewTest, AnAlertThatComesUpCancelsATouchInProgress) {
  auto button = add(std::make_shared<Button>(ButtonType::roundedRect, base::Rect{0, 0, 320, 480}));
  int cancels = 0;
  auto page = std::make_shared<int>(0);
  button->addTarget(page, [&] { ++cancels; }, ControlEvent::touchCancel);
  press({10, 10});
  // Comes up between the press and the release, so the button below loses a touch it had already
  // begun to track. The later release must not bring a second cancel.
  show("Internet is not available.", "Ok", "");
  release({10, 10});
  EXPECT_EQ(cancels, 1);
}

TEST_F(AlertViewTest, ADismissalMayShowAnotherAlertAtOnce) {
  std::shared_ptr<AlertView> second;
  listener->onDismiss = [&](AlertView&, int index) {
    // The check on second limits this to a single follow-up; without it, each later dismissal with
    // index 0 would open another alert.
    if (!second && index == 0) {
      second = show("Internet is not available.", "Try Again", "Cancel");
    }
  };
  auto first = show("Publish this result to Facebook?", "Ok", "Cancel");
  tap(centreOfButton(*first, 0));
  EXPECT_TRUE(settle());
  ASSERT_NE(second, nullptr);
  // The first alert has left the list by the time settling ends, and the one shown from inside its
  // callback must not have been removed along with it.
  EXPECT_EQ(window().modalViews().size(), 1u);
  EXPECT_EQ(AlertView::frontmost(window()), second.get());
  EXPECT_TRUE(second->isVisible());

  tap(centreOfButton(*second, 1));
  EXPECT_TRUE(settle());
  EXPECT_EQ(listener->heard,
            (std::vector<std::string>{said(*first, "clicked", 0), said(*first, "dismissed", 0),
                                      said(*second, "clicked", 1), said(*second, "dismissed", 1)}));
  EXPECT_TRUE(window().modalViews().empty());
}

TEST_F(AlertViewTest, TheNewestOfTwoAlertsTakesTouchesAndTheOtherComesBack) {
  auto under = show("First", "Ok", "");
  auto over = show("Second", "Ok", "");
  EXPECT_EQ(AlertView::frontmost(window()), over.get());
  tap(centreOfButton(*over, 0));
  EXPECT_TRUE(settle());
  EXPECT_EQ(AlertView::frontmost(window()), under.get());
  // The lower alert has heard nothing: the tap went to the newer one alone.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{said(*over, "clicked", 0), said(*over, "dismissed", 0)}));
}

TEST_F(AlertViewTest, AGoneDelegateIsNotCalledAndTheAlertStillCloses) {
  auto alert = show("Failed to download.", "Ok", "");
  // The fixture gives up its listener while the alert is up. Closing must then work without anyone
  // to tell.
  listener.reset();
  alert->tapButton(0);
  EXPECT_TRUE(settle());
  EXPECT_TRUE(window().modalViews().empty());
}

TEST_F(AlertViewTest, TheWindowOwnsTheAlertWhileItIsShown) {
  // The inner block drops the test's own reference, so afterwards a live weak pointer means that
  // the window holds the alert. Once dismissed it must be destroyed, which shows that neither the
  // window nor a finished fade still keeps it.
  std::weak_ptr<AlertView> watched;
  {
    auto alert = show("Failed to download.", "Ok", "");
    watched = alert;
  }
  EXPECT_FALSE(watched.expired());
  // The pointer from lock() lasts until the end of this statement, so the alert stays alive
  // throughout the call without being held any longer.
  watched.lock()->tapButton(0);
  EXPECT_TRUE(settle());
  EXPECT_TRUE(watched.expired());
}

TEST_F(AlertViewTest, ItIsDrawnAsACentredPanelOverTheDimmedScreen) {
  auto alert = show(" Internet is not available.", "Try Again", "Cancel");
  EXPECT_TRUE(settle()) << "the fade in ends";
  const testsupport::Screen screen = render();
  const base::Rect panel = alert->panelRect();
  EXPECT_EQ(panel.width(), AlertView::kPanelWidth);
  EXPECT_NEAR(panel.x() + panel.width() / 2, 160, 0.5f);
  // Half of the 320 by 480 screen, with half a point to spare for rounding.
  EXPECT_NEAR(panel.y() + panel.height() / 2, 240, 0.5f);

  // White paper under black at 45%.
  const testsupport::Pixel dimmed = screen.at(5, 5);
  // Black at 45% leaves 55% of the white: 255 * 0.55 is about 140.
  EXPECT_NEAR(dimmed.red, 140, 3);
  EXPECT_EQ(dimmed.red, dimmed.blue);
  // Reads six points in from the panel's lower left corner. The panel there is a dark blue: red
  // stays below 60 and blue lies more than 20 above it.
  const testsupport::Pixel inside = screen.at(panel.x() + 6, panel.maxY() - 6);
  EXPECT_GT(inside.blue, inside.red + 20);
  EXPECT_LT(inside.red, 60);
  // White text of the message on the panel.
  const base::Rect text = testsupport::UiHarness::frameInWindow(*alert->subviews()[1]);
  // The text's place comes from the alert's second subview, so a change in the order of its
  // subviews would move this probe. The dimmed paper, at about 140, stays well under the limit of
  // 220.
  EXPECT_GT(screen.countPixels(text, [](const testsupport::Pixel& p) { return p.red > 220 && p.blue > 220; }), 20);

  // Side by side, the cancel button on the left.
  const base::Rect cancel = testsupport::UiHarness::frameInWindow(*alert->button(0));
  const base::Rect other = testsupport::UiHarness::frameInWindow(*alert->button(1));
  EXPECT_LT(cancel.maxX(), other.x());
  EXPECT_EQ(cancel.y(), other.y());
  EXPECT_EQ(cancel.width(), other.width());
  EXPECT_EQ(alert->button(0)->shownText(), "Try Again");
}

TEST_F(AlertViewTest, ASingleButtonSpansThePanelAndLightsUpWhileHeld) {
  auto alert = show("Internet is not available.", "Ok", "");
  EXPECT_TRUE(settle());
  render();
  const base::Rect button = testsupport::UiHarness::frameInWindow(*alert->button(0));
  // The margins left and right of the button together take up less than 30 points.
  EXPECT_GT(button.width(), AlertView::kPanelWidth - 30);
  const base::Point probe{button.x() + 6, button.maxY() - 6};
  const testsupport::Pixel rest = render().at(probe);
  press(centreOf(*alert->button(0)));
  // Reads the same point as before the press, so the gain in blue comes from the held look and not
  // from a different spot.
  const testsupport::Pixel held = render().at(probe);
  EXPECT_GT(held.blue, rest.blue + 40);
  release({5, 5});
  EXPECT_TRUE(listener->heard.empty()) << "lifted outside the button";
}

TEST_F(AlertViewTest, AnAlertThatNothingOwnsCannotBeShown) {
  base::LogCapture log;
  // Lives on the stack, so no shared pointer owns it and the window could not share in its
  // ownership. Showing it must leave the window as it was and write one line to the log.
  AlertView stray("", "Stray", listener, "Ok");
  stray.show();
  EXPECT_TRUE(window().modalViews().empty());
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace ui
