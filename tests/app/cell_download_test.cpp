/*
 * Taps the single entry of a stored catalogue and checks how the download of its settings and quiz
 * documents ends. A test serves replies on server_, or points an address at silent_, whose
 * connection it breaks with drop(); it then launches, taps and runs the loop until the log shows
 * enough ended requests. After that it looks at the stored texts, the entry's status, arrow and
 * spinner, the alert and the delegate's quiz screen. Replies must be served and held before the
 * tap, because the tap starts the requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Classes/UIViewMenuCell.h"
#include "Classes/UIViewQuiz.h"
#include "Classes/Utility.h"
#include "platform/store/environment.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "tests/app/menu_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/silent_server.h"

namespace {

using menutest::catalogue;
using menutest::listElement;
using menutest::resourceText;
using testsupport::SilentServer;

constexpr const char* kSettingsPath = "/quizzes/alpha_settings.xml";
constexpr const char* kQuizPath = "/quizzes/alpha_quiz.xml";
constexpr const char* kFailedToDownload = "Failed to download.";

// One catalogue entry, "alpha", whose documents lie where the test puts them. Its icon is
// stored, so that no icon download runs beside the quiz download.
class EntryDownload : public menutest::MenuTest {
 protected:
  // Connections to the silent server are broken before the base teardown runs, so no request is
  // still waiting there. silent_ belongs to the derived class and is destroyed before delegate_
  // and the other base members.
  void TearDown() override {
    silent_.drop();
    MenuTest::TearDown();
  }

  // Keeps both addresses because they are also the keys under which the documents are stored;
  // storedSettings() and storedQuiz() read them back. Everything an earlier run would have left is
  // stored before launch(), which builds the screen from it.
  void launchWith(const std::string& settingsAddress, const std::string& quizAddress) {
    settingsAddress_ = settingsAddress;
    quizAddress_ = quizAddress;
    const std::string icon = server_.url("/icons/alpha.png");
    // The addresses go into the attributes unescaped, so a test must not pass one holding a quote
    // or an ampersand.
    const std::string quiz = "<quiz identity=\"alpha\" version=\"1\" name=\"Alpha\" description=\"About alpha\" icon=\"" +
                             icon + "\" settings=\"" + settingsAddress + "\" quiz=\"" + quizAddress + "\"/>";
    // Dated today, unlike a catalogue due for renewal. The order test counts all requests the
    // server received, so one for the catalogue would upset its count.
    storeCatalogue(catalogue("1", quiz, listElement("popularity", {"alpha"})), Utility::getDate());
    store::userDefaults().setData(icon, base::bytesFromString(menutest::iconPng(200, 0, 0)));
    launch();
    // The catalogue fades in before its table takes touches.
    wait(UIViewMenu::kFadeSeconds + 0.05);
    render();
  }
  void launchOnServer() { launchWith(server_.url(kSettingsPath), server_.url(kQuizPath)); }

  UIViewMenuCell& entry() const { return *menu().arrayViewMenuCells().front(); }
  // Needs a launched menu. The table is rendered first so that row 0 has a cell, since
  // entryShownInRow returns null for a row without one and the result is dereferenced at once.
  void tapEntry() {
    render();
    tap(*entryShownInRow(menu(), 0));
  }

  // Compares whole lines, so a line with anything added does not count. The log is not reset
  // between taps, which makes each count a total for the test.
  int logged(std::string_view line) const {
    const std::vector<std::string> lines = log_.lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // A request logs one of these two lines when it ends, so the sum counts good and failed endings
  // alike.
  int requestsEnded() const {
    return logged("Connection Did Finish Loading.") + logged("Connection Did Fail With Error.");
  }
  // The count is a total since the test began: a second download of two documents waits for 4, not
  // 2. Returns false if the limit of 10 passes first.
  bool runUntilEnded(int count) {
    return loop().runUntil([&] { return requestsEnded() >= count; }, 10);
  }

  bool isDownloading() const {
    return entry().getStatus()->text() == UIViewMenuCell::kStatusDownloading &&
           !menu().getTableView()->isUserInteractionEnabled();
  }
  void expectDownloadOver() {
    EXPECT_EQ(entry().getStatus()->text(), "");
    EXPECT_TRUE(menu().getTableView()->isUserInteractionEnabled());
    // Relies on the spinner being the cell's last subview. The cast to a reference throws if
    // another kind of view is added after it.
    const auto& spinner = dynamic_cast<const ui::ActivityIndicator&>(*entry().subviews().back());
    EXPECT_FALSE(spinner.isAnimating());
    EXPECT_TRUE(spinner.isHidden());
  }
  void expectFailureAlert() {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "");
    EXPECT_EQ(alert()->message(), kFailedToDownload);
    ASSERT_EQ(alert()->numberOfButtons(), 1);
    EXPECT_EQ(alert()->buttonTitle(0), "Ok");
  }

  std::string storedSettings() const { return storedData(settingsAddress_); }
  std::string storedQuiz() const { return storedData(quizAddress_); }

  SilentServer silent_;
  std::string settingsAddress_;
  std::string quizAddress_;
};

// How one document's request ends: its reply completes, or its connection breaks.
enum class Ending { completes, fails };

struct OrderCase {
  const char* name;
  Ending settings;
  Ending quiz;
  bool settingsEndsFirst;
  bool quizStoredBefore;  // by an earlier attempt
  // The expected outcome: true only when the last request to end completes and both documents are
  // stored by then.
  bool opens;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
  // raw bytes of the struct.
  friend void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
};

class EntryDownloadOrder : public EntryDownload, public testing::WithParamInterface<OrderCase> {
 protected:
  // Must agree with end(): a document that is to complete lies on the content server, where
  // release() lets its held reply go, and one that is to fail lies on the silent server.
  std::string addressFor(Ending ending, const char* path) {
    return ending == Ending::completes ? server_.url(path) : silent_.url(path);
  }
  // drop() takes no path, so a case in which both documents fail could not end them one at a time.
  void end(Ending ending, const char* path) {
    if (ending == Ending::completes) {
      server_.release(path);
    } else {
      silent_.drop();
    }
  }
};

TEST_P(EntryDownloadOrder, TheClosingStepsRunOnceWhenTheSecondRequestEnds) {
  const OrderCase& c = GetParam();
  server_.serve(kSettingsPath, resourceText("solar_system_settings.xml"));
  server_.serve(kQuizPath, resourceText("solar_system_quiz.xml"));
  server_.hold(kSettingsPath);
  server_.hold(kQuizPath);
  launchWith(addressFor(c.settings, kSettingsPath), addressFor(c.quiz, kQuizPath));
  // Comes after launchWith(), which sets quizAddress_. Settings are still missing, so the entry is
  // not ready to play even with the quiz stored.
  if (c.quizStoredBefore) store::userDefaults().setData(quizAddress_, base::bytesFromString(resourceText("solar_system_quiz.xml")));
  ASSERT_FALSE(entry().isReadyToPlay());

  tapEntry();
  EXPECT_TRUE(isDownloading());
  // Both requests must have arrived before either is ended, or drop() could come before there is a
  // connection to break. For QuizFailsLast the sum is one received request plus one silent
  // connection.
  ASSERT_TRUE(loop().runUntil(
      [&] { return server_.received().size() + static_cast<std::size_t>(silent_.connections()) == 2; }, 10));

  if (c.settingsEndsFirst) {
    end(c.settings, kSettingsPath);
  } else {
    end(c.quiz, kQuizPath);
  }
  // The first ending alone must show nothing, even when it is a failure: no alert, no quiz, and
  // the table still locked.
  ASSERT_TRUE(runUntilEnded(1));
  EXPECT_TRUE(isDownloading());
  EXPECT_EQ(alert(), nullptr);
  EXPECT_EQ(delegate_->viewQuiz(), nullptr);

  if (c.settingsEndsFirst) {
    end(c.quiz, kQuizPath);
  } else {
    end(c.settings, kSettingsPath);
  }
  ASSERT_TRUE(runUntilEnded(2));
  expectDownloadOver();

  EXPECT_EQ(storedSettings() == resourceText("solar_system_settings.xml"), c.settings == Ending::completes);
  // A failed request leaves a quiz stored by an earlier attempt in place.
  EXPECT_EQ(storedQuiz() != "<missing>", c.quiz == Ending::completes || c.quizStoredBefore);
  EXPECT_EQ(delegate_->viewQuiz() != nullptr, c.opens);
  EXPECT_EQ(entry().getArrow()->alpha(), c.opens ? 1 : 0);
  if (c.opens) {
    EXPECT_EQ(alert(), nullptr);
  } else {
    expectFailureAlert();
  }
  EXPECT_EQ(logged("Download Quiz Resources"), 1);
}

// In SettingsFailsFirst the last request completes, yet the settings are not stored, so the alert
// appears. A good last ending is therefore not enough by itself.
INSTANTIATE_TEST_SUITE_P(
    Endings, EntryDownloadOrder,
    testing::Values(
        OrderCase{"SettingsThenQuiz", Ending::completes, Ending::completes, true, false, true},
        OrderCase{"QuizThenSettings", Ending::completes, Ending::completes, false, false, true},
        OrderCase{"QuizFailsLast", Ending::completes, Ending::fails, true, false, false},
        OrderCase{"SettingsFailsFirst", Ending::fails, Ending::completes, true, false, false},
        // The last request to end failed: no quiz opens, even with both documents stored.
        OrderCase{"QuizFailsLastWithAnEarlierQuizStored", Ending::completes, Ending::fails, true, true, false},
        // The last request to end completed and both are stored: the quiz opens.
        OrderCase{"QuizFailsFirstWithAnEarlierQuizStored", Ending::completes, Ending::fails, false, true, true}),
    testsupport::CaseName());

TEST_F(EntryDownload, AfterAFailedLastRequestWithBothStoredTheNextTapOpensTheQuiz) {
  server_.serve(kSettingsPath, resourceText("solar_system_settings.xml"));
  launchWith(server_.url(kSettingsPath), silent_.url(kQuizPath));
  store::userDefaults().setData(quizAddress_, base::bytesFromString(resourceText("solar_system_quiz.xml")));
  tapEntry();
  // The settings must end first, so that the dropped quiz connection is the last ending and
  // decides the outcome.
  ASSERT_TRUE(runUntilEnded(1));
  ASSERT_TRUE(loop().runUntil([&] { return silent_.connections() == 1; }, 10));
  silent_.drop();
  ASSERT_TRUE(runUntilEnded(2));
  expectFailureAlert();
  EXPECT_EQ(entry().getArrow()->alpha(), 0);
  tapAlertButton(0);

  server_.clearReceived();
  tapEntry();
  // Checked straight after the tap, without waiting for any request to end.
  EXPECT_NE(delegate_->viewQuiz(), nullptr);
  // Opening the quiz pings the content server; the documents are not asked for again.
  EXPECT_TRUE(settle());
  EXPECT_TRUE(server_.receivedFor(kSettingsPath).empty());
  // The count covers connections made so far and stays at 1 after the drop; asking for the quiz
  // again would make it 2.
  EXPECT_EQ(silent_.connections(), 1);
}

// The broken text contains the quiz root's opening, so it is stored, but it does not parse. Being
// stored must not stop the next tap from downloading.
TEST_F(EntryDownload, StoredDocumentsThatCannotOpenAreFetchedAgainOnTheNextTap) {
  server_.serve(kSettingsPath, resourceText("solar_system_settings.xml"));
  server_.serve(kQuizPath, "<quiz><questions>");
  launchOnServer();
  tapEntry();
  ASSERT_TRUE(runUntilEnded(2));
  EXPECT_EQ(storedQuiz(), "<quiz><questions>");
  expectFailureAlert();
  EXPECT_EQ(entry().getArrow()->alpha(), 0);
  EXPECT_EQ(delegate_->viewQuiz(), nullptr);
  tapAlertButton(0);

  server_.serve(kQuizPath, resourceText("solar_system_quiz.xml"));
  tapEntry();
  EXPECT_TRUE(isDownloading());
  ASSERT_TRUE(runUntilEnded(4));
  EXPECT_EQ(storedQuiz(), resourceText("solar_system_quiz.xml"));
  EXPECT_NE(delegate_->viewQuiz(), nullptr);
}

struct ReplyCase {
  const char* name;
  int status;
  std::string body;
  bool stored;
  // A stored reply that does not parse as the document counts as a failed download.
  bool opens;
  friend void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }
};

class EntryReplyJudgement : public EntryDownload, public testing::WithParamInterface<ReplyCase> {};

// The quiz reply is always good; the settings reply is the case's.
TEST_P(EntryReplyJudgement, AReplyIsStoredAsReceivedWhenItsTextHoldsTheRootElement) {
  const ReplyCase& c = GetParam();
  server_.serve(kSettingsPath, testsupport::ContentServer::Reply{c.status, c.body});
  server_.serve(kQuizPath, resourceText("solar_system_quiz.xml"));
  launchOnServer();
  tapEntry();
  ASSERT_TRUE(runUntilEnded(2));

  EXPECT_EQ(storedSettings(), c.stored ? c.body : "<missing>");
  EXPECT_EQ(storedQuiz(), resourceText("solar_system_quiz.xml"));
  expectDownloadOver();
  EXPECT_EQ(delegate_->viewQuiz() != nullptr, c.opens);
  if (c.opens) {
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(entry().getArrow()->alpha(), 1);
  } else {
    expectFailureAlert();
    EXPECT_EQ(entry().getArrow()->alpha(), 0);
  }
}

// The test is on the text: it must be valid UTF-8 and contain "<settings" in that case, whatever
// the status. So "<settingsAndMore/>" is stored, though it cannot open, and "<Settings/>" is not
// stored at all.
INSTANTIATE_TEST_SUITE_P(
    Replies, EntryReplyJudgement,
    testing::Values(
        ReplyCase{"Document", 200, "<?xml version=\"1.0\"?>\n<settings><animation t=\"1\"/></settings>\n", true, true},
        ReplyCase{"RootInAComment", 200, "<!-- <settings --><other/>", true, false},
        ReplyCase{"RootStartsALongerName", 200, "<settingsAndMore/>", true, false},
        ReplyCase{"ErrorStatusWithTheRoot", 500, "<settings/>", true, true},
        ReplyCase{"RootInCapitals", 200, "<Settings/>", false, false},
        ReplyCase{"ErrorPage", 404, "<html><body>Not found</body></html>", false, false},
        ReplyCase{"Empty", 200, "", false, false},
        ReplyCase{"NotUtf8", 200, "\xff<settings/>", false, false}),
    testsupport::CaseName());

TEST_F(EntryDownload, WhileDownloadingTheTableTakesNoTouchesAndAnotherStartDoesNothing) {
  server_.serve(kSettingsPath, resourceText("solar_system_settings.xml"));
  server_.serve(kQuizPath, resourceText("solar_system_quiz.xml"));
  server_.hold(kSettingsPath);
  launchOnServer();
  tapEntry();
  // The held request can reach the server after the other one has ended.
  ASSERT_TRUE(loop().runUntil(
      [&] { return requestsEnded() >= 1 && server_.receivedFor(kSettingsPath).size() == 1; }, 10));

  EXPECT_TRUE(isDownloading());
  const auto& spinner = dynamic_cast<const ui::ActivityIndicator&>(*entry().subviews().back());
  EXPECT_TRUE(spinner.isAnimating());
  EXPECT_FALSE(spinner.isHidden());
  // The tap meets a table that takes no touches; the direct call below gets past the table and
  // must be turned away by the cell itself.
  tapEntry();
  entry().downloadQuizResources();
  EXPECT_EQ(server_.receivedFor(kSettingsPath).size(), 1u);
  EXPECT_EQ(server_.receivedFor(kQuizPath).size(), 1u);
  EXPECT_EQ(logged("Download Quiz Resources"), 1);

  server_.release(kSettingsPath);
  ASSERT_TRUE(runUntilEnded(2));
  expectDownloadOver();
  EXPECT_NE(delegate_->viewQuiz(), nullptr);
  for (const auto& request : server_.received()) EXPECT_EQ(request.parameters.count("time_stamp"), 1u);
}

// The two settings replies, "<sett" and "ings/>", join up to "<settings/>". Bytes kept from the
// first download would make the second look good.
TEST_F(EntryDownload, ADownloadJudgesOnlyTheBytesOfItsOwnReplies) {
  server_.serve(kSettingsPath, "<sett");
  server_.serve(kQuizPath, resourceText("solar_system_quiz.xml"));
  launchOnServer();
  tapEntry();
  ASSERT_TRUE(runUntilEnded(2));
  expectFailureAlert();
  tapAlertButton(0);

  // Put after the first reply, the second one would make a root element.
  server_.serve(kSettingsPath, "ings/>");
  tapEntry();
  // Four endings in total show that both documents are requested again, although only the settings
  // were refused.
  ASSERT_TRUE(runUntilEnded(4));
  EXPECT_EQ(storedSettings(), "<missing>");
  expectFailureAlert();
}

// Neither address can be requested, but both must still log a failure. Without that, the closing
// steps would not run and the table would stay locked.
TEST_F(EntryDownload, RequestsThatCannotStartStillEndAndGiveTheTableBack) {
  launchWith("", "no address at all");
  tapEntry();
  ASSERT_TRUE(runUntilEnded(2));
  EXPECT_EQ(logged("Connection Did Fail With Error."), 2);
  expectDownloadOver();
  expectFailureAlert();
  tapAlertButton(0);
  // Two failures raise one alert, so none is left once it is closed.
  EXPECT_EQ(alert(), nullptr);
}

TEST_F(EntryDownload, TheStatusReadsDownloadingFromTheStartUntilBothRequestsHaveEnded) {
  server_.serve(kSettingsPath, resourceText("solar_system_settings.xml"));
  server_.serve(kQuizPath, resourceText("solar_system_quiz.xml"));
  server_.hold(kQuizPath);
  launchOnServer();
  EXPECT_EQ(entry().getStatus()->text(), "");
  tapEntry();
  EXPECT_EQ(entry().getStatus()->text(), "Downloading...");
  ASSERT_TRUE(runUntilEnded(1));
  // At least one, because a reply may arrive in several pieces.
  EXPECT_GE(logged("Connection Did Receive Data."), 1);
  EXPECT_EQ(entry().getStatus()->text(), "Downloading...");
  server_.release(kQuizPath);
  ASSERT_TRUE(runUntilEnded(2));
  EXPECT_EQ(entry().getStatus()->text(), "");
}

}  // namespace
