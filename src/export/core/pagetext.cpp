/*
 * Builds the export's texts by joining fixed fragments with values from EmbedInputs and
 * PageInputs. Each file name is first URL-encoded by encodeUrlName, then escaped for wherever it
 * lands: markup, a script string or a CSS url(). buildEmbedText writes one script with two
 * QT_WriteOBJECT_XHTML calls: the poster movie plus a mode line when ismobile is unset, and the
 * movie cell's image otherwise. Both page builders share the head parts and insert the caller's
 * movieCellScript unchanged, so that script has to be built before the page.
 */
#include "export/core/pagetext.h"

#include "export/core/exportnames.h"
#include "export/core/safetext.h"

namespace exporter {

namespace {

const QString CR = QStringLiteral("\r");

// Gives the literal true or false that the movie list and the plug-in's options read.
QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

QString number(int value) { return QString::number(value); }

// "media/" + a file name, as a page reference: a URL, whose name is encoded as one.
QString mediaPath(const QString &fileName) {
  // Only the file name is encoded; the folder and the slash go in as they are. For example,
  // "a#b.jpg" becomes "media/a%23b.jpg".
  return QLatin1String(kMediaFolder) + QLatin1Char('/') + encodeUrlName(fileName);
}

// The head is left open here, so headPartB or the style block can follow before it is closed.
QString headPartA(const QString &title) {
  return QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">") +
         CR + QStringLiteral("<html xmlns= \"http://www.w3.org/1999/xhtml\">") + CR +
         QStringLiteral("<head>") + CR +
         QStringLiteral(
             "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\" />") +
         CR + QStringLiteral("<meta name=\"generator\" content=\"Kelvory\"/>") + CR +
         QStringLiteral("<title>") + escapeMarkup(title) + QStringLiteral("</title>") + CR;
}

// The phone test leaves `ismobile` undefined elsewhere, which the movie cell's script reads as
// false.
QString headPartB() {
  // Closes the head that headPartA opened. The phone test comes before the embedding script loads,
  // so ismobile is already settled when the body's script reads it.
  return QStringLiteral("<script type=\"text/javascript\" charset=\"utf-8\">") + CR +
         QStringLiteral("if (navigator.userAgent.match(/AppleWebKit/i) && "
                        "navigator.userAgent.match(/Mobile/i)) {") +
         CR + QStringLiteral("var ismobile = true;") + CR + QStringLiteral("}") + CR +
         QStringLiteral("</script>") + CR + QStringLiteral("<script src=\"") +
         mediaPath(QLatin1String(kEmbeddingScript)) +
         QStringLiteral("\" language=\"JavaScript\" type=\"text/javascript\"></script>") + CR +
         QStringLiteral("</head>") + CR;
}

// On a phone, shows the movie cell's image at the cell's size, with an href to the movie itself
// opening in the same window. Both names are URL-encoded before being escaped for the script
// string.
QString phoneFallback(const EmbedInputs &in) {
  return QStringLiteral("QT_WriteOBJECT_XHTML(") + CR + QLatin1Char('\'') +
         escapeScriptString(mediaPath(movieCellFileName(in.imageMovieName))) +
         QStringLiteral("', '") + number(in.cellWidth) + QStringLiteral("', '") +
         number(in.cellHeight) + QStringLiteral("','',") + CR + QStringLiteral("'href','") +
         escapeScriptString(encodeUrlName(in.movieFileName)) + QStringLiteral("',") + CR +
         QStringLiteral("'target', 'myself', ") + CR + QStringLiteral("'controller', 'false', ") +
         CR + QStringLiteral("'autoplay', 'false', ") + CR + QStringLiteral("'cache', 'false', ") +
         CR + QStringLiteral("'kioskmode', 'true' ") + CR + QStringLiteral(");") + CR;
}

// A movie of the plug-in's chain, for its "<URL>T<target>E<options>" value. The plug-in reads the
// URL up to the first ">", so a "<" or ">" of the name is encoded in the URL as well.
QString chainTarget(const QString &fileName) {
  QString url = encodeUrlName(fileName);
  // This runs after encodeUrlName has turned each "%" into "%25", so the %3C and %3E added here
  // are never encoded twice. For example, "a<b>.mov" becomes "a%3Cb%3E.mov".
  url.replace(QLatin1Char('<'), QLatin1String("%3C"))
      .replace(QLatin1Char('>'), QLatin1String("%3E"));
  return escapeScriptString(url);
}

// The line that tells the poster movie where the real movie is; mode 2's line carries the call's
// closing parenthesis itself, so it has no line end of its own.
QString modeLine(const EmbedInputs &in) {
  // Both targets are computed up front, whatever the mode; InternalList uses neither.
  const QString movie = chainTarget(in.movieFileName);
  const QString poster = chainTarget(in.quelmMovieName);
  switch (in.embedMode) {
  case InternalList:
    // The list is XML inside a script string: the name, a URL the sprite track loads, is escaped
    // for the XML, then for the script.
    return QStringLiteral("'MovieQTList','<movielist><targetmovie>") +
           escapeScriptString(escapeMarkup(encodeUrlName(in.movieFileName))) +
           QStringLiteral("</targetmovie><controller>") + flag(in.controller) +
           QStringLiteral("</controller><protectmovie>") + flag(in.protect) +
           QStringLiteral("</protectmovie></movielist>") + QStringLiteral(" />'") + CR;
  case ExternalList:
    // Chains only the poster movie, which is loaded without controller or autoplay.
    return QStringLiteral("'qtnext1','<") + poster +
           QStringLiteral(">T<myself>E<controller=false "
                          "autoplay=false>','qtnext2','goto1','allowembedtagoverrides','true'") +
           CR;
  // Chains the movie first, with the user's controller choice and autoplay on, then the poster.
  // The line has no CR, so the ");" that buildEmbedText appends stays on the same line.
  case ChainedMovies:
    return QStringLiteral("'qtnext1','<") + movie + QStringLiteral(">T<myself>E<controller=") +
           flag(in.controller) + QStringLiteral(" autoplay=true>','qtnext2','<") + poster +
           QStringLiteral(">T<myself>E<controller=false "
                          "autoplay=false>','qtnext3','goto1','allowembedtagoverrides','true'");
  // buildEmbedText already returns before reaching here for any other mode, so this empty line is
  // never used from there.
  default: return {};
  }
}

// The slice image is named by its cell number and sized by the cell's own rectangle. This also
// writes the cell's "</td>", since tableRows writes only the opening tag.
QString sliceCellContent(const PageInputs &in, int cell) {
  const SliceRect &r = in.cells[cell];
  return QStringLiteral("<img src=\"") +
         escapeMarkup(mediaPath(sliceFileName(in.imageMovieName, cell))) +
         QStringLiteral("\" alt=\"\" width=\"") + number(r.width) + QStringLiteral("\" height=\"") +
         number(r.height) + QStringLiteral("\" border=\"0\" />") + QStringLiteral("</td>") + CR;
}

// The script is inserted raw, so the caller must already have escaped everything in it.
QString movieCellContent(const PageInputs &in) {
  return QStringLiteral("<!-- Start of movie embed -->") + CR + in.movieCellScript +
         QStringLiteral("</td>") + QStringLiteral("<!-- End of movie embed -->") + CR;
}

// Walks the rows that start at cells 1, 4 and 7. An empty cell is left out, and a row with no
// cells is dropped. For example, a movie at (0,0) empties cells 1 to 4 and 7, so the first row
// disappears and rows two and three keep two cells each.
QString tableRows(const PageInputs &in) {
  QString rows;
  for (int first = 1; first <= 7; first += 3) {
    QString row;
    for (int cell = first; cell < first + 3; ++cell) {
      if (in.cells[cell].isEmpty())
        continue;
      // Cell 5 gets the embed script; every other cell gets an image.
      row += QStringLiteral("<td>") +
             (cell == kMovieCell ? movieCellContent(in) : sliceCellContent(in, cell));
    }
    if (!row.isEmpty())
      rows += QStringLiteral("<tr>") + row + QStringLiteral("</tr>") + CR;
  }
  return rows;
}

} // namespace

