/*
 * Plays scripts against a small window in this process and checks their effect on the views, on
 * the written trees and screenshots, and on the error text. The fixture parses a script, hands it
 * to a new driver and returns the exit status; window, run loop and application stay the same
 * between plays, so a second script carries on where the first one stopped. Time comes from a
 * virtual clock that the scripts themselves move on. Two tests at the end cover the view tree and
 * the loading of scripts without a driver.
 */
#include "platform/host/headless_driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/graphics/image.h"
#include "platform/host/exit_status.h"
#include "platform/host/view_tree.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "tests/support/child_process.h"
#include "tests/support/temporary_folder.h"

namespace host {
namespace {

constexpr base::Color kRed{1, 0, 0, 1};
constexpr base::Color kGreen{0, 1, 0, 1};

// Keeps each touch as a line such as "moved 50.5 400", so a whole gesture can be compared as one
// list, its order included.
class TouchRecorder : public ui::View {
 public:
  using View::View;
  void touchesBegan(const ui::Touch& touch) override { record("began", touch); }
  void touchesMoved(const ui::Touch& touch) override { record("moved", touch); }
  void touchesEnded(const ui::Touch& touch) override { record("ended", touch); }
  void touchesCancelled(const ui::Touch& touch) override { record("cancelled", touch); }

  std::vector<std::string> touches;

 private:
  // The stream's default format drops trailing zeros: 10 prints as "10" and 50.5 as "50.5", which
  // is what the expected texts rely on.
  void record(const char* phase, const ui::Touch& touch) {
    std::ostringstream text;
    text << phase << " " << touch.location().x << " " << touch.location().y;
    touches.push_back(text.str());
  }
};

// Clicks and dismissals go into one list, so a test also sees which came first.
class RecordingAlertDelegate : public ui::AlertViewDelegate {
 public:
  void alertViewClicked(ui::AlertView&, int index) override { calls.push_back("clicked " + std::to_string(index)); }
  void alertViewDidDismiss(ui::AlertView&, int index) override {
    calls.push_back("dismissed " + std::to_string(index));
  }
  std::vector<std::string> calls;
};

class MemoryWarningCounter : public store::ApplicationDelegate {
 public:
  void applicationDidReceiveMemoryWarning(store::Application&) override { ++warnings; }
  int warnings = 0;
};

// A button that changes a label, on a window with its status bar hidden.
class Driver : public testing::Test {
 protected:
  // The button is added before the label, so they are children 0 and 1 of the window in the trees;
  // views that a test adds start at 2.
  Driver() {
    window_->setStatusBarHidden(true);
    window_->setBackgroundColor(base::Color::white());
    button_->setBackgroundColor(kRed);
    window_->addSubview(button_);
    label_->setText("Waiting");
    window_->addSubview(label_);
    // The action holds a plain pointer to the label, which stays valid because the fixture keeps
    // the label for the whole test.
    button_->addTarget(
        label_,
        [label = label_.get()] {
          label->setText("Tapped");
          label->setBackgroundColor(kGreen);
        },
        ui::ControlEvent::touchUpInside);
  }

  // Returns the driver's exit status, or -1 with a test failure if the script does not parse. At
  // scale 1 a screenshot has one pixel a point. Messages are appended to errors_, so a test that
  // plays several failing scripts has to empty it in between.
  int play(const std::string& script, float scale = 1) {
    auto parsed = parseScript(script);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
      ADD_FAILURE() << "line " << error->line << ": " << error->message;
      return -1;
    }
    HeadlessDriver driver(*window_, loop_, application_, scale);
    return driver.run(std::get<std::vector<ScriptLine>>(parsed), "test.txt", errors_);
  }

  std::string file(const std::string& name) const { return (folder_.path() / name).string(); }
  nlohmann::json readTree(const std::string& name) const {
    return nlohmann::json::parse(hosttest::readText(file(name)));
  }

