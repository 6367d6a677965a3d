// The expected texts below are written line by line from the page format, not taken from the
// program's output; a change to any byte of a page is a change to what users publish.
#include "export/core/pagetext.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using exporter::EmbedInputs;
using exporter::PageInputs;

// Lines joined by CR, each one ending in CR.
QString crLines(std::initializer_list<const char *> lines) {
  // Every line gets its own CR, the last one too, so pieces made this way can be joined with +
  // without adding separators.
  QString text;
  for (const char *line : lines)
    text += QString::fromUtf8(line) + "\r";
  return text;
}

const char *const kDoctype = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                             "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";

// First lines of every page, up to and including the title; the title goes in as given, so callers
// pass only text with nothing to escape.
QString headA(const char *title) {
  return crLines({kDoctype, "<html xmlns= \"http://www.w3.org/1999/xhtml\">", "<head>",
                  "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\" />",
                  "<meta name=\"generator\" content=\"Kelvory\"/>"}) +
         "<title>" + QString::fromUtf8(title) + "</title>\r";
}

// Rest of the head shared by both page kinds: ismobile is set only for mobile WebKit browsers, the
// movie cell script branches on it, then media/AC_QuickTime.js is loaded and the head closes.
const QString kHeadB = crLines({
    "<script type=\"text/javascript\" charset=\"utf-8\">",
    "if (navigator.userAgent.match(/AppleWebKit/i) && navigator.userAgent.match(/Mobile/i)) {",
    "var ismobile = true;",
    "}",
    "</script>",
    "<script src=\"media/AC_QuickTime.js\" language=\"JavaScript\" "
    "type=\"text/javascript\"></script>",
    "</head>",
});

// The branch taken on mobile: cell 5's still picture, 320 by 256, linking straight to clip.mov;
// its last parameter has no trailing comma, unlike the embed parameters in movieCellScript.
const QString kFallback = crLines({
    "QT_WriteOBJECT_XHTML(",
    "'media/clip_5.jpg', '320', '256','',",
    "'href','clip.mov',",
    "'target', 'myself', ",
    "'controller', 'false', ",
    "'autoplay', 'false', ",
    "'cache', 'false', ",
    "'kioskmode', 'true' ",
    ");",
});

// Builds a whole movie cell script for embedInputs' names: the common opening lines, which embed
// clip_KVR.mov at the cell size, then the mode's own lines passed in, then the mobile fallback and
// the closing lines.
QString movieCellScript(const QString &modeLineAndClose) {
  return crLines({"<script language=\"JavaScript\" type=\"text/javascript\">", "if (!ismobile){",
                  "QT_WriteOBJECT_XHTML(", "'media/clip_KVR.mov', '320', '256','',",
                  "'controller', 'false', ", "'autoplay', 'false', ", "'cache', 'false', ",
                  "'kioskmode', 'true', "}) +
         modeLineAndClose + crLines({"}else{"}) + kFallback +
         crLines({"}", "</script>", "<noscript>Please enable javascript</noscript>"});
}

// Internal list: the whole movie list inline in one parameter, with controller true and
// protectmovie false from embedInputs' defaults, then ");" on a line of its own.
const QString kMode0ControllerOn = movieCellScript(crLines(
    {"'MovieQTList','<movielist><targetmovie>clip.mov</targetmovie><controller>true</controller>"
     "<protectmovie>false</protectmovie></movielist> />'",
     ");"}));

// External list: qtnext1 opens clip_KVR.mov in place with controller and autoplay off, qtnext2
// goes back to the first with goto1; neither flag appears.
const QString kMode1 = movieCellScript(crLines(
    {"'qtnext1','<clip_KVR.mov>T<myself>E<controller=false autoplay=false>','qtnext2','goto1',"
     "'allowembedtagoverrides','true'",
     ");"}));

// Chained movies: clip.mov first, with the controller flag and autoplay on, then clip_KVR.mov;
// unlike the other modes, ");" closes this same line.
const QString kMode2ControllerOn = movieCellScript(crLines(
    {"'qtnext1','<clip.mov>T<myself>E<controller=true "
     "autoplay=true>','qtnext2','<clip_KVR.mov>T<myself>"
     "E<controller=false autoplay=false>','qtnext3','goto1','allowembedtagoverrides','true');"}));