QString buildEmbedText(const EmbedInputs &in) {
  // Any other mode gives empty text rather than a partial script.
  if (in.embedMode != InternalList && in.embedMode != ExternalList && in.embedMode != ChainedMovies)
    return {};

  // The desktop branch draws the poster movie at the movie cell's size, with the mode line after
  // kioskmode; the phone branch is phoneFallback.
  return QStringLiteral("<script language=\"JavaScript\" type=\"text/javascript\">") + CR +
         QStringLiteral("if (!ismobile){") + CR + QStringLiteral("QT_WriteOBJECT_XHTML(") + CR +
         QLatin1Char('\'') + escapeScriptString(mediaPath(in.quelmMovieName)) +
         QStringLiteral("', '") + number(in.cellWidth) + QStringLiteral("', '") +
         number(in.cellHeight) + QStringLiteral("','',") + CR +
         QStringLiteral("'controller', 'false', ") + CR + QStringLiteral("'autoplay', 'false', ") +
         CR + QStringLiteral("'cache', 'false', ") + CR + QStringLiteral("'kioskmode', 'true', ") +
         CR + modeLine(in) + QStringLiteral(");") + CR + QStringLiteral("}else{") + CR +
         phoneFallback(in) + QStringLiteral("}") + CR + QStringLiteral("</script>") + CR +
         QStringLiteral("<noscript>Please enable javascript</noscript>") + CR;
}