  // Declared before loop_, which is built from it: members are initialised in the order of their
  // declaration.
  std::shared_ptr<runloop::VirtualClock> clock_ = std::make_shared<runloop::VirtualClock>();
  runloop::RunLoop loop_{clock_};
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>();
  std::shared_ptr<ui::Control> button_ = std::make_shared<ui::Control>(base::Rect{40, 100, 120, 60});
  std::shared_ptr<ui::Label> label_ = std::make_shared<ui::Label>(base::Rect{40, 200, 200, 30});
  store::Application application_;
  std::ostringstream errors_;
  testsupport::TemporaryFolder folder_;
};

// Pixels lie row by row with four bytes each, so x 90, y 210 in a picture 640 wide starts at (210
// * 640 + 90) * 4 = 537960. The point must lie inside the picture; nothing checks it.
std::array<int, 4> pixelAt(const graphics::Image& image, int x, int y) {
  const graphics::RgbaPixels pixels = image.rgba();
  const std::size_t at = (static_cast<std::size_t>(y) * pixels.width + x) * 4;
  return {pixels.rgba[at], pixels.rgba[at + 1], pixels.rgba[at + 2], pixels.rgba[at + 3]};
}

TEST_F(Driver, ATapOnTheButtonShowsInTheTreeAndOnTheScreenshot) {
  // The tap lands in the middle of the button, 40 + 60 across and 100 + 30 down. The first tree is
  // written before it, so the pair shows the change.
  ASSERT_EQ(play("tree " + file("before.json") + "\ntap 100 130\ntree " + file("after.json") + "\nscreenshot " +
                     file("after.png"),
                 2),
            kExitSuccess)
      << errors_.str();

  EXPECT_EQ(readTree("before.json")["children"][1]["text"], "Waiting");
  const nlohmann::json after = readTree("after.json");
  EXPECT_EQ(after, R"({"kind": "Window", "frame": [0, 0, 320, 480], "alpha": 1.0, "hidden": false, "touches": true,
    "children": [
      {"kind": "Control", "frame": [40, 100, 120, 60], "alpha": 1.0, "hidden": false, "touches": true,
       "children": []},
      {"kind": "Label", "frame": [40, 200, 200, 30], "alpha": 1.0, "hidden": false, "touches": false,
       "text": "Tapped", "children": []}]})"_json)
      << after.dump(2);