// Inputs for the mode tests; the 320 by 256 cell matches the fallback's size and the movie cell of
// tablePageInputs.
EmbedInputs embedInputs(int mode, bool controller = true, bool protect = false) {
  EmbedInputs in;
  in.embedMode = exporter::embedModeOf(mode);
  in.controller = controller;
  in.protect = protect;
  in.movieFileName = "clip.mov";
  in.imageMovieName = "clip_";
  in.quelmMovieName = "clip_KVR.mov";
  in.cellWidth = 320;
  in.cellHeight = 256;
  return in;
}

PageInputs tablePageInputs(const QString &script) {
  PageInputs in;
  in.title = "clip";
  in.backgroundColor = "000000";
  in.pictureWidth = 640;
  in.pictureHeight = 480;
  in.imageMovieName = "clip_";
  // A 320 by 256 movie cell at 160,120 in a 640 by 480 picture splits it into a 3 by 3 grid:
  // columns 160, 320 and 640 - 160 - 320 = 160, rows 120, 256 and 480 - 120 - 256 = 104, with the
  // movie in the middle, cell 5.
  in.cells = exporter::tableSlices(160, 120, 320, 256, 640, 480);
  in.movieCellScript = script;
  return in;
}

QString expectedTablePage(const QString &script) {
  // An outer table fills the window and centres the picture's table, whose nine cells are numbered
  // row by row as media/clip_N.jpg; cell 5 holds the script between the embed comments.
  return headA("clip") + kHeadB +
         crLines({"<body bgcolor=\"#000000\" link=\"#cc9966\" vlink=\"#cc9966\" leftmargin=\"0\" "
                  "marginheight=\"0\" "
                  "marginwidth=\"0\" topmargin=\"0\">",
                  "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\" "
                  "height=\"100%\">",
                  "<tr><td valign=\"middle\" align=\"center\">",
                  "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"640\" "
                  "height=\"480\">",
                  "<tr><td><img src=\"media/clip_1.jpg\" alt=\"\" width=\"160\" height=\"120\" "
                  "border=\"0\" "
                  "/></td>",
                  "<td><img src=\"media/clip_2.jpg\" alt=\"\" width=\"320\" height=\"120\" "
                  "border=\"0\" /></td>",
                  "<td><img src=\"media/clip_3.jpg\" alt=\"\" width=\"160\" height=\"120\" "
                  "border=\"0\" /></td>",
                  "</tr>",
                  "<tr><td><img src=\"media/clip_4.jpg\" alt=\"\" width=\"160\" height=\"256\" "
                  "border=\"0\" "
                  "/></td>",
                  "<td><!-- Start of movie embed -->"}) +
         script +
         crLines({"</td><!-- End of movie embed -->",
                  "<td><img src=\"media/clip_6.jpg\" alt=\"\" width=\"160\" height=\"256\" "
                  "border=\"0\" /></td>",
                  "</tr>",
                  "<tr><td><img src=\"media/clip_7.jpg\" alt=\"\" width=\"160\" height=\"104\" "
                  "border=\"0\" "
                  "/></td>",
                  "<td><img src=\"media/clip_8.jpg\" alt=\"\" width=\"320\" height=\"104\" "
                  "border=\"0\" /></td>",
                  "<td><img src=\"media/clip_9.jpg\" alt=\"\" width=\"160\" height=\"104\" "
                  "border=\"0\" /></td>",
                  "</tr>", "</table>", "</td></tr>", "</table>", "</body>"}) +
         "</html>";
}

PageInputs styleSheetPageInputs(const QString &script) {
  PageInputs in;
  in.title = "clip";
  in.backgroundColor = "1A2B3C";
  in.pictureWidth = 800;
  in.pictureHeight = 600;
  in.imageMovieName = "clip_";
  // The style sheet page has no grid: the picture is #page's background media/clip_trailer.jpg,
  // and the movie is one block at left 0, top 0, as wide as the cell.
  in.cells = exporter::styleSheetSlices(0, 0, 320, 256);
  in.movieCellScript = script;
  return in;
}

