/*
 * Exercises the menu's table through a launched app: the order of its entries, the sort switch,
 * the styling read from the skin, and what a tap on a row does. The fixtures put a catalogue in
 * the store, launch, and then act through real taps at window points, reading the outcome from the
 * views, the log and the requests the loopback server received. The order matters: the catalogue
 * has to be stored before the launch, and a tap counts only once the fade is over, so most tests
 * first wait slightly longer than the fade.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Classes/UIViewMenuCell.h"
#include "Classes/UIViewQuiz.h"
#include "Classes/Utility.h"
#include "platform/store/environment.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "tests/app/menu_fixture.h"

namespace {

using menutest::catalogue;
using menutest::listElement;
using menutest::MenuTest;
using menutest::quizElement;

// The order expected with segment 0 selected. The names come from the bundled catalogue, so a
// change there has to be repeated here and in the list below.
const std::vector<std::string> kByPopularity = {"Which Dog Breed Are You?", "What's Your Dream Holiday?",
                                                "Solar System Trivia", "Animal Facts: True or False?",
                                                "World Capitals Challenge"};
// The same five names in the order expected after a tap on segment 1.
const std::vector<std::string> kByNewest = {"Animal Facts: True or False?", "World Capitals Challenge",
                                            "What's Your Dream Holiday?", "Which Dog Breed Are You?",
                                            "Solar System Trivia"};

// Base fixture for the table tests. Its helpers render before they read or tap, so that they work
// on rows and frames that have been laid out.
class CatalogueTable : public MenuTest {
 protected:
  // Stores the catalogue under today's date. The offline tests rely on this: they expect that the
  // server has received no request at all after such a launch.
  void launchWith(const std::string& text) {
    storeCatalogue(text, Utility::getDate());
    launch();
  }
  // Taps the middle of a segment. The segment's rectangle is relative to the control, so the
  // control's origin in the window is added: a control at x 60 with a segment at x 100, 100 wide,
  // is tapped at 60 + 100 + 50 = 210.
  void tapSegment(int segment) {
    render();
    ui::SegmentedControl& control = *menu().segmentalControlCatagories();
    const base::Rect frame = frameInWindow(control);
    const base::Rect rect = control.segmentRect(segment);
    tap({frame.x() + rect.x() + rect.width() / 2, frame.y() + rect.y() + rect.height() / 2});
  }
  // The centre of a row of the bundled skin's table (rows of 80 points from y 44).
  void tapRow(int row) {
    // Row 0 is tapped at y 84 and row 4 at y 404. A row 5 would land at y 484, below the table's
    // bottom edge at 480, and nothing here scrolls, so only rows 0 to 4 can be reached.
    render();
    tap({160, 44 + 80.0f * static_cast<float>(row) + 40});
  }
  // Reads the names from the cells on show, not from the menu's array, so a table that was not
  // reloaded after a sort is noticed. A row without an entry keeps its place in the list under a
  // marker, which makes a mismatch easy to locate.
  std::vector<std::string> namesInRows() {
    render();
    std::vector<std::string> names;
    for (int row = 0; row < menu().getTableView()->numberOfRows(); ++row) {
      const UIViewMenuCell* cell = entryShownInRow(menu(), row);
      names.push_back(cell ? cell->name() : "<no entry>");
    }
    return names;
  }
};

// Checks the skin's values first, then the screen before and after the fade. Pixels are compared
// as well as properties, since a table can have the right frame and still be invisible.
TEST_F(CatalogueTable, FadesTheStyledTableAndToolbarInAndThenTakesTouches) {
  launchWith(menutest::bundledCatalogue());
  ui::TableView& table = *menu().getTableView();
  ui::Toolbar& toolbar = *menu().toolbarCatagories();

  EXPECT_EQ(table.frame(), (base::Rect{0, 44, 320, 436}));
  // The clear background matters for the pixel checks below: it lets the backdrop show wherever no
  // row is drawn.
  EXPECT_EQ(table.backgroundColor(), (base::Color{0, 0, 0, 0}));
  EXPECT_EQ(table.separatorStyle(), ui::TableViewCellSeparatorStyle::none);
  EXPECT_EQ(table.rowHeight(), 80);
  EXPECT_EQ(toolbar.frame(), (base::Rect{0, 0, 320, 44}));
  EXPECT_EQ(toolbar.barStyle(), ui::BarStyle::standard);
  EXPECT_EQ(toolbar.tintColor(), (base::Color{0.16f, 0.18f, 0.40f, 1}));
  ASSERT_EQ(toolbar.items().size(), 3u);
  EXPECT_EQ(toolbar.items()[0].kind(), ui::BarButtonItem::Kind::flexibleSpace);
  EXPECT_EQ(toolbar.items()[1].view().get(), menu().segmentalControlCatagories());
  EXPECT_EQ(toolbar.items()[2].kind(), ui::BarButtonItem::Kind::flexibleSpace);
  const ui::SegmentedControl& control = *menu().segmentalControlCatagories();
  EXPECT_EQ(control.titleForSegment(0), "Most Popular");
  EXPECT_EQ(control.titleForSegment(1), "Newest");
  EXPECT_EQ(control.selectedSegmentIndex(), 0);
  EXPECT_EQ(control.style(), ui::SegmentedControlStyle::bar);
  // The table lies above the toolbar.
  EXPECT_GT(std::ranges::find(menu().subviews(), table.shared_from_this()) - menu().subviews().begin(),
            std::ranges::find(menu().subviews(), toolbar.shared_from_this()) - menu().subviews().begin());

  // The table and the toolbar are invisible at first; the dark backdrop shows through.
  testsupport::Screen first = render();
  // The point (200, 114) is inside row 0, which spans y 44 to 124. It is dark now and has to be
  // light after the fade, so the same point proves both states.
  EXPECT_LT(first.at(200, 114).red, 120);
  EXPECT_FALSE(table.isUserInteractionEnabled());
  EXPECT_FALSE(toolbar.isUserInteractionEnabled());
  // This log line marks the end of the fade; here it shows that the checks above really ran before
  // it.
  EXPECT_FALSE(log_.contains("Menu loaded."));

  // The extra 0.05 seconds carry the clock past the end of the fade, where touches are turned on.
  wait(UIViewMenu::kFadeSeconds + 0.05);
  EXPECT_TRUE(table.isUserInteractionEnabled());
  EXPECT_TRUE(toolbar.isUserInteractionEnabled());
  EXPECT_TRUE(log_.contains("Menu loaded."));
  testsupport::Screen shown = render();
  // Row 0's card is light; below the last of the five rows the backdrop shows.
  EXPECT_GT(shown.at(200, 114).red, 200);
  // Five rows of 80 points end at 44 + 400 = 444, so y 470 is still inside the table but under its
  // last row.
  EXPECT_LT(shown.at(200, 470).red, 120);
  EXPECT_EQ(namesInRows(), kByPopularity);
}

// Sorts to newest, asks for the same sort again, and sorts back, checking after both real sorts
// that the visible rows follow.
TEST_F(CatalogueTable, TheSwitchReordersTheSameEntriesAndReloadsEveryRow) {
  launchWith(menutest::bundledCatalogue());
  wait(UIViewMenu::kFadeSeconds + 0.05);
  // A copy of the shared pointers, so it keeps the old order and the entries themselves while the
  // menu sorts its own array.
  const std::vector<std::shared_ptr<UIViewMenuCell>> before = menu().arrayViewMenuCells();

  tapSegment(1);
  EXPECT_EQ(menu().menuSort(), UIViewMenu::kSortNewest);
  EXPECT_TRUE(log_.contains("Segment Control Tapped: 1."));
  EXPECT_TRUE(log_.contains("Sort: Newest."));
  EXPECT_EQ(menu().getTableView()->numberOfRows(), 5);
  EXPECT_EQ(namesInRows(), kByNewest);

  // The switch reports no tap on the selected segment; the screen, asked anyway, only logs.
  log_.clear();
  // Called directly because a tap could not get here. The log was cleared just before, since the
  // first tap already left both of the lines checked below.
  menu().segmentControlTapped(*menu().segmentalControlCatagories());
  EXPECT_TRUE(log_.contains("Segment Control Tapped: 1."));
  EXPECT_FALSE(log_.contains("Sort: Newest."));

  tapSegment(0);
  EXPECT_TRUE(log_.contains("Sort: Popularity."));
  EXPECT_EQ(namesInRows(), kByPopularity);
  std::vector<std::shared_ptr<UIViewMenuCell>> after = menu().arrayViewMenuCells();
  // Pointers are compared, not names: a sort that built new entries with equal contents would fail
  // here.
  EXPECT_TRUE(std::ranges::is_permutation(after, before));
}

// One popularity list and the order it should give to a catalogue that holds a, b and c in that
// order.
struct RankCase {
  const char* name;
  // Raw XML, placed in the catalogue as it stands, so a case can include comments, loose text or
  // wrong element names.
  std::string popularity;
  // Identities in the expected order, then their ranks.
  std::vector<std::string> order;
  // Parallel to the identities above: the rank at index i belongs to the identity at index i. An
  // entry that the list does not name has rank -1.
  std::vector<int> ranks;
  // Googletest finds this by argument-dependent lookup and prints the case's name in a failure
  // instead of its raw bytes.
  friend void PrintTo(const RankCase& c, std::ostream* out) { *out << c.name; }
};

class CatalogueOrder : public CatalogueTable, public testing::WithParamInterface<RankCase> {};

// Reads order and ranks from the menu's array right after the launch. No wait for the fade is
// needed, as nothing is tapped.
TEST_P(CatalogueOrder, FollowsTheRanksOfThePopularityList) {
  const RankCase& c = GetParam();
  const std::string quizzes =
      quizElement(server_.origin(), "a") + quizElement(server_.origin(), "b") + quizElement(server_.origin(), "c");
  launchWith(catalogue("1", quizzes, c.popularity));
  std::vector<std::string> order;
  std::vector<int> ranks;
  for (const auto& cell : menu().arrayViewMenuCells()) {
    order.push_back(cell->identity());
    ranks.push_back(cell->getPopularity());
  }
  EXPECT_EQ(order, c.order);
  EXPECT_EQ(ranks, c.ranks);
}

// A rank is the position of the quiz's element among the nodes of the list, counted from 0, and
// entries are sorted by ascending rank. In the second case the comment takes 0, so c, a and b get
// 1, 2 and 3. With b, A, c, a the quiz a gets 1, because identities match in either case and the
// first match counts; c still gets 2. Unlisted quizzes have -1 and come first, and equal ranks
// keep the catalogue's order, as the last case shows.
INSTANTIATE_TEST_SUITE_P(
    Lists, CatalogueOrder,
    testing::Values(
        RankCase{"UnlistedFirstThenByRank",
                 R"(<popularity><quiz identity="b"/><quiz identity="a"/></popularity>)",
                 {"c", "b", "a"},
                 {-1, 0, 1}},
        RankCase{"ACommentTakesAPosition",
                 R"(<popularity><!-- top --><quiz identity="c"/><quiz identity="a"/><quiz identity="b"/></popularity>)",
                 {"c", "a", "b"},
                 {1, 2, 3}},
        RankCase{"TextThatIsNotBlankTakesAPosition",
                 R"(<popularity>top<quiz identity="b"/><quiz identity="c"/><quiz identity="a"/></popularity>)",
                 {"b", "c", "a"},
                 {1, 2, 3}},
        RankCase{"BlankTextTakesNone",
                 "<popularity>\n  <quiz identity=\"a\"/>\n\n  <quiz identity=\"b\"/>\n  <quiz identity=\"c\"/>\n"
                 "</popularity>",
                 {"a", "b", "c"},
                 {0, 1, 2}},
        RankCase{
            "TheFirstOfTwoElementsCounts",
            R"(<popularity><quiz identity="b"/><quiz identity="A"/><quiz identity="c"/><quiz identity="a"/></popularity>)",
            {"b", "a", "c"},
            {0, 1, 2}},
        RankCase{"OnlyQuizElementsNameAQuiz",
                 R"(<popularity><item identity="a"/><quiz identity="c"/><quiz Identity="B"/></popularity>)",
                 {"a", "c", "b"},
                 {-1, 1, 2}},
        RankCase{"WithoutAListTheCatalogueOrderStays", "", {"a", "b", "c"}, {-1, -1, -1}}));

// With no entries the toolbar is still built and the tap still reaches the handler, but no sort
// follows and no icon download starts.
TEST_F(CatalogueTable, AnEmptyCatalogueShowsAnEmptyTableUnderTheToolbar) {
  launchWith(catalogue("1", "", ""));
  wait(UIViewMenu::kFadeSeconds + 0.05);
  EXPECT_EQ(menu().countQuizzes(), 0);
  EXPECT_EQ(menu().getTableView()->numberOfRows(), 0);
  ASSERT_NE(menu().toolbarCatagories(), nullptr);
  tapSegment(1);
  EXPECT_TRUE(log_.contains("Segment Control Tapped: 1."));
  EXPECT_FALSE(log_.contains("Sort: Newest."));
  EXPECT_FALSE(log_.contains("Download Next Icon."));
}

// The skin here has no table element and a toolbar with nothing but a bar style without
// attributes. Frames and colours fall back to zeros and the style to standard, while both entries
// are still created.
TEST_F(CatalogueTable, ASkinThatLacksElementsReadsZerosAndStillShowsTheCatalogue) {
  launchWith(catalogue("1", quizElement(server_.origin(), "a") + quizElement(server_.origin(), "b"),
                       listElement("newest", {"b"}), "<ui><toolbar><bar_style/></toolbar></ui>"));
  wait(UIViewMenu::kFadeSeconds + 0.05);
  EXPECT_EQ(menu().getTableView()->frame(), (base::Rect{0, 0, 0, 0}));
  EXPECT_EQ(menu().toolbarCatagories()->frame(), (base::Rect{0, 0, 0, 0}));
  EXPECT_EQ(menu().toolbarCatagories()->barStyle(), ui::BarStyle::standard);
  EXPECT_EQ(menu().toolbarCatagories()->tintColor(), (base::Color{0, 0, 0, 0}));
  EXPECT_EQ(menu().arrayViewMenuCells().size(), 2u);
  // The result is not inspected; the call makes sure that views of zero size can be drawn.
  render();
}

// The bare element is not in the popularity list, so its rank is -1 and it sits in row 0, ahead of
// b with rank 0. Tapping it must not leave the table switched off once everything has settled.
TEST_F(CatalogueTable, AQuizElementWithoutItsAttributesStillGivesAnEntry) {
  launchWith(catalogue("1", "<quiz/><quiz identity=\"b\"/>", listElement("popularity", {"b"})));
  wait(UIViewMenu::kFadeSeconds + 0.05);
  ASSERT_EQ(menu().arrayViewMenuCells().size(), 2u);
  EXPECT_EQ(menu().arrayViewMenuCells()[0]->identity(), "");
  EXPECT_EQ(menu().arrayViewMenuCells()[1]->identity(), "b");
  tapRow(0);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(menu().getTableView()->isUserInteractionEnabled());
  render();
}

// Besides the case of names, this pins down two more rules. Of several matching elements the first
// counts, so the second color and the second ui are ignored. Attributes are taken by position, not
// by name: a, b, c and d serve as x, y, width and height, and the fifth is left out.
TEST_F(CatalogueTable, SkinElementsAreFoundWhateverTheCaseOfTheirNames) {
  launchWith(
      catalogue("1", "", "",
                R"(<UI><Table><COORDINATES a="1" b="2" c="300" d="400" e="9"/><Color x="0.2" y="0.4" z="0.6" w="1"/>)"
                R"(<color x="0.9" y="0.9" z="0.9" w="0.9"/></Table>)"
                R"(<ToolBar><Bar_Style s=" black_translucent
"/><Tint_Color r="1" g="0" b="0.5" a="0.25"/></ToolBar></UI><ui><table><coordinates a="9" b="9" c="9" d="9"/></table></ui>)"));
  EXPECT_EQ(menu().getTableView()->frame(), (base::Rect{1, 2, 300, 400}));
  EXPECT_EQ(menu().getTableView()->backgroundColor(), (base::Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(menu().toolbarCatagories()->barStyle(), ui::BarStyle::blackTranslucent);
  EXPECT_EQ(menu().toolbarCatagories()->tintColor(), (base::Color{1, 0, 0.5f, 0.25f}));
}

struct BarStyleCase {
  const char* text;
  ui::BarStyle style;
  // The quotes make leading and trailing blanks visible in a failure message.
  friend void PrintTo(const BarStyleCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }
};

class ToolbarBarStyle : public testing::TestWithParam<BarStyleCase> {};

TEST_P(ToolbarBarStyle, IsNamedExactlyAfterTrimming) {
  EXPECT_EQ(UIViewMenu::barStyleNamed(GetParam().text), GetParam().style);
}

// Only the blanks around a name are forgiven: a tab before and a line break after still give
// blackTranslucent. Unlike the skin's element names, the style's value has to match in case, and
// whatever matches neither name becomes standard.
INSTANTIATE_TEST_SUITE_P(Names, ToolbarBarStyle,
                         testing::Values(BarStyleCase{"black_opaque", ui::BarStyle::blackOpaque},
                                         BarStyleCase{"  black_opaque\n", ui::BarStyle::blackOpaque},
                                         BarStyleCase{"\tblack_translucent\r\n", ui::BarStyle::blackTranslucent},
                                         BarStyleCase{"Black_Opaque", ui::BarStyle::standard},
                                         BarStyleCase{"BLACK_TRANSLUCENT", ui::BarStyle::standard},
                                         BarStyleCase{"black opaque", ui::BarStyle::standard},
                                         BarStyleCase{"default", ui::BarStyle::standard},
                                         BarStyleCase{"", ui::BarStyle::standard}));

// Rows: a stored quiz, one that is not stored, and one whose stored quiz document was cut
// short in the store, so that it no longer opens.
class CatalogueRowTap : public CatalogueTable {
 protected:
  // The broken quiz is in the store before the launch, while the intact one arrives only
  // afterwards; a tap still has to find it there.
  void SetUp() override {
    storeBrokenQuiz();
    launchWith(rowCatalogue());
    storeQuizDocuments("stored");
  }
  // The popularity list repeats the order of the elements, giving ranks 0, 1 and 2. Tests rely on
  // this to tap by number: stored is row 0, missing row 1, broken row 2.
  std::string rowCatalogue() {
    return catalogue("1",
                     quizElement(server_.origin(), "stored") + quizElement(server_.origin(), "missing") +
                         quizElement(server_.origin(), "broken"),
                     listElement("popularity", {"stored", "missing", "broken"}));
  }
  // Stores the full set of documents first and then overwrites the quiz document with its first
  // half, so the entry exists under the right key but its XML never closes.
  void storeBrokenQuiz() {
    storeQuizDocuments("broken");
    const std::string quiz = menutest::resourceText("solar_system_quiz.xml");
    store::userDefaults().setData(server_.url(menutest::quizPath("broken")),
                                  base::bytesFromString(quiz.substr(0, quiz.size() / 2)));
  }
  // Counts requests for both documents of a quiz, so one complete download gives 2 and an
  // untouched quiz 0.
  std::size_t documentRequests(std::string_view identity = "missing") {
    return server_.receivedFor(menutest::settingsPath(identity)).size() +
           server_.receivedFor(menutest::quizPath(identity)).size();
  }
};

// A quiz whose stored documents do not open is shown and tapped as one that is not stored.
struct UnstoredRowCase {
  const char* identity;
  // Has to agree with the order in rowCatalogue; the offline test asserts this before it taps.
  int row;
  friend void PrintTo(const UnstoredRowCase& c, std::ostream* out) { *out << c.identity; }
};

class CatalogueUnstoredRowTap : public CatalogueRowTap, public testing::WithParamInterface<UnstoredRowCase> {};

// The catalogue comes after the shell's slide has ended and turned the screen's touches on,
// so that only the table's own switch-off keeps a tap out during the fade.
class CatalogueRowTapAfterTheSlide : public CatalogueRowTap {
 protected:
  // Replaces the base set-up, so no broken quiz is stored here. The old date stands in contrast to
  // today's date in launchWith: the catalogue is to come from the server. The reply has to be held
  // before the launch, or the table could appear while the slide is still running.
  void SetUp() override {
    storeCatalogue(rowCatalogue(), "01/01/2000");
    storeQuizDocuments("stored");
    server_.serve(std::string(menutest::kMenuPath), rowCatalogue());
    server_.hold(std::string(menutest::kMenuPath));
    launch();
  }
};

TEST_F(CatalogueRowTapAfterTheSlide, TouchesDuringTheFadeDoNothing) {
  // The clock goes on while the reply is held.
  loop().runFor(UIViewMenu::kFadeSeconds + 0.05, 0.05);
  // Without this precondition the test would prove nothing, as the screen itself might be what
  // swallows the taps.
  ASSERT_TRUE(menu().isUserInteractionEnabled());
  server_.release(std::string(menutest::kMenuPath));
  ASSERT_TRUE(loop().runUntil([&] { return menu().getTableView() != nullptr; }));
  ASSERT_FALSE(log_.contains("Menu loaded."));

  // Both kinds of row are tried: the stored one would open a quiz at once, the missing one would
  // send requests. The checks after settling rule out both, including a late reaction.
  tapRow(0);
  tapRow(1);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(log_.contains("Menu loaded."));
  EXPECT_EQ(documentRequests(), 0u);
  EXPECT_EQ(delegate_->viewQuiz(), nullptr);
}

TEST_F(CatalogueRowTap, AStoredQuizOpensAtOnceEvenOffline) {
  wait(UIViewMenu::kFadeSeconds + 0.05);
  environment_.setNetwork(net::NetworkMode::off);
  tapRow(0);
  ASSERT_NE(delegate_->viewQuiz(), nullptr);
  // The count covers the whole test, launch included, so the quiz can only have come from the
  // store.
  EXPECT_EQ(server_.received().size(), 0u);
}

// Taps an unplayable row without a network and expects an alert, then dismisses it and checks that
// nothing was requested or opened.
TEST_P(CatalogueUnstoredRowTap, OfflineShowsTheRowAlertAndStartsNothing) {
  const UnstoredRowCase& c = GetParam();
  wait(UIViewMenu::kFadeSeconds + 0.05);
  render();
  const UIViewMenuCell* entry = entryShownInRow(menu(), c.row);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->identity(), c.identity);
  // Before any tap the row has to look like one that is not stored: hidden arrow, empty status.
  EXPECT_EQ(entry->getArrow()->alpha(), 0);
  EXPECT_EQ(entry->getStatus()->text(), "");
  environment_.setNetwork(net::NetworkMode::off);
  tapRow(c.row);
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->title(), "");
  EXPECT_EQ(alert()->message(), "Internet is not available.");
  ASSERT_EQ(alert()->numberOfButtons(), 1);
  EXPECT_EQ(alert()->buttonTitle(0), "Ok");

  tapAlertButton(0);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(log_.contains("Did Dismiss With Button Index: 0."));
  EXPECT_EQ(alert(), nullptr);
  EXPECT_EQ(server_.received().size(), 0u);
  EXPECT_EQ(delegate_->viewQuiz(), nullptr);
}

// The server offers the solar system quiz's documents under the identity of the case, which is
// enough, as the test looks at the transfer and not at the content's subject.
TEST_P(CatalogueUnstoredRowTap, OnlineIsDownloadedAndThenOpened) {
  const UnstoredRowCase& c = GetParam();
  server_.serve(menutest::settingsPath(c.identity), menutest::resourceText("solar_system_settings.xml"));
  server_.serve(menutest::quizPath(c.identity), menutest::resourceText("solar_system_quiz.xml"));
  wait(UIViewMenu::kFadeSeconds + 0.05);
  tapRow(c.row);
  // The table is switched off as soon as the download begins, so a second tap cannot start another
  // one.
  EXPECT_FALSE(menu().getTableView()->isUserInteractionEnabled());
  ASSERT_TRUE(settle());
  // One request for the settings and one for the quiz. This holds for the broken quiz too, so both
  // of its documents are fetched again.
  EXPECT_EQ(documentRequests(c.identity), 2u);
  // For the broken quiz this shows that the half document in the store was replaced by the whole
  // one.
  EXPECT_EQ(storedData(server_.url(menutest::quizPath(c.identity))), menutest::resourceText("solar_system_quiz.xml"));
  ASSERT_NE(delegate_->viewQuiz(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Quizzes, CatalogueUnstoredRowTap,
                         testing::Values(UnstoredRowCase{"missing", 1}, UnstoredRowCase{"broken", 2}),
                         [](const testing::TestParamInfo<UnstoredRowCase>& info) {
                           // The identity serves as the test's name suffix, so it may hold only
                           // characters that googletest allows there; a hyphen, for example, would
                           // be rejected.
                           return std::string(info.param.identity);
                         });

}  // namespace
