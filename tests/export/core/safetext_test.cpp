// Names come from the user's files; whatever they hold must reach the page as text, never as markup
// or script.
#include "export/core/pagetext.h"
#include "export/core/safetext.h"

#include <gtest/gtest.h>

namespace {

// One name with each character the escapers treat specially, &, ', ", <, >, a backslash, and an é
// that all of them must leave alone.
const QString kAwkward = QString::fromUtf8("Tom & Jerry's \"best\" <cut> a\\b \xC3\xA9t\xC3\xA9");

TEST(SafeText, MarkupUsesCharacterReferences) {
  EXPECT_EQ(exporter::escapeMarkup(kAwkward),
            QString::fromUtf8(
                "Tom &amp; Jerry&#39;s &quot;best&quot; &lt;cut&gt; a&#92;b \xC3\xA9t\xC3\xA9"));
}

TEST(SafeText, ScriptStringsUseHexEscapes) {
  EXPECT_EQ(exporter::escapeScriptString(kAwkward),
            QString::fromUtf8(
                "Tom \\x26 Jerry\\x27s \\x22best\\x22 \\x3Ccut\\x3E a\\x5Cb \xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(exporter::escapeScriptString("two\nlines"), "two\\u000alines");
}

TEST(SafeText, CssUrlEscapesBlanksAndParentheses) {
  // Blanks and parentheses become CSS hex escapes, each ended by a blank so the next character is
  // not read as more hex: "(1)" gives "\28 1\29 ".
  EXPECT_EQ(exporter::escapeCssUrl("media/My clip (1)_trailer.jpg"),
            "media/My\\20 clip\\20 \\28 1\\29 _trailer.jpg");
}

TEST(SafeText, UrlNamesEncodeOnlyPercentHashQuestionMarkBackslashAndControls) {
  // "%" is encoded too, so "%23" gives "%2523", while "#" gives "%23" and "?" "%3F".
  EXPECT_EQ(exporter::encodeUrlName("%23#?"), "%2523%23%3F")
      << "an existing escape is not taken as one";
  EXPECT_EQ(exporter::encodeUrlName("back\\slash\\"), "back%5Cslash%5C");
  // Characters below 0x20 and 0x7F each become % with two upper-case hex digits, so no line break
  // or tab survives.
  EXPECT_EQ(exporter::encodeUrlName(QString::fromUtf8("a\nb\rc\td\x01"
                                                      "e\x1f"
                                                      "f\x7f")),
            "a%0Ab%0Dc%09d%01e%1Ff%7F");
  // Of the awkward name only the backslash changes; markup and script characters are left to the
  // other escapers.
  EXPECT_EQ(exporter::encodeUrlName(kAwkward),
            QString::fromUtf8("Tom & Jerry's \"best\" <cut> a%5Cb \xC3\xA9t\xC3\xA9"));
}

TEST(SafeText, PlainNamesAreUntouched) {
  const QString plain = QString::fromUtf8("My clip \xC3\xA9t\xC3\xA9_2009.mov");
  EXPECT_EQ(exporter::escapeMarkup(plain), plain);
  EXPECT_EQ(exporter::escapeScriptString(plain), plain);
  EXPECT_EQ(exporter::encodeUrlName(plain), plain);
}

exporter::EmbedInputs awkwardEmbed(int mode) {
  exporter::EmbedInputs in;
  in.embedMode = exporter::embedModeOf(mode);
  in.movieFileName = kAwkward + ".mov";
  in.imageMovieName = "Tom & Jer_";
  in.quelmMovieName = "Tom & Jer_KVR.mov";
  in.cellWidth = 10;
  in.cellHeight = 10;
  return in;
}

TEST(SafeText, EmbedScriptKeepsItsStringsClosed) {
  // Modes 0 to 2, each of the three embed modes, must keep every quote and bracket of the name
  // escaped.
  for (int mode = 0; mode <= 2; ++mode) {
    const QString script = exporter::buildEmbedText(awkwardEmbed(mode));
    EXPECT_FALSE(script.contains("Jerry's")) << mode;
    EXPECT_FALSE(script.contains("<cut>")) << mode;
    EXPECT_FALSE(script.contains("&")) << mode;
    // The href is URL-encoded first, turning the backslash into %5C, then escaped for script, so &
    // ' " < > appear as \x escapes and %5C stays.
    EXPECT_TRUE(
        script.contains("'href','Tom \\x26 Jerry\\x27s \\x22best\\x22 \\x3Ccut\\x3E a%5Cb "))
        << mode;
  }
  // Inside the inline list the name is XML first: "&" becomes "&amp;", whose "&" the script
  // escapes.
  EXPECT_TRUE(exporter::buildEmbedText(awkwardEmbed(0))
                  .contains("<targetmovie>Tom \\x26amp; Jerry\\x26#39;s"));
}

// Lines of the page and the list end in CR, and the writer adds one LF at the very end: a line
// feed anywhere in their texts is a file name's own, standing raw.
TEST(SafeText, LineBreakInANameIsEncodedWhereverTheNameIsAUrl) {
  const QString name = "Take\n1";
  exporter::PageInputs in;
  in.title = "Take";
  in.backgroundColor = "FFFFFF";
  in.pictureWidth = 20;
  in.pictureHeight = 20;
  in.imageMovieName = name + "_";
  in.cells = exporter::tableSlices(5, 5, 10, 10, 20, 20);
  for (int mode = 0; mode <= 2; ++mode) {
    exporter::EmbedInputs embed;
    embed.embedMode = exporter::embedModeOf(mode);
    embed.movieFileName = name + ".mov";
    embed.imageMovieName = name + "_";
    embed.quelmMovieName = name + "_KVR.mov";
    in.movieCellScript = exporter::buildEmbedText(embed);
    // The script's lines end in CR only, so a raw LF here could only come from the name.
    EXPECT_FALSE(in.movieCellScript.contains('\n')) << mode;
    EXPECT_TRUE(in.movieCellScript.contains("'href','Take%0A1.mov',")) << mode;
    EXPECT_TRUE(in.movieCellScript.contains("'media/Take%0A1_5.jpg'")) << mode;

    // The table page and the style sheet page must carry the encoded LF in their picture URLs as
    // well.
    const QString table = exporter::buildTablePageText(in);
    EXPECT_FALSE(table.contains('\n')) << mode;
    EXPECT_TRUE(table.contains("<img src=\"media/Take%0A1_1.jpg\"")) << mode;
    const QString styleSheet = exporter::buildStyleSheetPageText(in);
    EXPECT_FALSE(styleSheet.contains('\n')) << mode;
    EXPECT_TRUE(styleSheet.contains("url(media/Take%0A1_trailer.jpg)")) << mode;
  }
  // The movie list also names the movie by URL, so its target gets %0A.
  const QString list = exporter::buildMovieListText(name + ".mov", false, false);
  EXPECT_FALSE(list.contains('\n'));
  EXPECT_TRUE(list.contains("<targetmovie>Take%0A1.mov</targetmovie>"));
}

TEST(SafeText, PageAndListEscapeNames) {
  exporter::PageInputs in;
  in.title = "a<b>&c";
  in.backgroundColor = "FFFFFF";
  in.pictureWidth = 20;
  in.pictureHeight = 20;
  in.imageMovieName = "x\"y_";
  in.cells = exporter::tableSlices(5, 5, 10, 10, 20, 20);
  const QString page = exporter::buildTablePageText(in);
  // The title is markup, so <, > and & become entities.
  EXPECT_TRUE(page.contains("<title>a&lt;b&gt;&amp;c</title>"));
  // The image name sits in a double-quoted attribute, so its " becomes &quot;.
  EXPECT_TRUE(page.contains("<img src=\"media/x&quot;y_1.jpg\""));

  // The list's target is XML, so & < > get entities there too.
  EXPECT_TRUE(exporter::buildMovieListText("a&b<c>.mov", false, false)
                  .contains("<targetmovie>a&amp;b&lt;c&gt;.mov</targetmovie>"));
}

} // namespace
