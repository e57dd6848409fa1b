/*
 * Turns small XML catalogues into menu rows and checks the entries, their views and the drawn
 * pixels. A test first fills the store with a catalogue and, where it needs them, icons or quiz
 * documents, then launches the menu, because an entry picks its icon and its arrow's state from
 * the store while it is built. The views of an entry are reached by their place in subviews():
 * background 1, name 2, description 3, status 4, icon 5. Skins are varied by editing the bundled
 * one as XML before it goes into the catalogue. Expected sizes of texts and colours of pictures
 * are measured or read from resources at run time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "platform/graphics/image.h"
#include "platform/graphics/text_layout.h"
#include "platform/store/environment.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/xml/XMLNode.h"
#include "tests/app/menu_fixture.h"
#include "tests/support/case_name.h"

namespace {

using menutest::catalogue;
using menutest::quizElement;
using testsupport::Pixel;

// The first-run catalogue's row look (its skin's values).
const base::Rect kRowFrame{0, 0, 320, 80};
const base::Rect kIconFrame{11, 11, 57, 57};
// The middle of the arrow is at 286 + 12 = 298 and 28 + 12 = 40 in the row, the point the pixel
// test samples.
const base::Rect kArrowFrame{286, 28, 24, 24};
// Where the table shows its first row.
constexpr base::Point kFirstRow{0, 44};

// Reads the picture from the source tree, so a pixel test compares the screen with the resource
// itself and not with copied colour values.
graphics::Image resourceImage(const std::string& name) {
  return graphics::Image::fromFile(std::filesystem::path(MINDLARK_SOURCE_DIR) / "resources" / name);
}

// The buffer holds rows from the top, four bytes a pixel. In a picture 24 wide, pixel (12, 12)
// starts at (12 * 24 + 12) * 4 = byte 1200. The buffer is indexed directly, so x and y must lie
// inside the picture.
Pixel pixelOf(const graphics::Image& image, int x, int y) {
  const graphics::RgbaPixels pixels = image.rgba();
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) + static_cast<std::size_t>(x)) * 4;
  return {pixels.rgba[at], pixels.rgba[at + 1], pixels.rgba[at + 2], pixels.rgba[at + 3]};
}

// Shared by the tests here, with and without parameters. Whatever an entry should find in the
// store has to be put there before show(), which builds the entries.
class EntryBuild : public menutest::MenuTest {
 protected:
  // Shows a catalogue accepted today, as a launch does, and lets it fade in.
  void show(const std::string& text) {
    // With today's date the stored catalogue is the one on show. A test that wants a download
    // stores an old date itself and does not call show().
    storeCatalogue(text, Utility::getDate());
    launch();
    // The extra 0.05 seconds carry the clock past the end of the fade, so that pixels and alphas
    // are read at rest.
    wait(UIViewMenu::kFadeSeconds + 0.05);
  }
  // Joins one element per identity in the order given, which becomes the catalogue's order and so
  // decides the order of unranked rows.
  std::string quizzes(const std::vector<std::string>& identities) const {
    std::string elements;
    for (const std::string& identity : identities) elements += quizElement(server_.origin(), identity);
    return elements;
  }
  // The key is the full address, the same text that the entry returns from icon(). Called after
  // show(), it would come too late for the entry to start with this icon.
  void storeIcon(std::string_view identity, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    store::userDefaults().setData(server_.url(menutest::iconPath(identity)),
                                  base::bytesFromString(menutest::iconPng(red, green, blue)));
  }

  const std::vector<std::shared_ptr<UIViewMenuCell>>& entries() const { return menu().arrayViewMenuCells(); }
  // The identity must belong to the catalogue on show, since the result of the search is
  // dereferenced. The reference does not keep the cell alive; the menu's shared pointer does.
  UIViewMenuCell& entryNamed(std::string_view identity) const {
    const auto found = std::ranges::find(entries(), identity, [](const auto& cell) { return cell->identity(); });
    EXPECT_NE(found, entries().end()) << identity;
    return **found;
  }
  // Keeps the order in which the lines were logged, so a comparison with the result checks the
  // order of building as well as the numbers.
  std::vector<std::string> loggedRanks() const {
    std::vector<std::string> ranks;
    for (const std::string& line : log_.lines()) {
      if (line.starts_with("Popularity: ")) ranks.push_back(line);
    }
    return ranks;
  }
  // Both steps are checked: at() throws for an index past the end and the cast to a reference
  // throws when the view there is no label. A changed stack therefore fails the test instead of
  // comparing the wrong view.
  static ui::Label& label(const UIViewMenuCell& cell, std::size_t index) {
    return dynamic_cast<ui::Label&>(*cell.subviews().at(index));
  }
  // The height the first-run skin's name label (204 by 35, Helvetica-Bold 15) takes for a
  // name; at another width, the height it would take in a label that wide.
  static float fittedNameHeight(const std::string& name, float width = 204) {
    // The height is capped by the 35 points of the box. Measuring the text keeps the expectation
    // right for whatever metrics the font has, where a fixed number would not.
    return graphics::measureText(name, graphics::Font::named("Helvetica-Bold", 15), {width, 35},
                                 graphics::LineBreakMode::tailTruncation)
        .height;
  }
};

struct RankCase {
  const char* name;
  // XML that goes into the catalogue beside the quizzes: a popularity list, a newest list or both.
  std::string lists;
  // Popularity and newest of the quizzes a, b and c.
  std::vector<std::pair<int, int>> ranks;
  // GoogleTest finds this friend by the argument's type and prints the case's name in its messages
  // in place of the struct's bytes.
  friend void PrintTo(const RankCase& c, std::ostream* out) { *out << c.name; }
};

class EntryRanks : public EntryBuild, public testing::WithParamInterface<RankCase> {};

// A rank is a zero-based position, and -1 stands for a quiz the list does not name or a list that
// is absent. In "Positions" the popularity list reads b, c, a, so a gets 2, b gets 0 and c gets 1,
// while newest stays -1 for all three.
TEST_P(EntryRanks, ARankIsThePositionOfTheFirstMatchAmongTheListsContent) {
  const RankCase& c = GetParam();
  show(catalogue("1", quizzes({"a", "b", "c"}), c.lists));
  // The index into this list is also the index into c.ranks, so both must keep the order a, b, c.
  // Entries are fetched by identity because the rows of a ranked menu need not follow the
  // catalogue.
  const std::vector<std::string> identities{"a", "b", "c"};
  std::vector<std::string> expectedLog;
  for (std::size_t i = 0; i < identities.size(); ++i) {
    const UIViewMenuCell& entry = entryNamed(identities[i]);
    EXPECT_EQ(entry.getPopularity(), c.ranks[i].first) << identities[i];
    EXPECT_EQ(entry.getNewest(), c.ranks[i].second) << identities[i];
    expectedLog.push_back("Popularity: " + std::to_string(c.ranks[i].first) +
                          ", Newest: " + std::to_string(c.ranks[i].second));
  }
  // One line per entry, in the catalogue's order.
  EXPECT_EQ(loggedRanks(), expectedLog);
}

// Positions count the list's children, not its matches. After the comment at 0, a is 1 and b is 2;
// the text "latest:" pushes a to 1 in the same way, but white space between elements does not
// count. An item element with identity a fills place 0 without matching, so the quiz behind it has
// 1. With c at both 0 and 2 the lower place wins. A quiz element with only an id matches nothing,
// yet still moves b to 1.
INSTANTIATE_TEST_SUITE_P(
    Lists, EntryRanks,
    testing::Values(
        RankCase{"Positions",
                 R"(<popularity><quiz identity="b"/><quiz identity="c"/><quiz identity="a"/></popularity>)",
                 {{2, -1}, {0, -1}, {1, -1}}},
        RankCase{"ACommentTakesAPlace", R"(<newest><!-- newest first --><quiz identity="a"/><quiz identity="b"/></newest>)",
                 {{-1, 1}, {-1, 2}, {-1, -1}}},
        RankCase{"TextTakesAPlace", R"(<newest>latest:<quiz identity="a"/></newest>)", {{-1, 1}, {-1, -1}, {-1, -1}}},
        RankCase{"BlankTextTakesNone", "<newest>\n    <quiz identity=\"a\"/>\n\n    <quiz identity=\"b\"/>\n</newest>",
                 {{-1, 0}, {-1, 1}, {-1, -1}}},
        RankCase{"OtherElementsTakeAPlace", R"(<popularity><item identity="a"/><quiz identity="a"/></popularity>)",
                 {{1, -1}, {-1, -1}, {-1, -1}}},
        RankCase{"NamesAndValuesIgnoreCase", R"(<POPULARITY><QUIZ IDENTITY="B"/><Quiz Identity="A"/></POPULARITY>)",
                 {{1, -1}, {0, -1}, {-1, -1}}},
        RankCase{"TheFirstOfTwoMatchesCounts",
                 R"(<popularity><quiz identity="c"/><quiz identity="a"/><quiz identity="c"/></popularity>)",
                 {{1, -1}, {-1, -1}, {0, -1}}},
        RankCase{"OnlyTheIdentityAttributeNamesAQuiz", R"(<newest><quiz id="a"/><quiz name="b" identity="b"/></newest>)",
                 {{-1, -1}, {-1, 1}, {-1, -1}}},
        RankCase{"BothLists",
                 R"(<popularity><quiz identity="c"/><quiz identity="b"/><quiz identity="a"/></popularity>)"
                 R"(<newest><quiz identity="a"/><quiz identity="b"/><quiz identity="c"/></newest>)",
                 {{2, 0}, {1, 1}, {0, 2}}}),
    testsupport::CaseName());

// The second child is deliberately not called quiz. It must still become a row, in its place,
// because the entries are built from all children of the quizzes element whatever their element
// name.
TEST_F(EntryBuild, EveryChildOfQuizzesIsAnEntryInDocumentOrder) {
  const std::string origin = server_.origin();
  std::string children = quizElement(origin, "a");
  std::string other = quizElement(origin, "b");
  // Position 1 is just behind the opening bracket, so the four letters of "quiz" become "entry".
  // Only this one tag name is changed, which is enough as long as quizElement writes an element
  // without a separate closing tag.
  other.replace(1, 4, "entry");
  children += other + quizElement(origin, "c");
  show(catalogue("1", children, ""));

  // None is ranked, so the order stays the catalogue's.
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"Name a", "Name b", "Name c"}));
  // The frame is the one the skin gives, with its origin at 0, 0 in each entry; it does not hold
  // the row's place in the table.
  for (const auto& entry : entries()) EXPECT_EQ(entry->frame(), kRowFrame);
  EXPECT_EQ(menu().getTableView()->rowHeight(), kRowFrame.height());
  const UIViewMenuCell& a = entryNamed("a");
  EXPECT_EQ(a.version(), "1");
  EXPECT_EQ(a.description(), "About a");
  // The addresses are complete, origin included, and also serve as the keys under which the store
  // holds the icon and the documents.
  EXPECT_EQ(a.icon(), server_.url(menutest::iconPath("a")));
  EXPECT_EQ(a.settings(), server_.url(menutest::settingsPath("a")));
  EXPECT_EQ(a.quiz(), server_.url(menutest::quizPath("a")));
}

class EntryBuildWithoutQuizzes : public EntryBuild, public testing::WithParamInterface<bool> {};

// True gives a catalogue whose quizzes element is empty, false a menu without that element; both
// must end the same way. The row height is set along with the entries, so with none the table
// keeps its default instead of the skin's 80.
TEST_P(EntryBuildWithoutQuizzes, BuildsNoEntry) {
  show(GetParam() ? catalogue("1", "", "") : "<menu>" + menutest::bundledSkin() + "</menu>");
  EXPECT_TRUE(entries().empty());
  EXPECT_TRUE(loggedRanks().empty());
  EXPECT_EQ(menu().getTableView()->rowHeight(), ui::TableView::kDefaultRowHeight);
}

// Without a name generator GoogleTest would call the two cases 0 and 1.
INSTANTIATE_TEST_SUITE_P(Catalogues, EntryBuildWithoutQuizzes, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "EmptyQuizzes" : "NoQuizzes");
                         });

// What the store holds under the icon's address.
enum class StoredIcon { none, picture, noPicture };

struct StackCase {
  const char* name;
  StoredIcon icon;
  friend void PrintTo(const StackCase& c, std::ostream* out) { *out << c.name; }
};

class EntryStacking : public EntryBuild, public testing::WithParamInterface<StackCase> {};

// The order matters twice over: later views are drawn over earlier ones, so the background has to
// come before the labels and pictures, and other tests find their views by these indexes.
TEST_P(EntryStacking, TheRowIsStackedSpinnerBackgroundLabelsIconArrow) {
  const StoredIcon stored = GetParam().icon;
  // The bytes go in before show(), since the choice between stored icon and placeholder is made
  // when the entry is built.
  if (stored == StoredIcon::picture) storeIcon("a", 0, 200, 0);
  if (stored == StoredIcon::noPicture) {
    store::userDefaults().setData(server_.url(menutest::iconPath("a")), base::bytesFromString("not a picture"));
  }
  // Entry b never has a stored icon. It keeps the download queue from being empty in the cases
  // where a has one, so queue.back() below always has an element.
  show(catalogue("1", quizzes({"a", "b"}), ""));
  const UIViewMenuCell& entry = entryNamed("a");

  std::vector<std::string> kinds;
  for (const auto& view : entry.subviews()) kinds.push_back(view->kind());
  EXPECT_EQ(kinds, (std::vector<std::string>{"ActivityIndicator", "ImageView", "Label", "Label", "Label", "ImageView",
                                             "ImageView"}));
  const auto& spinner = dynamic_cast<const ui::ActivityIndicator&>(*entry.subviews().front());
  // Centred across the row: 150 + 20 / 2 = 160, half of 320.
  EXPECT_EQ(spinner.frame(), (base::Rect{150, 29, 20, 20}));
  EXPECT_EQ(spinner.style(), ui::ActivityIndicatorStyle::gray);
  EXPECT_TRUE(spinner.hidesWhenStopped());
  EXPECT_TRUE(spinner.isHidden());
  EXPECT_EQ(label(entry, 2).text(), "Name a");
  EXPECT_EQ(label(entry, 3).text(), "About a");
  // Compares addresses, because an empty text would not tell the status label from any other empty
  // label.
  EXPECT_EQ(&label(entry, 4), entry.getStatus());
  EXPECT_EQ(entry.subviews().back().get(), entry.getArrow());

  // The cast to a pointer gives null for a view of another kind, and the assertion ends the test
  // before anything is read through it.
  const auto* icon = dynamic_cast<const ui::ImageView*>(entry.subviews()[5].get());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->frame(), kIconFrame);
  const auto& queue = menu().arrayDownloadIcons();
  if (stored != StoredIcon::none) {
    // Stored bytes that are no picture still count as the icon: the view shows nothing and
    // the entry does not wait for another.
    EXPECT_EQ(icon, entry.getIconImageView());
    // Empty only for the bytes that do not decode; for the real picture both sides are false.
    EXPECT_EQ(icon->image().isEmpty(), stored == StoredIcon::noPicture);
    EXPECT_EQ(entry.getDummyIconImageView(), nullptr);
    EXPECT_EQ(std::ranges::count(queue, &entry, [](const auto& cell) { return cell.get(); }), 0);
  } else {
    EXPECT_EQ(icon, entry.getDummyIconImageView());
    EXPECT_EQ(entry.getIconImageView(), nullptr);
    // Exactly one place in the queue: none would leave the placeholder for good, two would fetch
    // the same icon twice.
    EXPECT_EQ(std::ranges::count(queue, &entry, [](const auto& cell) { return cell.get(); }), 1);
  }
  // The entry without an icon waits behind, in the catalogue's order.
  EXPECT_EQ(queue.back().get(), &entryNamed("b"));
}

INSTANTIATE_TEST_SUITE_P(Icons, EntryStacking,
                         testing::Values(StackCase{"StoredIcon", StoredIcon::picture},
                                         StackCase{"StoredBytesThatAreNoPicture", StoredIcon::noPicture},
                                         StackCase{"Placeholder", StoredIcon::none}),
                         testsupport::CaseName());

TEST_F(EntryBuild, EveryRowIsDressedByTheCataloguesSkin) {
  show(catalogue("1", quizzes({"a", "b"}), ""));
  const UIViewMenuCell& entry = entryNamed("a");
  EXPECT_EQ(entry.backgroundColor(), base::Color::clear());

  const auto& background = dynamic_cast<const ui::ImageView&>(*entry.subviews()[1]);
  EXPECT_EQ(background.frame(), kRowFrame);

  const ui::Label& name = label(entry, 2);
  // Only origin and width are fixed by the skin. The height depends on the text, and EntryNameFit
  // checks it.
  EXPECT_EQ(name.frame().origin, (base::Point{78, 6}));
  EXPECT_EQ(name.frame().width(), 204);
  EXPECT_EQ(name.font().name(), "Helvetica-Bold");
  EXPECT_EQ(name.font().size(), 15);
  EXPECT_EQ(name.textColor(), (base::Color{0.12f, 0.14f, 0.30f, 1}));
  EXPECT_EQ(name.shadowColor(), (base::Color{1, 1, 1, 0.8f}));
  EXPECT_EQ(name.shadowOffset(), (base::Size{0, 1}));
  EXPECT_EQ(name.numberOfLines(), 2);
  EXPECT_EQ(name.backgroundColor(), base::Color::clear());
  EXPECT_EQ(name.textAlignment(), graphics::TextAlignment::left);

  const ui::Label& description = label(entry, 3);
  EXPECT_EQ(description.frame(), (base::Rect{78, 41, 204, 26}));
  EXPECT_EQ(description.lineBreakMode(), graphics::LineBreakMode::tailTruncation);
  EXPECT_EQ(description.font().name(), "Helvetica");
  EXPECT_EQ(description.font().size(), 11);
  EXPECT_EQ(description.textColor(), (base::Color{0.36f, 0.38f, 0.47f, 1}));
  EXPECT_EQ(description.shadowColor(), (base::Color{1, 1, 1, 0.8f}));
  EXPECT_EQ(description.numberOfLines(), 2);
  EXPECT_EQ(description.backgroundColor(), base::Color::clear());

  const ui::Label& status = *entry.getStatus();
  EXPECT_EQ(status.frame(), (base::Rect{78, 64, 204, 12}));
  EXPECT_EQ(status.text(), "");
  EXPECT_EQ(status.font().name(), "Helvetica-Oblique");
  EXPECT_EQ(status.font().size(), 10);
  EXPECT_EQ(status.textColor(), (base::Color{0.18f, 0.34f, 0.78f, 1}));
  EXPECT_EQ(status.numberOfLines(), 1);
  EXPECT_EQ(status.backgroundColor(), base::Color::clear());

  EXPECT_EQ(entry.getArrow()->frame(), kArrowFrame);

  // One decoded picture serves every row.
  const UIViewMenuCell& other = entryNamed("b");
  EXPECT_EQ(background.image().surface(), dynamic_cast<const ui::ImageView&>(*other.subviews()[1]).image().surface());
  EXPECT_EQ(entry.getArrow()->image().surface(), other.getArrow()->image().surface());
  // Neither entry has a stored icon, so both still have a placeholder to compare.
  EXPECT_EQ(entry.getDummyIconImageView()->image().surface(), other.getDummyIconImageView()->image().surface());
}

// What the store holds of one of a quiz's documents.
enum class Stored { nothing, whole, cutShort };

struct ReadyCase {
  const char* name;
  Stored settings;
  Stored quiz;
  friend void PrintTo(const ReadyCase& c, std::ostream* out) { *out << c.name; }
};

// The colour belongs to the row alone. A label that took it too would lay the partly transparent
// colour over the row a second time.
TEST_F(EntryBuild, TheRowColourOfTheSkinIsTheEntrysBackgroundAndNoLabels) {
  xml::XMLNode skin = xml::XMLNode::parseString(menutest::bundledSkin(), "ui");
  // The node is a handle into the skin's tree, not a copy, so the changes made through it appear
  // when skin is written out again below.
  xml::XMLNode cellColor = skin.childNode("table").childNode("cell").childNode("color");
  // The fifth attribute is no colour component and must have no effect: the expected colour holds
  // just 0.2, 0.4, 0.6 and 0.8.
  const std::pair<const char*, const char*> components[] = {
      {"red", "0.2"}, {"green", "0.4"}, {"blue", "0.6"}, {"alpha", "0.8"}, {"extra", "0.1"}};
  // The new value comes first, then the attribute's name twice, as its new and its old name; all
  // three are strings, so a swapped order would still compile.
  for (const auto& [attribute, value] : components) cellColor.updateAttribute(value, attribute, attribute);
  show(catalogue("1", quizzes({"a", "b"}), "", skin.toIndentedString()));

  for (const auto& entry : entries()) {
    EXPECT_EQ(entry->backgroundColor(), (base::Color{0.2f, 0.4f, 0.6f, 0.8f})) << entry->identity();
    for (int index : {2, 3}) EXPECT_EQ(label(*entry, index).backgroundColor(), base::Color::clear());
    EXPECT_EQ(entry->getStatus()->backgroundColor(), base::Color::clear());
  }
}

class EntryArrow : public EntryBuild, public testing::WithParamInterface<ReadyCase> {
 protected:
  void store(Stored what, const std::string& address, const std::string& document) {
    // Leaves the key out altogether, which differs from storing an empty document.
    if (what == Stored::nothing) return;
    // Cut short, the document still holds its root element but no longer parses.
    const std::string bytes = what == Stored::whole ? document : document.substr(0, document.size() / 2);
    store::userDefaults().setData(address, base::bytesFromString(bytes));
  }
};

// The arrow view exists in every case and only its alpha changes, so the test reads 1 or 0 and not
// the presence of a view. A document that is stored but does not parse counts like one that is
// missing, and puts no message in the status label.
TEST_P(EntryArrow, TheArrowShowsOnlyWhenBothDocumentsAreStoredAndOpen) {
  const ReadyCase& c = GetParam();
  store(c.settings, server_.url(menutest::settingsPath("a")), menutest::resourceText("solar_system_settings.xml"));
  store(c.quiz, server_.url(menutest::quizPath("a")), menutest::resourceText("solar_system_quiz.xml"));
  show(catalogue("1", quizzes({"a"}), ""));
  const UIViewMenuCell& entry = entryNamed("a");
  const bool ready = c.settings == Stored::whole && c.quiz == Stored::whole;
  EXPECT_EQ(entry.isReadyToPlay(), ready);
  EXPECT_EQ(entry.getArrow()->alpha(), ready ? 1 : 0);
  EXPECT_EQ(entry.getStatus()->text(), "");
}

INSTANTIATE_TEST_SUITE_P(Documents, EntryArrow,
                         testing::Values(ReadyCase{"Neither", Stored::nothing, Stored::nothing},
                                         ReadyCase{"SettingsOnly", Stored::whole, Stored::nothing},
                                         ReadyCase{"QuizOnly", Stored::nothing, Stored::whole},
                                         ReadyCase{"Both", Stored::whole, Stored::whole},
                                         ReadyCase{"SettingsCutShort", Stored::cutShort, Stored::whole},
                                         ReadyCase{"QuizCutShort", Stored::whole, Stored::cutShort}),
                         testsupport::CaseName());

// The name under test with the line limit written into the skin. startsAtTop tells whether the
// drawn text begins within the first five points of the name's frame.
struct FitCase {
  const char* name;
  std::string quizName;
  int lines;
  bool startsAtTop;
  // A width at which the name takes another number of lines than at the frame's 204 points,
  // so that the case tells the frame's width from it; none when 0.
  float otherWidth = 0;
  friend void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }
};

class EntryNameFit : public EntryBuild, public testing::WithParamInterface<FitCase> {};

TEST_P(EntryNameFit, TheNameLabelTakesTheHeightOfItsTextWithinItsFrame) {
  const FitCase& c = GetParam();
  if (c.otherWidth > 0) {
    // Guards the case itself. If the name were equally high at both widths, a label fitted to the
    // wrong width would pass unnoticed. The widths used are 102, half of 204, and 282, which is 78
    // + 204.
    ASSERT_NE(fittedNameHeight(c.quizName, c.otherWidth), fittedNameHeight(c.quizName));
  }
  xml::XMLNode skin = xml::XMLNode::parseString(menutest::bundledSkin(), "ui");
  skin.childNode("table").childNode("cell").childNode("name").childNode("lines").updateAttribute(
      std::to_string(c.lines), "count", "count");
  std::string quiz = quizElement(server_.origin(), "a");
  // The six characters of "Name a" give way to the case's name. It enters the XML as it stands, so
  // a case must not use characters that would need escaping there.
  quiz.replace(quiz.find("Name a"), 6, c.quizName);
  show(catalogue("1", quiz, "", skin.toIndentedString()));
  const testsupport::Screen screen = render();

  const ui::Label& name = label(entryNamed("a"), 2);
  // Only the height may differ from the skin's frame; origin and width stay as given, however
  // short the text is.
  EXPECT_EQ(name.frame(), (base::Rect{78, 6, 204, fittedNameHeight(c.quizName)}));
  EXPECT_LE(name.frame().height(), 35);
  // The text starts at the top of the skin's frame, not in the middle of it.
  const base::Rect frame{kFirstRow.x + 78, kFirstRow.y + 6, 204, 35};
  const auto ink = screen.inkBounds(frame, {1, 1, 1, 1}, 120);
  // A label that draws nothing gives no bounds, and the test has to stop before reading them.
  ASSERT_TRUE(ink.has_value());
  // The frame starts at 44 + 6 = 50 on the screen, so text at the top has its first ink above 55.
  // One line centred in the height of two starts lower.
  EXPECT_EQ(ink->y() < frame.y() + 5, c.startsAtTop) << ink->y();
}

INSTANTIATE_TEST_SUITE_P(
    Names, EntryNameFit,
    testing::Values(FitCase{"OneLine", "Short", 2, true},
                    FitCase{"TwoLines", "A name long enough to need a second line", 2, true},
                    // About 173 points: one line in the frame, two in half its width.
                    FitCase{"OneLineThatHalfTheFrameWouldBreak", "Famous Painters of Italy", 2, true, 102},
                    // About 230 points: two lines in the frame, one at the row's end (282).
                    FitCase{"TwoLinesThatTheRowsWidthWouldJoin", "Great Rivers of the Whole World", 2, true, 282},
                    FitCase{"MoreThanTheFrameHolds",
                            "A name so long that it needs far more than the two lines the frame can hold at all", 2, true},
                    // The line count takes no part in the fit: the label keeps the height of two
                    // lines and shows its one line in the middle of it.
                    FitCase{"TwoLinesUnderALimitOfOne", "A name long enough to need a second line", 1, false}),
    testsupport::CaseName());

// Entries that the first screen does not draw: below the rows in sight, or in rows of no
// width or no height. Their names are fitted all the same, when the entries are built.
struct UnshownFitCase {
  const char* name;
  // Width and height are texts because they are written into the skin as attribute values.
  const char* rowWidth;
  const char* rowHeight;
  // With 11 rows of 80 points ahead of it, the entry's row starts at 44 + 11 * 80 = 924.
  int entriesBefore;
  friend void PrintTo(const UnshownFitCase& c, std::ostream* out) { *out << c.name; }
};

class EntryNameFitUnshown : public EntryBuild, public testing::WithParamInterface<UnshownFitCase> {};

// Fitting must not wait for the row to be laid out or drawn, nor depend on the row's own size:
// even a row of no width or height gets a name fitted to the label's 204 points.
TEST_P(EntryNameFitUnshown, TheNameIsFittedWhenTheEntryIsBuilt) {
  const UnshownFitCase& c = GetParam();
  xml::XMLNode skin = xml::XMLNode::parseString(menutest::bundledSkin(), "ui");
  xml::XMLNode row = skin.childNode("table").childNode("cell").childNode("coordinates");
  row.updateAttribute(c.rowWidth, "width", "width");
  row.updateAttribute(c.rowHeight, "height", "height");
  std::vector<std::string> identities;
  for (int i = 0; i < c.entriesBefore; ++i) identities.push_back("before" + std::to_string(i));
  identities.push_back("a");
  // The popularity list repeats the catalogue's order, so before0 has rank 0 and a has rank 11,
  // and ranking leaves a behind the others.
  show(catalogue("1", quizzes(identities), menutest::listElement("popularity", identities), skin.toIndentedString()));
  render();

  // Were the fitted height the full 35, a label that was never fitted would pass the next check.
  ASSERT_LT(fittedNameHeight("Name a"), 35);
  EXPECT_EQ(label(entryNamed("a"), 2).frame(), (base::Rect{78, 6, 204, fittedNameHeight("Name a")}));
}

INSTANTIATE_TEST_SUITE_P(Rows, EntryNameFitUnshown,
                         testing::Values(UnshownFitCase{"BelowTheRowsInSight", "320", "80", 11},
                                         UnshownFitCase{"RowOfNoHeight", "320", "0", 0},
                                         UnshownFitCase{"RowOfNoWidth", "0", "80", 0}),
                         testsupport::CaseName());

struct RowPixelCase {
  const char* name;
  bool ready;
  bool iconStored;
  friend void PrintTo(const RowPixelCase& c, std::ostream* out) { *out << c.name; }
};

class EntryPixels : public EntryBuild, public testing::WithParamInterface<RowPixelCase> {};

// Compares the screen with the resource pictures at the same coordinates, which works because a
// point of the row matches a pixel of the picture. The small distances allowed leave room for
// blending and rounding.
TEST_P(EntryPixels, ARenderedRowShowsItsPicturesAndTexts) {
  const RowPixelCase& c = GetParam();
  if (c.ready) storeQuizDocuments("a");
  if (c.iconStored) storeIcon("a", 220, 30, 30);
  show(catalogue("1", quizzes({"a"}), ""));
  const testsupport::Screen screen = render();
  // Takes coordinates within the row, so (300, 70) is read at (300, 114) on the screen.
  const auto at = [&](float x, float y) { return screen.at(kFirstRow.x + x, kFirstRow.y + y); };
  const graphics::Image background = resourceImage("Cell_Background.png");

  // Where nothing lies over it, the row shows its background picture.
  EXPECT_LE(testsupport::distance(at(300, 70), pixelOf(background, 300, 70)), 8);
  // Free spots: y 3 is above the name, which starts at 6; x 300 in the check before is right of
  // the labels, which end at 282, and y 70 is below the arrow, which ends at 52.
  EXPECT_LE(testsupport::distance(at(200, 3), pixelOf(background, 200, 3)), 8);

  const Pixel arrow = at(kArrowFrame.x() + 12, kArrowFrame.y() + 12);
  if (c.ready) {
    EXPECT_LE(testsupport::distance(arrow, pixelOf(resourceImage("Cell_Arrow.png"), 12, 12)), 8);
  } else {
    // An arrow with alpha 0 lets the background through at its middle, 298 and 40.
    EXPECT_LE(testsupport::distance(arrow, pixelOf(background, 298, 40)), 8);
  }

  // Near the left edge of the icon, halfway down: 11 + 5 = 16 and 11 + 28 = 39 in the row.
  const Pixel icon = at(kIconFrame.x() + 5, kIconFrame.y() + 28);
  if (c.iconStored) {
    EXPECT_TRUE(testsupport::pixelNear(icon, {220 / 255.0f, 30 / 255.0f, 30 / 255.0f, 1}));
  } else {
    EXPECT_LE(testsupport::distance(icon, pixelOf(resourceImage("Dummy_Icon.png"), 5, 28)), 8);
  }

  // The name in its dark ink, the description under it, and no status.
  const auto dark = [](const Pixel& p) { return p.red < 90 && p.green < 90 && p.blue < 140; };
  // The skin's name colour is about 31, 36, 77 in bytes, well inside these limits. Counting pixels
  // instead of comparing them keeps the check free of the glyphs' exact shapes.
  EXPECT_GT(screen.countPixels({kFirstRow.x + 78, kFirstRow.y + 6, 204, 35}, dark), 40);
  // The description's colour is about 92 red and 120 blue, so its ink is bluish and lighter than
  // the name's.
  EXPECT_GT(screen.countPixels({kFirstRow.x + 78, kFirstRow.y + 41, 204, 26},
                               [](const Pixel& p) { return p.red < 160 && p.blue > p.red; }),
            20);
  int statusInk = 0;
  for (int y = 64; y < 76; ++y) {
    // Covers the status label's frame, 78 to 281 across and 64 to 75 down. Its first three rows
    // also belong to the description's frame, which ends at 67, so the check relies on "About a"
    // being too short to reach them. Each differing pixel adds one.
    for (int x = 78; x < 282; ++x) statusInk += testsupport::distance(at(x, y), pixelOf(background, x, y)) > 24;
  }
  EXPECT_EQ(statusInk, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EntryPixels,
    testing::Values(RowPixelCase{"NotStored", false, false}, RowPixelCase{"ReadyWithIcon", true, true},
                    RowPixelCase{"ReadyWithoutIcon", true, false}),
    testsupport::CaseName());

TEST_F(EntryBuild, AMissingSkinOrQuizValueStillBuildsTheCatalogue) {
  const std::string shortQuiz = R"(<quiz identity="x" version="1" name="Only three"/>)";
  // The skin has a cell but neither coordinates nor pictures, and the first quiz lacks its
  // description and addresses. Missing texts read as empty and missing numbers as 0, and both
  // entries are still built.
  show(catalogue("1", shortQuiz + quizzes({"a"}), "", "<ui><table><cell><name><font/></name></cell></table></ui>"));
  ASSERT_EQ(entries().size(), 2u);
  const UIViewMenuCell& x = entryNamed("x");
  EXPECT_EQ(x.description(), "");
  EXPECT_EQ(x.settings(), "");
  EXPECT_EQ(x.frame(), base::Rect{});
  EXPECT_EQ(label(x, 2).text(), "Only three");
  EXPECT_EQ(label(x, 2).frame(), base::Rect{});
  EXPECT_EQ(x.getArrow()->frame(), base::Rect{});
  EXPECT_TRUE(x.getArrow()->image().isEmpty());
  // Zero here, not the table's default: entries exist, so the height is taken from the skin, which
  // has none.
  EXPECT_EQ(menu().getTableView()->rowHeight(), 0);
  // Drawing rows with empty frames and empty pictures must also come through.
  render();
}

TEST_F(EntryBuild, ADownloadedCatalogueMendsADamagedSkin) {
  // The old date makes the launch turn to the server, which therefore has to have version 2 ready
  // before launch(). show() would not do, as it stores today's date.
  storeCatalogue(catalogue("1", quizzes({"a"}), "", "<ui/>"), "01/01/2000");
  server_.serve(std::string(menutest::kMenuPath), catalogue("2", quizzes({"a"}), ""));
  launch();
  ASSERT_TRUE(settle());
  // The downloaded entry replaces the damaged one; it does not join it.
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries().front()->frame(), kRowFrame);
  EXPECT_EQ(entries().front()->getArrow()->frame(), kArrowFrame);
}

TEST_F(EntryBuild, AnIconThatArrivesLaterCrossFadesOverThePlaceholder) {
  show(catalogue("1", quizzes({"a"}), ""));
  UIViewMenuCell& entry = entryNamed("a");
  // A plain pointer into the entry's views. The entry drops the placeholder when the fade ends, so
  // it may be read only while the fade runs.
  ui::ImageView* placeholder = entry.getDummyIconImageView();
  ASSERT_NE(placeholder, nullptr);

  auto icon = std::make_shared<ui::ImageView>(graphics::Image::decode(base::bytesFromString(menutest::iconPng(0, 0, 255))));
  entry.setIconImageView(icon);
  EXPECT_EQ(entry.subviews().back(), icon);
  // The view was made from a picture alone; the entry gives it the frame for icons.
  EXPECT_EQ(icon->frame(), kIconFrame);
  wait(0.325);
  // The presentation value is the one on the screen at this moment. Anything from 0.25 to 0.75
  // passes, which shows that both pictures are partly visible without tying the test to the exact
  // curve.
  EXPECT_NEAR(icon->presentationAlpha(), 0.5, 0.25);
  EXPECT_NEAR(placeholder->presentationAlpha(), 0.5, 0.25);
  wait(0.4);
  EXPECT_EQ(entry.getDummyIconImageView(), nullptr);
  EXPECT_EQ(std::ranges::count(entry.subviews(), icon), 1);
  // The new icon has joined the original seven views and the placeholder has left them, so the
  // count is seven again.
  EXPECT_EQ(entry.subviews().size(), 7u);
  EXPECT_EQ(icon->presentationAlpha(), 1);
}

TEST_F(EntryBuild, AnIconForAnEntryWithoutAPlaceholderShowsAtOnceAsItCame) {
  storeIcon("a", 0, 200, 0);
  show(catalogue("1", quizzes({"a"}), ""));
  UIViewMenuCell& entry = entryNamed("a");
  // An unlikely frame, so that the test would notice if the entry moved the view to the usual icon
  // frame, as it does when it replaces a placeholder.
  auto icon = std::make_shared<ui::ImageView>(base::Rect{1, 2, 3, 4});
  entry.setIconImageView(icon);
  EXPECT_EQ(entry.getIconImageView(), icon.get());
  EXPECT_EQ(icon->frame(), (base::Rect{1, 2, 3, 4}));
  EXPECT_EQ(icon->presentationAlpha(), 1);
}

// An entry gives back the values it was made with, whatever they hold.
TEST_F(EntryBuild, AnEntryOfTextsGivesThemBackAsTheyWere) {
  show(catalogue("1", "", ""));
  // Behind frame and menu come identity, version, name, description, icon, settings and quiz. The
  // texts do not pass through XML here, so escaping, trimming or changing the bytes would show up
  // as a difference.
  const UIViewMenuCell entry(kRowFrame, menu(), "Tom & \"Jerry\"", "", "<name>", " two  spaces ", "http://a/?x=1&y=2",
                             "caf\xC3\xA9", "line\nbreak");
  EXPECT_EQ(entry.identity(), "Tom & \"Jerry\"");
  EXPECT_EQ(entry.version(), "");
  EXPECT_EQ(entry.name(), "<name>");
  EXPECT_EQ(entry.description(), " two  spaces ");
  EXPECT_EQ(entry.icon(), "http://a/?x=1&y=2");
  EXPECT_EQ(entry.settings(), "caf\xC3\xA9");
  EXPECT_EQ(entry.quiz(), "line\nbreak");
}

TEST_F(EntryBuild, AnEntryLogsItsEnd) {
  show(catalogue("1", "", ""));
  auto entry = std::make_shared<UIViewMenuCell>(kRowFrame, menu(), "i", "1", "n", "d", "", "", "");
  // The entry was never added to the menu, so this is its last owner unless the constructor left
  // another reference behind; in that case the line would not be logged here.
  entry.reset();
  EXPECT_TRUE(log_.contains("Dealloc UIViewMenuCell."));
}

}  // namespace