// Centres a table of the picture's size inside a table that fills the window. The background
// colour follows "#" as given.
QString buildTablePageText(const PageInputs &in) {
  return headPartA(in.title) + headPartB() + QStringLiteral("<body bgcolor=\"#") +
         in.backgroundColor + QStringLiteral("\" ") +
         QStringLiteral("link=\"#cc9966\" vlink=\"#cc9966\" leftmargin=\"0\" marginheight=\"0\" "
                        "marginwidth=\"0\" topmargin=\"0\">") +
         CR +
         QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\" "
                        "height=\"100%\">") +
         CR + QStringLiteral("<tr><td valign=\"middle\" align=\"center\">") + CR +
         QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"") +
         number(in.pictureWidth) + QStringLiteral("\" height=\"") + number(in.pictureHeight) +
         QStringLiteral("\">") + CR + tableRows(in) + QStringLiteral("</table>") + CR +
         QStringLiteral("</td></tr>") + CR + QStringLiteral("</table>") + CR +
         QStringLiteral("</body>") + CR + QStringLiteral("</html>");
}

// Only the movie cell is read: the background becomes #page's background image, and the movie is
// placed by a div offset from the page by the cell's x and y.
QString buildStyleSheetPageText(const PageInputs &in) {
  const SliceRect &movie = in.cells[kMovieCell];
  return headPartA(in.title) + QStringLiteral("<style type=\"text/css\" media=\"screen\"><!--") +
         CR +
         QStringLiteral(
             "body { color: #e8f1fc; font-size: 1.2em; font-family: \"Zapf Chancery\", \"Comic "
             "Sans MS\", cursive; background-color: #") +
         in.backgroundColor +
         QStringLiteral(
             "; background-repeat: no-repeat; background-attachment: fixed; background-position: "
             "center top; text-align: center; margin: 0; padding: 0; }") +
         CR + QStringLiteral("#page    { background-image: url(") +
         escapeCssUrl(mediaPath(backgroundFileName(in.imageMovieName))) +
         QStringLiteral("); background-repeat: no-repeat; text-align: left; margin: 0 auto 0; "
                        "padding: 0; width: ") +
         number(in.pictureWidth) + QStringLiteral("px     ; height: ") + number(in.pictureHeight) +
         QStringLiteral("px; }") + CR + QStringLiteral("--></style>") + CR + headPartB() +
         QStringLiteral("<body>") + CR + QStringLiteral(" <div id=\"page\">") + CR + CR +
         QStringLiteral("<!-- Start of movie embed -->") + CR +
         QStringLiteral(" <div style=\"width: ") + number(movie.width) +
         QStringLiteral("px; left: ") + number(movie.x) + QStringLiteral("px; top: ") +
         number(movie.y) + QStringLiteral("px; position: relative; visibility: visible;\">") + CR +
         in.movieCellScript + QStringLiteral("  </div>") + CR +
         QStringLiteral("<!-- End of movie embed -->") + CR + CR + QStringLiteral(" </div>") + CR +
         CR + QStringLiteral("</body>") + CR + QStringLiteral("</html>");
}

// The target movie is a URL the sprite track loads, relative to the list.
QString buildMovieListText(const QString &movieFileName, bool controller, bool protect) {
  // The name is URL-encoded, then escaped for markup. For example, "Tom & Jerry.mov" becomes "Tom
  // &amp; Jerry.mov"; the blank stays.
  return QStringLiteral("<movielist>") + CR + QStringLiteral("<targetmovie>") +
         escapeMarkup(encodeUrlName(movieFileName)) + QStringLiteral("</targetmovie>") + CR +
         QStringLiteral("<controller>") + flag(controller) + QStringLiteral("</controller>") + CR +
         QStringLiteral("<protectmovie>") + flag(protect) + QStringLiteral("</protectmovie>") + CR +
         QStringLiteral("</movielist>") + CR;
}

} // namespace exporter