QString expectedStyleSheetPage(const QString &script) {
  // The style block sits between headA and kHeadB; the background colour goes into body's
  // background-color, the picture's 800 by 600 into #page's width and height.
  return headA("clip") +
         crLines(
             {"<style type=\"text/css\" media=\"screen\"><!--",
              "body { color: #e8f1fc; font-size: 1.2em; font-family: \"Zapf Chancery\", \"Comic "
              "Sans MS\", "
              "cursive; "
              "background-color: #1A2B3C; background-repeat: no-repeat; background-attachment: "
              "fixed; "
              "background-position: center top; text-align: center; margin: 0; padding: 0; }",
              "#page    { background-image: url(media/clip_trailer.jpg); background-repeat: "
              "no-repeat; "
              "text-align: left; margin: 0 auto 0; padding: 0; width: 800px     ; height: 600px; }",
              "--></style>"}) +
         kHeadB +
         crLines(
             {"<body>", " <div id=\"page\">", "", "<!-- Start of movie embed -->",
              " <div style=\"width: 320px; left: 0px; top: 0px; position: relative; visibility: "
              "visible;\">"}) +
         script +
         crLines({"  </div>", "<!-- End of movie embed -->", "", " </div>", "", "</body>"}) +
         "</html>";
}

// A mode number for embedModeOf, a label for gtest, and the exact script that mode must produce.
struct ModeCase {
  const char *label;
  int mode;
  QString script;
};

void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.label; }

class EmbedModes : public testing::TestWithParam<ModeCase> {};

// Each mode's script must match byte for byte; mode 3 lies outside the three modes and must give
// empty text, so its pages have nothing between the embed comments.
TEST_P(EmbedModes, MovieCellScript) {
  EXPECT_EQ(exporter::buildEmbedText(embedInputs(GetParam().mode)), GetParam().script);
}

// The same script must come back unchanged inside a whole table page, checked against the page
// built by hand around the expected script.
TEST_P(EmbedModes, WholeTablePage) {
  const QString script = exporter::buildEmbedText(embedInputs(GetParam().mode));
  EXPECT_EQ(exporter::buildTablePageText(tablePageInputs(script)),
            expectedTablePage(GetParam().script));
}

TEST_P(EmbedModes, WholeStyleSheetPage) {
  const QString script = exporter::buildEmbedText(embedInputs(GetParam().mode));
  EXPECT_EQ(exporter::buildStyleSheetPageText(styleSheetPageInputs(script)),
            expectedStyleSheetPage(GetParam().script));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, EmbedModes,
    testing::Values(
        ModeCase{"InternalList", 0, kMode0ControllerOn},
        ModeCase{"ExternalList", 1, kMode1},
        ModeCase{"ChainedMovies", 2, kMode2ControllerOn},
        ModeCase{"OutsideTheModes", 3, QString()}),
    [](const testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.label); });
// clang-format on

TEST(EmbedText, FlagsOffInTheInternalList) {
  // Controller and protect both off in the internal list; the second call turns only protect on.
  const QString text = exporter::buildEmbedText(embedInputs(0, false, false));
  EXPECT_TRUE(text.contains("<controller>false</controller><protectmovie>false</protectmovie>"));
  EXPECT_TRUE(exporter::buildEmbedText(embedInputs(0, false, true))
                  .contains("<protectmovie>true</protectmovie>"));
}

TEST(EmbedText, ExternalListIgnoresBothFlags) {
  // All four flags set one way or the other must give identical text.
  EXPECT_EQ(exporter::buildEmbedText(embedInputs(1, false, false)),
            exporter::buildEmbedText(embedInputs(1, true, true)));
}

TEST(EmbedText, ChainedMoviesControllerOff) {
  // Turning the controller off changes only that setting of clip.mov in the chain; its autoplay
  // stays true.
  EXPECT_TRUE(exporter::buildEmbedText(embedInputs(2, false))
                  .contains("'<clip.mov>T<myself>E<controller=false autoplay=true>'"));
}

