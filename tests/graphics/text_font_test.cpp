/*
 * Pins how font names found in documents become installed faces, and how Font behaves as a value.
 * Font::named keeps the requested name and size, while family, weight and slant report the face
 * that was resolved. The later tests use measureText to see that a font really draws and that its
 * size sets the line height. The expected families and metrics depend on the Liberation and DejaVu
 * fonts being the ones found.
 */
#include <gtest/gtest.h>

#include "platform/graphics/font.h"
#include "platform/graphics/text_layout.h"

namespace graphics {
namespace {

// name is what a document asks for; the other fields describe the face expected in return.
struct FontCase {
  const char* name;
  const char* family;
  FontWeight weight;
  FontSlant slant;
};

TEST(Font, DocumentNamesResolveToInstalledFamiliesAndWeights) {
  const FontCase cases[] = {
      {"Helvetica", "Liberation Sans", FontWeight::regular, FontSlant::upright},
      {"Helvetica-Bold", "Liberation Sans", FontWeight::bold, FontSlant::upright},
      {"Helvetica-BoldOblique", "Liberation Sans", FontWeight::bold, FontSlant::italic},
      {"HelveticaNeue-Bold", "Liberation Sans", FontWeight::bold, FontSlant::upright},
      {"Arial", "Liberation Sans", FontWeight::regular, FontSlant::upright},
      {"ArialMT", "Liberation Sans", FontWeight::regular, FontSlant::upright},
      {"Arial-BoldMT", "Liberation Sans", FontWeight::bold, FontSlant::upright},
      {"Arial-ItalicMT", "Liberation Sans", FontWeight::regular, FontSlant::italic},
      {"TimesNewRomanPSMT", "Liberation Serif", FontWeight::regular, FontSlant::upright},
      {"TimesNewRomanPS-BoldItalicMT", "Liberation Serif", FontWeight::bold, FontSlant::italic},
      {"Times New Roman", "Liberation Serif", FontWeight::regular, FontSlant::upright},
      {"Courier-Bold", "Liberation Mono", FontWeight::bold, FontSlant::upright},
      {"Georgia", "DejaVu Serif", FontWeight::regular, FontSlant::upright},
      // DejaVu Serif has no italic face of its own: the upright one is slanted.
      {"Georgia-Italic", "DejaVu Serif", FontWeight::regular, FontSlant::oblique},
      {"Verdana-Bold", "DejaVu Sans", FontWeight::bold, FontSlant::upright},
      // No such face among the app's fonts, whatever the machine has: a sans stands in, at
      // its one weight below bold.
      {"MarkerFelt-Thin", "DejaVu Sans", FontWeight::regular, FontSlant::upright},
      {"MarkerFelt-Wide", "DejaVu Sans", FontWeight::regular, FontSlant::upright},
      {"NoSuchFont", "DejaVu Sans", FontWeight::regular, FontSlant::upright},
      {"monospace", "DejaVu Sans Mono", FontWeight::regular, FontSlant::upright},
      {"", "Liberation Sans", FontWeight::regular, FontSlant::upright},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Font font = Font::named(c.name, 16);
    EXPECT_EQ(font.name(), c.name);
    EXPECT_EQ(font.size(), 16);
    EXPECT_EQ(font.family(), c.family);
    EXPECT_EQ(font.weight(), c.weight);
    EXPECT_EQ(font.slant(), c.slant);
  }
}

TEST(Font, SystemFontsAreHelvetica) {
  EXPECT_EQ(Font().name(), "Helvetica");
  EXPECT_EQ(Font().size(), 17);
  EXPECT_EQ(Font::system(12).family(), "Liberation Sans");
  EXPECT_EQ(Font::boldSystem(12).weight(), FontWeight::bold);
  // withSize must carry the name over, since equality looks at name and size.
  EXPECT_EQ(Font::system(12).withSize(20), Font::system(20));
}

TEST(Font, FontsOfOneNameAndSizeAreEqualValues) {
  EXPECT_EQ(Font::named("Arial", 12), Font::named("Arial", 12));
  EXPECT_FALSE(Font::named("Arial", 12) == Font::named("Arial", 13));
  // Both names resolve to upright, regular Liberation Sans, yet the fonts differ: equality goes by
  // the requested name, not by the resolved face.
  EXPECT_FALSE(Font::named("Arial", 12) == Font::named("ArialMT", 12));
}

TEST(Font, ANameWithBlanksStillGivesAFontThatDraws) {
  // Stray blanks, lower case and names made of hyphens with little or nothing before them: none
  // may leave the font without a family.
  for (const char* name : {" Helvetica", "Helvetica ", "helvetica-bold", "-", "---Bold"}) {
    SCOPED_TRACE(name);
    const Font font = Font::named(name, 14);
    EXPECT_FALSE(font.family().empty());
    // A width above 10 for four letters at size 14 shows that glyphs were measured; the 200 x 100
    // box leaves ample room for them.
    EXPECT_GT(measureText("Quiz", font, {200, 100}, LineBreakMode::tailTruncation).width, 10);
  }
}

TEST(Font, SizesSetTheLineHeightInPoints) {
  // The 500 x 500 box is far larger than two letters, so nothing wraps and the height is that of a
  // single line.
  const float small = measureText("Ag", Font::named("Helvetica", 10), {500, 500}, LineBreakMode::wordWrap).height;
  const float large = measureText("Ag", Font::named("Helvetica", 20), {500, 500}, LineBreakMode::wordWrap).height;
  // Liberation Sans: ascent and descent make 1.117 em; at 72 dpi one point is one unit.
  EXPECT_NEAR(small, 11.17, 0.05);
  // Height grows in step with size: 20 * 1.117 = 22.34, twice the 11.17 of size 10.
  EXPECT_NEAR(large, 2 * small, 0.1);
}

TEST(Font, ASizeOfZeroOrLessGivesTheSystemSize) {
  // Zero and a negative size are separate cases, and both must fall back.
  for (float size : {0.0f, -3.0f}) {
    SCOPED_TRACE(size);
    const Font font = Font::named("Helvetica", size);
    EXPECT_EQ(font.size(), Font::kSystemFontSize);
    // The fallback has to reach the measuring too, not just size(): 17 * 1.117 is about 18.99, the
    // height of one line at the system size.
    EXPECT_NEAR(measureText("Ag", font, {500, 500}, LineBreakMode::wordWrap).height, 17 * 1.117, 0.05);
  }
}

}  // namespace
}  // namespace graphics
