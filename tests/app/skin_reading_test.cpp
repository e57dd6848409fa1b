/*
 * Feeds small XML menus to CatalogueSkin and checks what its readers return for a path of element
 * names. parseMenu puts a fragment inside menu/ui/table/cell, which is where a CatalogueSkin built
 * straight from the root starts reading, while belowUi starts two levels higher. Two parameterised
 * suites cover number reading and path lookup; the plain tests cover the attribute groups and the
 * label look made from them. Absent data must come back as empty text or zero, not as an error.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Classes/CatalogueSkin.h"
#include "platform/ui/label.h"
#include "tests/support/case_name.h"

namespace {

// The fragment is pasted in as it is, so a caller may pass several sibling elements or an empty
// string, which leaves an empty cell.
xml::XMLNode parseMenu(const std::string& cell) {
  return xml::XMLNode::parseString("<menu><ui><table><cell>" + cell + "</cell></table></ui></menu>", "menu");
}

// One attribute text and what each reader must make of it. The readers stop at different places:
// "1e2" is 100 as a number, 1 as a whole number, where the e ends the digits, and 100 as a line
// count, which reads the full number before cutting it.
struct NumberCase {
  const char* text;
  double number;
  std::int32_t wholeNumber;
  int lines;
  // GoogleTest finds this overload through the argument's type and prints the text in failure
  // messages instead of the struct's raw bytes.
  friend void PrintTo(const NumberCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }
};

class SkinNumberReading : public testing::TestWithParam<NumberCase> {};

TEST_P(SkinNumberReading, ReadsTheLeadingNumberOfTheText) {
  const NumberCase& c = GetParam();
  // The text is not escaped, so a case must not contain a double quote, an ampersand or a
  // less-than sign.
  const xml::XMLNode root = parseMenu(std::string("<probe value=\"") + c.text + "\"/>");
  const CatalogueSkin skin(root);
  // The text itself is never trimmed: " 12.5" keeps its blank here although the number readers
  // skip it.
  EXPECT_EQ(skin.text({"probe"}, 0), c.text);
  EXPECT_DOUBLE_EQ(skin.number({"probe"}, 0), c.number);
  EXPECT_EQ(skin.wholeNumber({"probe"}, 0), c.wholeNumber);
  EXPECT_EQ(skin.lines({"probe"}), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SkinNumberReading,
    testing::Values(NumberCase{"12.5", 12.5, 12, 12},  // fractions stay, except for whole numbers
                    NumberCase{" 12.5", 12.5, 12, 12},  // leading blanks are skipped
                    NumberCase{"7pt", 7, 7, 7},         // the number the text begins with
                    NumberCase{"2.9", 2.9, 2, 2},       // line counts are cut toward zero
                    NumberCase{"0.7", 0.7, 0, 0},
                    NumberCase{"-3", -3, -3, -3},       // signs reach the view unchanged
                    NumberCase{"-2.5", -2.5, -2, -2},
                    NumberCase{"5", 5, 5, 5},           // nothing is clamped
                    NumberCase{"1e2", 100, 1, 100},     // an exponent is part of a number only
                    NumberCase{"abc", 0, 0, 0},         // no number at the start reads as 0
                    NumberCase{"", 0, 0, 0}));

struct PathCase {
  const char* name;
  const char* cell;
  CatalogueSkin::Path path;
  // Counts the element's attributes from 0 in the order they are written.
  int position;
  const char* text;
  friend void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }
};

class SkinPathReading : public testing::TestWithParam<PathCase> {};

TEST_P(SkinPathReading, FindsTheValueByElementNamesAndAttributePosition) {
  const PathCase& c = GetParam();
  const xml::XMLNode root = parseMenu(c.cell);
  // A missing element, a position past the last attribute and an attribute with an empty value
  // give the same empty text, so a caller cannot tell them apart by the result.
  EXPECT_EQ(CatalogueSkin(root).text(c.path, c.position), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, SkinPathReading,
    testing::Values(
        PathCase{"NamesIgnoreCase", R"(<NAME><Shadow><COLOR r="0.5"/></Shadow></NAME>)", {"name", "shadow", "color"}, 0,
                 "0.5"},
        PathCase{"FirstOfTwoSiblings", R"(<color r="1"/><color r="2"/>)", {"color"}, 0, "1"},
        PathCase{"AttributesByPositionWhateverTheirNames", R"(<color z="9" a="8" red="7"/>)", {"color"}, 2, "7"},
        PathCase{"PositionPastTheLastAttribute", R"(<color r="1" g="0" b="0" a="1"/>)", {"color"}, 4, ""},
        PathCase{"MissingElement", R"(<name/>)", {"name", "font"}, 0, ""},
        PathCase{"OffsetOnlyBelowShadow", R"(<name><offset w="3" h="4"/><shadow/></name>)", {"name", "shadow", "offset"},
                 0, ""},
        PathCase{"TextKeptAsWritten", R"(<name><font n=" Helvetica " s="12"/></name>)", {"name", "font"}, 0,
                 " Helvetica "},
        PathCase{"DeeperThanAnySkinValueNamesNothing", R"(<a><b><c><d x="1"/></c></b></a>)", {"a", "b", "c", "d"}, 0,
                 ""},
        PathCase{"EmptyValueIsAValue", R"(<arrow><image file=""/></arrow>)", {"arrow", "image"}, 0, ""}),
    testsupport::CaseName());

TEST(SkinScopes, BelowUiTheSameRuleReadsTheTableTheToolbarAndTheRows) {
  const xml::XMLNode root = xml::XMLNode::parseString(R"(
      <menu><UI>
        <table><Coordinates x="0" y="44" w="320" h="416"/><color r="0.5" g="0.25" b="1" a="1"/>
          <cell><description><shadow><color r="0.1" g="0.2" b="0.3" a="0.4"><deeper x="1"/></color></shadow>
          </description></cell>
        </table>
        <toolbar><bar_style name=" black_opaque "/><tint_color r="1" g="0" b="0" a="1" extra="7"/></toolbar>
      </UI></menu>)",
                                                      "menu");
  const CatalogueSkin skin = CatalogueSkin::belowUi(root);
  EXPECT_EQ(skin.coordinates({"table", "coordinates"}), (base::Rect{0, 44, 320, 416}));
  // The path is written in lower case and the document mixes cases, as in UI and Coordinates:
  // names are matched without regard to case at each level, also when reading starts below ui.
  EXPECT_EQ(skin.color({"table", "color"}), (base::Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(skin.text({"toolbar", "bar_style"}, 0), " black_opaque ");
  EXPECT_EQ(skin.color({"toolbar", "tint_color"}), (base::Color{1, 0, 0, 1}));
  EXPECT_EQ(skin.color({"table", "cell", "description", "shadow", "color"}), (base::Color{0.1f, 0.2f, 0.3f, 0.4f}));
  // The element exists and has an attribute, yet reads as empty. It lies four elements below the
  // cell, the same depth as d in the DeeperThanAnySkinValueNamesNothing case; three below the cell
  // is still read.
  EXPECT_EQ(skin.text({"table", "cell", "description", "shadow", "color", "deeper"}, 0), "");

  // The rows' skin reads the same element below ui/table/cell, and nothing below ui alone.
  const CatalogueSkin rows(root);
  EXPECT_EQ(rows.color({"description", "shadow", "color"}), skin.color({"table", "cell", "description", "shadow", "color"}));
  EXPECT_EQ(rows.text({"toolbar", "bar_style"}, 0), "");
}

// Position alone decides which value is which, and a fifth attribute is ignored. Values are not
// clamped, so a colour channel of 5 or -1 and a negative height come back as written.
TEST(SkinGroups, ReadEachAttributeGroupInPositionOrder) {
  const xml::XMLNode root = parseMenu(R"(
      <icon><coordinates x="10" y="12.5" w="57" h="-57" extra="99"/></icon>
      <color r="1" g="0.25" b="5" a="-1" extra="0"/>
      <name><shadow><offset w="3" h="-2"/></shadow><font name="Helvetica-Bold" size="12.7"/></name>)");
  const CatalogueSkin skin(root);
  EXPECT_EQ(skin.coordinates({"icon", "coordinates"}), (base::Rect{10, 12.5f, 57, -57}));
  EXPECT_EQ(skin.color({"color"}), (base::Color{1, 0.25f, 5, -1}));
  EXPECT_EQ(skin.offset({"name", "shadow", "offset"}), (base::Size{3, -2}));
  const graphics::Font font = skin.font({"name", "font"});
  EXPECT_EQ(font.name(), "Helvetica-Bold");
  // The size 12.7 is cut to 12, not rounded to 13.
  EXPECT_EQ(font.size(), 12);
}

// The attribute names differ from those in SkinGroups (width for w, red for r), which must not
// matter. The fractions tell cutting from rounding: 2.9 lines become 2 and a size of 14.9 becomes
// 14.
constexpr const char* kStatusElement = R"(
    <status>
      <coordinates x="1" y="2" width="3" height="4"/>
      <lines count="2.9"/>
      <font name="Helvetica-Oblique" size="14.9"/>
      <color red="1" green="0" blue="0" alpha="0.5"/>
      <shadow>
        <color red="0" green="0" blue="1" alpha="1"/>
        <offset width="3" height="-2"/>
      </shadow>
    </status>)";

TEST(SkinLabelStyle, SetsTheFiveStyleValuesOfTheLabelElementAndNothingElse) {
  const xml::XMLNode root = parseMenu(kStatusElement);
  ui::Label label({5, 6, 7, 8});
  label.setText("Downloading...");
  label.setLineBreakMode(graphics::LineBreakMode::wordWrap);
  const CatalogueLabelLook look = CatalogueSkin(root).labelLook("status");
  // The look carries the frame beside the style, and applying the style does not move the label.
  // Whoever wants the skin's frame has to set it separately.
  look.style.applyTo(label);

  EXPECT_EQ(look.frame, (base::Rect{1, 2, 3, 4}));
  EXPECT_EQ(label.numberOfLines(), 2);
  EXPECT_EQ(label.font().name(), "Helvetica-Oblique");
  EXPECT_EQ(label.font().size(), 14);
  EXPECT_EQ(label.textColor(), (base::Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(label.shadowColor(), (base::Color{0, 0, 1, 1}));
  EXPECT_EQ(label.shadowOffset(), (base::Size{3, -2}));

  EXPECT_EQ(label.frame(), (base::Rect{5, 6, 7, 8}));
  EXPECT_EQ(label.text(), "Downloading...");
  EXPECT_EQ(label.lineBreakMode(), graphics::LineBreakMode::wordWrap);
  // Alignment and background were not set above, so these two lines expect the label's initial
  // values to have survived.
  EXPECT_EQ(label.textAlignment(), graphics::TextAlignment::left);
  EXPECT_EQ(label.backgroundColor(), base::Color::white());
}

TEST(SkinLabelStyle, AMissingSkinReadsAsZeroAndStillStyles) {
  // Three degrees of absence: a node without a document, a menu with an empty cell, and a status
  // element whose children carry no attributes. They must give the same style.
  for (const xml::XMLNode& root : {xml::XMLNode(), parseMenu(""), parseMenu("<status><lines/><font/></status>")}) {
    ui::Label label;
    CatalogueSkin(root).labelLook("status").style.applyTo(label);
    EXPECT_EQ(label.numberOfLines(), 0);
    // A size of 0 draws at the system size rather than not at all.
    EXPECT_EQ(label.font().size(), graphics::Font::kSystemFontSize);
    EXPECT_EQ(label.textColor(), base::Color::clear());
    EXPECT_EQ(label.shadowColor(), base::Color::clear());
    EXPECT_EQ(label.shadowOffset(), (base::Size{0, 0}));
  }
}

}  // namespace