// The plug-in reads a chained movie's URL up to its first ">": angle brackets of a name are
// encoded there, while the phone fallback's link keeps them as script escapes.
TEST(EmbedText, AngleBracketsOfANameAreEncodedInTheChain) {
  // External list mode names only the quelm movie in its chain, so only that name's "<" is checked
  // first.
  EmbedInputs in = embedInputs(1, false);
  in.movieFileName = "Trailer <v2>.mov";
  in.imageMovieName = "Trailer <v_";
  in.quelmMovieName = "Trailer <v_KVR.mov";
  // The "<" in the name becomes %3C, while the brackets that enclose the URL stay as they are.
  EXPECT_TRUE(exporter::buildEmbedText(in).contains(
      "'qtnext1','<Trailer %3Cv_KVR.mov>T<myself>E<controller=false autoplay=false>',"));
  in.embedMode = exporter::ChainedMovies;
  // Chained mode names the movie file as well, so its ">" shows up encoded as %3E.
  const QString chained = exporter::buildEmbedText(in);
  EXPECT_TRUE(chained.contains(
      "'qtnext1','<Trailer %3Cv2%3E.mov>T<myself>E<controller=false autoplay=true>','qtnext2',"
      "'<Trailer %3Cv_KVR.mov>T<myself>E<controller=false autoplay=false>',"));
  // In the href the name is a script string, so its brackets become \x3C and \x3E instead.
  EXPECT_TRUE(chained.contains("'href','Trailer \\x3Cv2\\x3E.mov',"));
}

TEST(TablePage, TopRowEmptyLeavesTwoRows) {
  PageInputs in = tablePageInputs("S\r");
  // With the cell at 0,0 the top row and left column have height and width 0 and are left out,
  // leaving cells 5, 6, 8 and 9 under their own numbers: 640 - 320 = 320 wide, and 480 - 256 = 224
  // high below.
  in.cells = exporter::tableSlices(0, 0, 320, 256, 640, 480);
  const QString expectedRows = crLines(
      {"<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"640\" height=\"480\">",
       "<tr><td><!-- Start of movie embed -->", "S", "</td><!-- End of movie embed -->",
       "<td><img src=\"media/clip_6.jpg\" alt=\"\" width=\"320\" height=\"256\" border=\"0\" "
       "/></td>",
       "</tr>",
       "<tr><td><img src=\"media/clip_8.jpg\" alt=\"\" width=\"320\" height=\"224\" border=\"0\" "
       "/></td>",
       "<td><img src=\"media/clip_9.jpg\" alt=\"\" width=\"320\" height=\"224\" border=\"0\" "
       "/></td>",
       "</tr>", "</table>"});
  EXPECT_TRUE(exporter::buildTablePageText(in).contains(expectedRows));
}

TEST(TablePage, BottomEdgeEndsWithTheMiddleRow) {
  PageInputs in = tablePageInputs("S\r");
  // 224 + 256 = 480 leaves the bottom row 0 high, so the table ends with the middle row, whose
  // right cell is 640 - 100 - 320 = 220 wide.
  in.cells = exporter::tableSlices(100, 224, 320, 256, 640, 480);
  EXPECT_TRUE(exporter::buildTablePageText(in).contains(
      "<td><img src=\"media/clip_6.jpg\" alt=\"\" width=\"220\" "
      "height=\"256\" border=\"0\" /></td>\r</tr>\r</table>\r"));
}

TEST(TablePage, WholePictureIsOneRowWithTheMovie) {
  PageInputs in = tablePageInputs("S\r");
  // Every cell around the movie has no width or no height, so the table is one row holding only
  // the movie and no image.
  in.cells = exporter::tableSlices(0, 0, 640, 480, 640, 480);
  const QString page = exporter::buildTablePageText(in);
  EXPECT_TRUE(
      page.contains("height=\"480\">\r<tr><td><!-- Start of movie embed -->\rS\r</td><!-- End of "
                    "movie embed -->\r</tr>\r</table>\r"));
  EXPECT_FALSE(page.contains("<img"));
}

TEST(StyleSheetPage, EmptyScriptPutsTheCloseRightAfterTheBlock) {
  // With an empty script the closing div follows the block's opening line at once.
  const QString page = exporter::buildStyleSheetPageText(styleSheetPageInputs(QString()));
  EXPECT_TRUE(page.contains("visibility: visible;\">\r  </div>\r"));
}

TEST(Pages, ShareTheirHeadLines) {
  const QString table = exporter::buildTablePageText(tablePageInputs("S\r"));
  const QString css = exporter::buildStyleSheetPageText(styleSheetPageInputs("S\r"));
  // The table page goes straight from headA to kHeadB; the style sheet page puts its style block
  // between the two.
  EXPECT_TRUE(table.startsWith(headA("clip") + kHeadB));
  EXPECT_TRUE(css.startsWith(headA("clip") + "<style"));
  EXPECT_TRUE(css.contains("--></style>\r" + kHeadB));
}

