/*
 * Checks how every name of an export comes from the movie's file name. exportName keeps the text
 * before the first dot, cut to ten characters. ImageMovieName and QuelmMovieName add fixed endings
 * to that result. CheckName gives the uncut text for the page title, pageFileName gives the page's
 * file name, and templateName maps each embed mode to a template.
 */
#include "export/core/exportnames.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a movie file name with the export name expected from it; the other two names are
// then checked against that expected name plus their endings.
struct NameCase {
  const char *label;
  QString movieFile;
  QString exportName;
};

// Lets the test framework print a case by its label in failure messages rather than as raw bytes.
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.label; }

class ExportNames : public testing::TestWithParam<NameCase> {};

TEST_P(ExportNames, DerivesEveryNameFromTheMovieFile) {
  const NameCase &c = GetParam();
  // The derived names are built from the computed name, not the expected one, so a wrong cut shows
  // up in the first check and is not repeated in the other two.
  const QString name = exporter::exportName(c.movieFile);
  EXPECT_EQ(name, c.exportName);
  EXPECT_EQ(exporter::ImageMovieName(name), c.exportName + "_");
  EXPECT_EQ(exporter::QuelmMovieName(name), c.exportName + "_KVR.mov");
}

// Eleven copies of a character that takes two bytes in UTF-8. Cutting to ten characters leaves 10
// of them, while a cut by bytes would leave 5.
const QString elevenE = QString(11, QChar(0x00E9));
const QString tenE = QString(10, QChar(0x00E9));
// One character outside the basic plane: two UTF-16 units.
const QString clapper = QString::fromUtf8("\xF0\x9F\x8E\xAC");

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ExportNames,
    testing::Values(
        NameCase{"FirstDotEndsTheName", "clip.final.mov", "clip"},
        NameCase{"LongNameCutToTen", "Vacances_ete_2009.mov", "Vacances_e"},
        NameCase{"TenCharactersKept", "summer2008.mov", "summer2008"},
        NameCase{"CountsCharactersNotBytes", elevenE + ".mov", tenE},
        NameCase{"NoDotTakesWholeNameCut", "a_movie_without_dot", "a_movie_wi"},
        NameCase{"LeadingDotGivesEmptyName", ".mov", ""},
        NameCase{"BlankIsKept", "My clip.mov", "My clip"},
        // A character outside the basic plane counts once and is never split.
        NameCase{"SurrogatePairCountsOnce", clapper + "123456789abc.mov", clapper + "123456789"}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.label); });
// clang-format on

TEST(ExportNames, TenEAccentsAreTwentyBytes) {
  // Ten kept characters at two bytes each give 20 bytes, which shows the cut counted characters.
  EXPECT_EQ(exporter::exportName(elevenE + ".mov").toUtf8().size(), 20);
}

TEST(CheckName, TextBeforeTheFirstDot) {
  EXPECT_EQ(exporter::CheckName("trip.final.mov"), "trip");
  EXPECT_EQ(exporter::CheckName("nodot"), "nodot");
  EXPECT_EQ(exporter::CheckName(".hidden"), "");
  EXPECT_EQ(exporter::CheckName(""), "");
  // The page title is not shortened, unlike the export name.
  EXPECT_EQ(exporter::CheckName("Vacances_ete_2009.mov"), "Vacances_ete_2009");
}

TEST(PageFileName, ChosenNameUpToItsDotPlusHtml) {
  EXPECT_EQ(exporter::pageFileName("index.html"), "index.html");
  // Only the text before the dot is kept, so "site.htm" becomes "site" plus ".html".
  EXPECT_EQ(exporter::pageFileName("site.htm"), "site.html");
  EXPECT_EQ(exporter::pageFileName("a_very_long_page_name.html"), "a_very_long_page_name.html");
  EXPECT_EQ(exporter::pageFileName("page"), "page.html");
}

// The names are looked up by embed mode; values that are not one of the three modes map to an
// empty name.
TEST(TemplateName, ByEmbedMode) {
  EXPECT_EQ(exporter::templateName(exporter::InternalList), "url_int");
  EXPECT_EQ(exporter::templateName(exporter::ExternalList), "url_ext");
  EXPECT_EQ(exporter::templateName(exporter::ChainedMovies), "url_start");
  // The embed pop-up with no selection, or an item past the modes.
  EXPECT_EQ(exporter::templateName(exporter::embedModeOf(3)), "");
  EXPECT_EQ(exporter::templateName(exporter::embedModeOf(-1)), "");
}

} // namespace