  const graphics::Image shot = graphics::Image::fromFile(file("after.png"));
  ASSERT_EQ(shot.size(), (base::Size{640, 960}));
  // Points are doubled for scale 2. The point 45, 105 lies just inside the button's top left
  // corner.
  EXPECT_EQ(pixelAt(shot, 2 * 45, 2 * 105), (std::array<int, 4>{255, 0, 0, 255}));   // the button
  // The label had no background until the tap gave it a green one, so this pixel depends on the
  // tap as well.
  EXPECT_EQ(pixelAt(shot, 2 * 235, 2 * 225), (std::array<int, 4>{0, 255, 0, 255}));  // the label's corner
  EXPECT_EQ(pixelAt(shot, 2 * 300, 2 * 400), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST_F(Driver, ATapOffTheButtonChangesNothing) {
  // The button spans 40 to 160 across and 100 to 160 down: the first tap is to its right, the
  // second below it.
  ASSERT_EQ(play("tap 200 130\ntap 100 300"), kExitSuccess) << errors_.str();
  EXPECT_EQ(label_->text(), "Waiting");
}

TEST_F(Driver, WorkThatIsDueRunsBeforeTheNextCommand) {
  // Posted before the script starts and run by the driver, since nothing else here turns the loop.
  loop_.post([label = label_] { label->setText("Posted"); });
  ASSERT_EQ(play("tree " + file("tree.json")), kExitSuccess) << errors_.str();
  EXPECT_EQ(readTree("tree.json")["children"][1]["text"], "Posted");
}

TEST_F(Driver, ADragPressesMovesAndReleasesOneFinger) {
  const auto recorder = std::make_shared<TouchRecorder>(base::Rect{0, 300, 320, 180});
  window_->addSubview(recorder);
  ASSERT_EQ(play("press 10 310\nmove 50.5 400\nmove 60 420\nrelease 60 420\ntap 5 305"), kExitSuccess) << errors_.str();
  // The recorder starts at y 300, yet a press at 310 is recorded as 310: locations are in window
  // points. A tap is a press and a release at one point, without a move.
  EXPECT_EQ(recorder->touches, (std::vector<std::string>{"began 10 310", "moved 50.5 400", "moved 60 420",
                                                         "ended 60 420", "began 5 305", "ended 5 305"}));
}

TEST_F(Driver, ScrollTurnsTheWheelOverTheScrollViewAtThePoint) {
  const auto scroll = std::make_shared<ui::ScrollView>(base::Rect{0, 300, 320, 180});
  scroll->setContentSize({320, 2000});
  window_->addSubview(scroll);
  // The second line points at y 100, above the scroll view, and must not move it. That leaves 2 -
  // 0.5 = 1.5 steps of the wheel.
  ASSERT_EQ(play("scroll 160 400 0 2\nscroll 160 100 0 5\nscroll 160 470 0 -0.5"), kExitSuccess) << errors_.str();
  EXPECT_EQ(scroll->contentOffset(), (base::Point{0, 1.5f * ui::ScrollView::kWheelStep}));
}

TEST_F(Driver, AFlickGlidesOnAfterTheReleaseWithItsBarAndSettleWaitsForItsEnd) {
  const auto scroll = std::make_shared<ui::ScrollView>(base::Rect{0, 300, 320, 180});
  scroll->setContentSize({320, 2000});
  const auto band = std::make_shared<ui::View>(base::Rect{0, 0, 300, 20});
  band->setBackgroundColor(kRed);
  scroll->addSubview(band);
  window_->addSubview(scroll);
  std::string flick = "press 160 470\n";
  // Six moves of 20 points, 0.016 seconds apart, take the finger from 470 to 350. The waits
  // matter: they give the movement a speed that can carry on after the release.
  for (int move = 1; move <= 6; ++move) flick += "wait 0.016\nmove 160 " + std::to_string(470 - 20 * move) + "\n";
  ASSERT_EQ(play(flick + "release 160 350\nwait 0.2\ntree " + file("gliding.json") + "\nscreenshot " +
                 file("gliding.png") + "\nsettle\ntree " + file("still.json") + "\nscreenshot " + file("still.png")),
            kExitSuccess)
      << errors_.str();
  // The finger moved the band 100 points up; the glide carried it on after the release.
  const float gliding = readTree("gliding.json")["children"][2]["children"][0]["frame"][1].get<float>();
  const float still = readTree("still.json")["children"][2]["children"][0]["frame"][1].get<float>();
  // The band starts at 300. Taking off 100 for the drag and another 100 for the glide, it must be
  // above 100 after 0.2 seconds.
  EXPECT_LT(gliding, 300 - 100 - 100);
  EXPECT_LT(still, gliding - 100);

  // The bar shows on the right edge of the scroll view while it glides, and is gone at the end.
  const auto barInk = [&](const std::string& name) {
    const graphics::RgbaPixels pixels = graphics::Image::fromFile(file(name)).rgba();
    int dark = 0;
    for (int y = 300; y < 480; ++y) {
      // Column 316 is 4 points from the right edge and beyond the band, which is 300 wide, so the
      // band's colour cannot be taken for the bar.
      const std::size_t at = (static_cast<std::size_t>(y) * pixels.width + 316) * 4;
      dark += pixels.rgba[at] < 200 && pixels.rgba[at + 1] < 200 ? 1 : 0;
    }
    return dark;
  };
  EXPECT_GT(barInk("gliding.png"), 10);
  EXPECT_EQ(barInk("still.png"), 0);
}

TEST_F(Driver, AFingerMustBeDownToMoveOrReleaseAndUpToPressOrTap) {
  const struct {
    std::string script;
    std::string error;
  } cases[] = {
      {"move 1 1", "test.txt: line 1: no finger is down: press first\n"},
      {"release 1 1", "test.txt: line 1: no finger is down: press first\n"},
      {"press 1 1\nrelease 1 1\nmove 2 2", "test.txt: line 3: no finger is down: press first\n"},
      {"press 1 1\npress 2 2", "test.txt: line 2: a finger is still down: release it first\n"},
      {"press 1 1\n\ntap 2 2", "test.txt: line 3: a finger is still down: release it first\n"},
  };
  for (const auto& test : cases) {
    errors_.str("");
    EXPECT_EQ(play(test.script), kExitBadInput) << test.script;
    EXPECT_EQ(errors_.str(), test.error) << test.script;
    // Some cases end with the finger still down on the shared window; without this the next case
    // would not start clean.
    window_->cancelTouch();
  }
}

TEST_F(Driver, WaitLetsAppTimePassAndRunsWhatFallsDue) {
  int ticks = 0;
  const auto timer = loop_.scheduleTimer(2, runloop::Repeat::once, [&ticks](runloop::Timer&) { ++ticks; });
  ASSERT_EQ(play("wait 1.5"), kExitSuccess);
  // The timer is due at 2: at 1.5 it must not have fired yet. The next play continues from there,
  // reaches 2 with its first wait and ends at 1.5 + 0.5 + 1 = 3.
  EXPECT_EQ(ticks, 0);
  ASSERT_EQ(play("wait 0.5\nwait 1"), kExitSuccess);
  EXPECT_EQ(ticks, 1);
  EXPECT_DOUBLE_EQ(loop_.now(), 3);
}

TEST_F(Driver, SettleWaitsForAnAnimationToEnd) {
  ui::Animation::begin("slide");
  ui::Animation::setDuration(5);
  button_->setFrame({0, 0, 100, 50});
  ui::Animation::commit();
  // The 10 is the longest time to wait, and the animation takes 5, so settle has to return because
  // the work is done. The tree written after it shows the final frame.
  ASSERT_EQ(play("settle 10\ntree " + file("tree.json")), kExitSuccess) << errors_.str();
  EXPECT_GE(loop_.now(), 5);
  EXPECT_EQ(ui::Animation::blocksInFlight(), 0);
  EXPECT_EQ(readTree("tree.json")["children"][0]["frame"], R"([0, 0, 100, 50])"_json);
}

TEST_F(Driver, SettleThatNeverSettlesEndsWithStatus3) {
  // This activity stays open until the test ends, so the loop never becomes idle and settle runs
  // out of time.
  runloop::Activity stuck = loop_.beginActivity(runloop::ActivityKind::outside);
  EXPECT_EQ(play("wait 0\nsettle 0.2\ntree " + file("tree.json")), kExitNeverSettled);
  EXPECT_TRUE(errors_.str().starts_with("test.txt: line 2: settle: still busy after 0.2 seconds")) << errors_.str();
  // The failed settle stops the run, so the tree command after it is never reached.
  EXPECT_FALSE(std::filesystem::exists(file("tree.json")));
}

TEST_F(Driver, AlertTapsAButtonOfTheFrontMostAlert) {
  const auto delegate = std::make_shared<RecordingAlertDelegate>();
  const auto alert = std::make_shared<ui::AlertView>("Network", "No connection.", delegate, "Cancel", "Try Again");
  alert->show(*window_);
  // Buttons count from 0, so 1 is "Try Again". The tree is written while the alert is still up,
  // where it comes last among the window's children.
  ASSERT_EQ(play("tree " + file("tree.json") + "\nalert 1\nsettle 1"), kExitSuccess) << errors_.str();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 1", "dismissed 1"}));
  EXPECT_EQ(readTree("tree.json")["children"].back()["kind"], "AlertView");
  EXPECT_TRUE(window_->modalViews().empty());
  EXPECT_EQ(label_->text(), "Waiting");  // nothing below the alert heard the tap
}

TEST_F(Driver, AlertWithoutThatButtonOrWithoutAnAlertIsAScriptError) {
  const auto delegate = std::make_shared<RecordingAlertDelegate>();
  std::make_shared<ui::AlertView>("Download", "It failed.", delegate, "Ok")->show(*window_);
  // The only button has index 0, so 1 is out of range. The alert stays up after the error, for the
  // next play to close.
  EXPECT_EQ(play("alert 1"), kExitBadInput);
  EXPECT_EQ(errors_.str(), "test.txt: line 1: alert: the alert \"Download\" has no button 1 (it has 1)\n");

  errors_.str("");
  EXPECT_EQ(play("alert 0\nalert 0"), kExitBadInput);
  EXPECT_EQ(errors_.str(), "test.txt: line 2: alert: no alert is up\n");
  // Only the click has been reported so far, not the dismissal, yet the second command already
  // found no alert: one that is closing no longer counts as up.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 0"}));
}

TEST_F(Driver, MemoryWarningReachesTheApplicationDelegate) {
  MemoryWarningCounter delegate;
  application_.setDelegate(&delegate);
  ASSERT_EQ(play("memory-warning\nmemory-warning"), kExitSuccess);
  EXPECT_EQ(delegate.warnings, 2);
}

TEST_F(Driver, QuitEndsTheRunBeforeTheLinesAfterIt) {
  ASSERT_EQ(play("quit\nscreenshot " + file("never.png")), kExitSuccess);
  EXPECT_FALSE(std::filesystem::exists(file("never.png")));
}

TEST_F(Driver, AFileThatCannotBeWrittenIsAScriptError) {
  EXPECT_EQ(play("\nscreenshot " + file("no/such/folder/shot.png")), kExitBadInput);
  EXPECT_EQ(errors_.str(), "test.txt: line 2: screenshot: could not write " + file("no/such/folder/shot.png") + "\n");
  errors_.str("");
  EXPECT_EQ(play("tree " + file("no/such/folder/tree.json")), kExitBadInput);
  EXPECT_EQ(errors_.str(), "test.txt: line 1: tree: could not write " + file("no/such/folder/tree.json") + "\n");
}

TEST(ViewTree, GivesFramesInWindowPointsAndTheModalViewsLast) {
  runloop::RunLoop loop(std::make_shared<runloop::VirtualClock>());
  ui::Window window;
  const auto scroller = std::make_shared<ui::View>(base::Rect{10, 20, 200, 200});
  // Scrolled by 30, so the child at 5, 40 shows at 10 + 5 = 15 across and 20 + 40 - 30 = 30 down,
  // as the tree expects.
  scroller->setBoundsOrigin({0, 30});
  const auto child = std::make_shared<ui::View>(base::Rect{5, 40, 50.25f, 50});
  scroller->addSubview(child);
  window.addSubview(scroller);
  const auto faded = std::make_shared<ui::View>(base::Rect{0, 0, 10, 10});
  // The tree must give 0.1 exactly as written; the float simply widened to a double would be about
  // 0.1000000015 and compare unequal. Hidden views are listed all the same.
  faded->setAlpha(0.1f);
  faded->setHidden(true);
  faded->setUserInteractionEnabled(false);
  window.addSubview(faded);
  window.showModal(std::make_shared<ui::View>(base::Rect{0, 0, 320, 480}));

  EXPECT_EQ(viewTree(window), R"({"kind": "Window", "frame": [0, 0, 320, 480], "alpha": 1, "hidden": false,
    "touches": true, "children": [
      {"kind": "View", "frame": [10, 20, 200, 200], "alpha": 1, "hidden": false, "touches": true, "children": [
        {"kind": "View", "frame": [15, 30, 50.25, 50], "alpha": 1, "hidden": false, "touches": true,
         "children": []}]},
      {"kind": "View", "frame": [0, 0, 10, 10], "alpha": 0.1, "hidden": true, "touches": false, "children": []},
      {"kind": "View", "frame": [0, 0, 320, 480], "alpha": 1, "hidden": false, "touches": true,
       "children": []}]})"_json)
      << viewTree(window).dump(2);
}

TEST(Scripts, AreReadFromTheirFileWithMessagesThatNameIt) {
  testsupport::TemporaryFolder folder;
  const std::string path = (folder.path() / "run.txt").string();
  std::ostringstream errors;

  EXPECT_FALSE(loadScript(path, errors));
  EXPECT_EQ(errors.str(), "cannot read the script " + path + ": " +
                              std::make_error_code(std::errc::no_such_file_or_directory).message() + "\n");
  errors.str("");
  // A directory can exist and still not be readable as a script, so it gets its own reason in the
  // message.
  EXPECT_FALSE(loadScript(folder.path().string(), errors));
  EXPECT_EQ(errors.str(), "cannot read the script " + folder.path().string() + ": " +
                              std::make_error_code(std::errc::is_a_directory).message() + "\n");

  std::ofstream(path) << "tap 1 2\nwait 1\nsettle x\n";
  errors.str("");
  EXPECT_FALSE(loadScript(path, errors));
  EXPECT_EQ(errors.str(), path + ": line 3: SECONDS is not a number: \"x\"\n");

  std::ofstream(path) << "# two commands\ntap 1 2\nquit\n";
  errors.str("");
  const auto script = loadScript(path, errors);
  ASSERT_TRUE(script);
  // Two commands from three lines: the comment yields no entry.
  EXPECT_EQ(script->size(), 2u);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(scriptName("-"), "standard input");
  EXPECT_EQ(scriptName(path), path);
}

}  // namespace
}  // namespace host