TEST(MovieList, FiveLinesEachEndingInCR) {
  // The list is its own file, five CR-ended lines with the two flags written as true or false.
  EXPECT_EQ(exporter::buildMovieListText("clip.mov", true, false),
            crLines({"<movielist>", "<targetmovie>clip.mov</targetmovie>",
                     "<controller>true</controller>", "<protectmovie>false</protectmovie>",
                     "</movielist>"}));
  EXPECT_EQ(exporter::buildMovieListText("clip.mov", false, true),
            crLines({"<movielist>", "<targetmovie>clip.mov</targetmovie>",
                     "<controller>false</controller>", "<protectmovie>true</protectmovie>",
                     "</movielist>"}));
}

// "#", "?" and "%" would cut a name short in a URL (a fragment, a query, an escape); they are
// encoded in every place the page or the list names a file by URL, and nowhere else.
TEST(UrlNames, HashQuestionMarkAndPercentAreEncodedWhereANameIsAUrl) {
  EmbedInputs embed;
  // Besides "#", "%" and "?", the name holds a blank and an é, which must stay as they are; movie
  // is what its encoding must look like.
  embed.movieFileName = QString::fromUtf8("Take#1 50%? \xC3\xA9.mov");
  embed.imageMovieName = "Take#1 5_";
  embed.quelmMovieName = "Take#1 5_KVR.mov";
  embed.cellWidth = 10;
  embed.cellHeight = 10;
  const QString movie = QString::fromUtf8("Take%231 50%25%3F \xC3\xA9.mov");

  // Internal list: the embedded quelm movie, the list's target, the fallback's cell 5 picture and
  // its href all carry encoded names.
  embed.embedMode = exporter::InternalList;
  const QString internal = exporter::buildEmbedText(embed);
  EXPECT_TRUE(internal.contains("\r'media/Take%231 5_KVR.mov', '10', '10',"));
  EXPECT_TRUE(internal.contains("<targetmovie>" + movie + "</targetmovie>"));
  EXPECT_TRUE(internal.contains("\r'media/Take%231 5_5.jpg', '10', '10',"));
  EXPECT_TRUE(internal.contains("'href','" + movie + "',"));

  // The external list's chain names only the quelm movie, the chained one names the movie file
  // first.
  embed.embedMode = exporter::ExternalList;
  EXPECT_TRUE(exporter::buildEmbedText(embed).contains("'qtnext1','<Take%231 5_KVR.mov>T<myself>"));
  embed.embedMode = exporter::ChainedMovies;
  const QString chained = exporter::buildEmbedText(embed);
  EXPECT_TRUE(chained.contains("'qtnext1','<" + movie + ">T<myself>"));
  EXPECT_TRUE(chained.contains("'qtnext2','<Take%231 5_KVR.mov>T<myself>"));

  PageInputs page;
  page.title = "Take#1 50%?";
  page.backgroundColor = "FFFFFF";
  page.pictureWidth = 20;
  page.pictureHeight = 20;
  page.imageMovieName = "Take#1 5_";
  // A 10 by 10 cell at 5,5 in a 20 by 20 picture leaves a 5 by 5 cell 1, so the table has an img
  // for it.
  page.cells = exporter::tableSlices(5, 5, 10, 10, 20, 20);
  const QString table = exporter::buildTablePageText(page);
  EXPECT_TRUE(table.contains("<img src=\"media/Take%231 5_1.jpg\""));
  EXPECT_TRUE(table.contains("<title>Take#1 50%?</title>")) << "the title is no URL";
  // In the style sheet the name is URL-encoded first and then escaped for CSS, so %23 stays and
  // the blank becomes "\20 ".
  EXPECT_TRUE(
      exporter::buildStyleSheetPageText(page).contains("url(media/Take%231\\20 5_trailer.jpg)"));

  EXPECT_TRUE(exporter::buildMovieListText("Take#1?%.mov", false, false)
                  .contains("<targetmovie>Take%231%3F%25.mov</targetmovie>"));
}

} // namespace
