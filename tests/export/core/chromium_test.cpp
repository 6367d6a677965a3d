// Exported pages as a browser sees them: the embedding script must write the movie's markup, the
// phone test must switch to the linked picture, and the slices must put the background together.
#include "export/core/exportnames.h"
#include "export/core/filecopy.h"
#include "export/core/jpegfile.h"
#include "export/core/moviecell.h"
#include "export/core/pagetext.h"
#include "export/core/textfilewriter.h"
#include "support/headlesschromium.h"
#include "support/pagemarkup.h"
#include "support/testpictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

using pagemarkup::attributeOf;
using pagemarkup::paramOf;

// Chooses the page builder and how the background is cut: Table puts slices around the movie as
// images, StyleSheet also saves the whole picture as a background.
enum class Layout { Table, StyleSheet };

QImage backgroundPicture() { return testpictures::greyWaves(320, 240); }

// The defaults put a 160×80 movie at (80, 80) in the 320×240 picture, which leaves 80 pixels on
// every side of it.
struct Export {
  QString movieFile = "clip.mov";
  exporter::EmbedMode embedMode = exporter::InternalList;
  bool controller = false;
  bool protect = false;
  exporter::SliceRect movie{80, 80, 160, 80};
};

// Writes an export folder the way the export run lays it out, from the same computations.
QString writeExport(const QString &folder, Layout layout, const Export &e) {
  const QImage background = backgroundPicture();
  // For "clip.mov" this gives "clip", so the slices are named "clip_" plus the cell number and the
  // poster is "clip_KVR.mov".
  const QString name = exporter::exportName(e.movieFile);
  const QString imageName = exporter::ImageMovieName(name);
  const QDir media(folder + "/media");
  QDir().mkpath(media.path());

  exporter::PageInputs page;
  page.title = exporter::CheckName(e.movieFile);
  page.backgroundColor = "FFFFFF";
  page.pictureWidth = background.width();
  page.pictureHeight = background.height();
  page.imageMovieName = imageName;
  // The cells are read at indexes 1 to 9; the loop below never reads index 0.
  page.cells =
      layout == Layout::Table
          ? exporter::tableSlices(e.movie.x, e.movie.y, e.movie.width, e.movie.height,
                                  background.width(), background.height())
          : exporter::styleSheetSlices(e.movie.x, e.movie.y, e.movie.width, e.movie.height);

  for (int cell = 1; cell <= 9; ++cell) {
    // A cell with no area produces no slice file.
    if (page.cells[cell].isEmpty())
      continue;
    QImage slice = exporter::sliceOf(background, page.cells[cell]);
    // Only the movie cell's slice is faded. It is the picture the phone version shows in place of
    // the movie, as clip_5.jpg in the phone test.
    if (cell == exporter::kMovieCell)
      slice = exporter::fadedMovieCell(slice, true);
    exporter::saveJpeg(slice, media.filePath(imageName + QString::number(cell) + ".jpg"),
                       exporter::kDefaultJpegQuality);
  }
  // The style-sheet page also gets the whole picture as "trailer.jpg", which is its "background"
  // reference in the backslash cases.
  if (layout == Layout::StyleSheet)
    exporter::saveJpeg(background, media.filePath(imageName + "trailer.jpg"),
                       exporter::kNormalJpegQuality);

  exporter::EmbedInputs embed;
  embed.embedMode = e.embedMode;
  embed.controller = e.controller;
  embed.protect = e.protect;
  embed.movieFileName = e.movieFile;
  embed.imageMovieName = imageName;
  embed.quelmMovieName = exporter::QuelmMovieName(name);
  embed.cellWidth = e.movie.width;
  embed.cellHeight = e.movie.height;
  // The embed text uses the same names as the slices and the poster, so the page refers to files
  // that this function wrote.
  page.movieCellScript = exporter::buildEmbedText(embed);

  const QString text = layout == Layout::Table ? exporter::buildTablePageText(page)
                                               : exporter::buildStyleSheetPageText(page);
  const QString pagePath = folder + "/" + exporter::pageFileName("index.html");
  // writeTextFile returns a value only on failure, so an empty result means the page was written.
  EXPECT_FALSE(exporter::writeTextFile(pagePath, text).has_value());
  // The page loads the embedding script from media; without it no object element is written and
  // the tests' checks on it fail.
  EXPECT_TRUE(exporter::copyFile(QStringLiteral(KELVORY_BINARY_DIR) + "/Wired/AC_QuickTime.js",
                                 media.filePath("AC_QuickTime.js")));
  return pagePath;
}

struct PageCase {
  const char *label;
  Layout layout;
  exporter::EmbedMode embedMode;
};

// Lets the test framework print a case by its label instead of its raw bytes.
void PrintTo(const PageCase &c, std::ostream *os) { *os << c.label; }

class ExportedPage : public testing::TestWithParam<PageCase> {};

TEST_P(ExportedPage, ScriptWritesThePosterMovieAtTheCellSize) {
  QTemporaryDir dir;
  Export e;
  e.embedMode = GetParam().embedMode;
  // The controller setting reaches only the entries for the movie itself: the list's controller
  // element and the chain's first link. The poster's own params stay false.
  e.controller = true;
  const QString dom =
      QString::fromUtf8(HeadlessChromium::dumpDom(writeExport(dir.path(), GetParam().layout, e)));
  // An empty dump means the browser produced nothing, so the checks below would all fail for that
  // one reason.
  ASSERT_FALSE(dom.isEmpty()) << "Chromium produced no document";

  const QString object = pagemarkup::objectElement(dom);
  ASSERT_FALSE(object.isEmpty()) << dom.toStdString();
  EXPECT_EQ(attributeOf(object, "object", "classid"), "clsid:02BF25D5-8C17-4B23-BC80-D3488ABDDC6B");
  EXPECT_EQ(attributeOf(object, "object", "width"), "160");
  EXPECT_EQ(attributeOf(object, "object", "height"), "80");
  EXPECT_EQ(attributeOf(object, "object", "codebase"),
            "http://www.apple.com/qtactivex/qtplugin.cab#version=6,0,2,0");
  EXPECT_EQ(paramOf(object, "src"), "media/clip_KVR.mov");
  EXPECT_EQ(paramOf(object, "controller"), "false");
  EXPECT_EQ(paramOf(object, "autoplay"), "false");
  EXPECT_EQ(paramOf(object, "cache"), "false");
  EXPECT_EQ(paramOf(object, "kioskmode"), "true");
  // The desktop page links to nothing; only the phone version sets href.
  EXPECT_TRUE(paramOf(object, "href").isNull());

  EXPECT_EQ(attributeOf(object, "embed", "src"), "media/clip_KVR.mov");
  EXPECT_EQ(attributeOf(object, "embed", "width"), "160");
  EXPECT_EQ(attributeOf(object, "embed", "height"), "80");
  EXPECT_EQ(attributeOf(object, "embed", "pluginspage"),
            "http://www.apple.com/quicktime/download/");
  EXPECT_EQ(attributeOf(object, "embed", "kioskmode"), "true");
  EXPECT_TRUE(attributeOf(object, "embed", "classid").isNull());

  // Each mode tells the plug-in what follows the poster: InternalList gives an inline list naming
  // the movie; ExternalList makes the poster's chain loop back to the poster; ChainedMovies plays
  // the movie, then the poster, and loops.
  switch (GetParam().embedMode) {
  case exporter::InternalList:
    EXPECT_EQ(paramOf(object, "movieqtlist"),
              "<movielist><targetmovie>clip.mov</targetmovie><controller>true</controller>"
              "<protectmovie>false</protectmovie></movielist> />");
    break;
  case exporter::ExternalList:
    EXPECT_EQ(paramOf(object, "qtnext1"),
              "<clip_KVR.mov>T<myself>E<controller=false autoplay=false>");
    EXPECT_EQ(paramOf(object, "qtnext2"), "goto1");
    EXPECT_EQ(attributeOf(object, "embed", "allowembedtagoverrides"), "true");
    break;
  case exporter::ChainedMovies:
    EXPECT_EQ(paramOf(object, "qtnext1"), "<clip.mov>T<myself>E<controller=true autoplay=true>");
    EXPECT_EQ(paramOf(object, "qtnext2"),
              "<clip_KVR.mov>T<myself>E<controller=false autoplay=false>");
    EXPECT_EQ(paramOf(object, "qtnext3"), "goto1");
    break;
  }
  // Index 1 asks for a second object element, which must not exist.
  EXPECT_TRUE(pagemarkup::objectElement(dom, 1).isEmpty()) << "one movie per cell";
}

TEST_P(ExportedPage, PhoneGetsTheMovieCellPictureLinkedToTheMovie) {
  QTemporaryDir dir;
  Export e;
  e.embedMode = GetParam().embedMode;
  // The phone user agent makes the script write the movie cell's picture in place of the poster,
  // linked to the movie itself.
  const QString dom = QString::fromUtf8(HeadlessChromium::dumpDom(
      writeExport(dir.path(), GetParam().layout, e), HeadlessChromium::kPhoneUserAgent));
  const QString object = pagemarkup::objectElement(dom);
  ASSERT_FALSE(object.isEmpty()) << dom.toStdString();
  EXPECT_EQ(paramOf(object, "src"), "media/clip_5.jpg");
  EXPECT_EQ(paramOf(object, "href"), "clip.mov");
  EXPECT_EQ(paramOf(object, "target"), "myself");
  EXPECT_EQ(attributeOf(object, "embed", "href"), "clip.mov");
  EXPECT_EQ(attributeOf(object, "object", "width"), "160");
  EXPECT_EQ(attributeOf(object, "object", "height"), "80");
  // No movie list is written for the phone.
  EXPECT_TRUE(paramOf(object, "movieqtlist").isNull());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pages, ExportedPage,
    testing::Values(
        PageCase{"TableInternalList", Layout::Table, exporter::InternalList},
        PageCase{"TableExternalList", Layout::Table, exporter::ExternalList},
        PageCase{"TableChainedMovies", Layout::Table, exporter::ChainedMovies},
        PageCase{"StyleSheetInternalList", Layout::StyleSheet, exporter::InternalList},
        PageCase{"StyleSheetChainedMovies", Layout::StyleSheet, exporter::ChainedMovies}),
    [](const testing::TestParamInfo<PageCase> &info) { return std::string(info.param.label); });
// clang-format on

TEST(ExportedPage, AwkwardNamesReachThePlugInUnchanged) {
  QTemporaryDir dir;
  Export e;
  e.movieFile = "Tom & Jerry's \"best\" <cut>.mov";
  const QString page = writeExport(dir.path(), Layout::Table, e);
  const QString dom = QString::fromUtf8(HeadlessChromium::dumpDom(page));
  const QString object = pagemarkup::objectElement(dom);
  ASSERT_FALSE(object.isEmpty()) << dom.toStdString();
  // The name is cut to ten characters, "Tom & Jerr", before "_KVR.mov" is added.
  EXPECT_EQ(paramOf(object, "src"), "media/Tom & Jerr_KVR.mov");
  // The inline list is XML, so the name arrives in it escaped for XML.
  EXPECT_EQ(
      paramOf(object, "movieqtlist"),
      "<movielist><targetmovie>Tom &amp; Jerry&#39;s &quot;best&quot; &lt;cut&gt;.mov</targetmovie>"
      "<controller>false</controller><protectmovie>false</protectmovie></movielist> />");
  // The title comes from CheckName and is not cut. In the dumped document the ampersand and angle
  // brackets come back escaped while the quotes stay as they are.
  EXPECT_TRUE(dom.contains("<title>Tom &amp; Jerry's \"best\" &lt;cut&gt;</title>"));

  const QString phone = pagemarkup::objectElement(
      QString::fromUtf8(HeadlessChromium::dumpDom(page, HeadlessChromium::kPhoneUserAgent)));
  // The phone's link carries the full file name, uncut and unescaped once read back from the
  // element.
  EXPECT_EQ(paramOf(phone, "href"), "Tom & Jerry's \"best\" <cut>.mov");
}

// What a reference in the page resolves to, as a file beside the page.
QString resolvedPath(const QString &page, const QString &reference) {
  // Resolves the reference against the page's file URL. toLocalFile decodes percent escapes, so an
  // escaped "#" comes back as "#", while a bare "#" would have started a fragment and cut the path
  // short.
  return QUrl::fromLocalFile(page).resolved(QUrl(reference)).toLocalFile();
}

TEST(ExportedPage, HashInTheNameResolvesToTheRealFiles) {
  QTemporaryDir dir;
  Export e;
  e.movieFile = "Take#1.mov";
  const QString page = writeExport(dir.path(), Layout::Table, e);
  const QString dom = QString::fromUtf8(HeadlessChromium::dumpDom(page));
  // The first image of the table page is slice 1.
  const QString slice = attributeOf(dom, "img", "src");
  ASSERT_FALSE(slice.isEmpty()) << dom.toStdString();
  // This only matches if the page escaped the "#"; otherwise the path would end at "media/Take".
  EXPECT_EQ(resolvedPath(page, slice), dir.filePath("media/Take#1_1.jpg"));
  EXPECT_TRUE(QFile::exists(resolvedPath(page, slice)));
  EXPECT_EQ(resolvedPath(page, paramOf(pagemarkup::objectElement(dom), "src")),
            dir.filePath("media/Take#1_KVR.mov"));

  const QString phone = pagemarkup::objectElement(
      QString::fromUtf8(HeadlessChromium::dumpDom(page, HeadlessChromium::kPhoneUserAgent)));
  ASSERT_FALSE(phone.isEmpty());
  EXPECT_EQ(resolvedPath(page, paramOf(phone, "src")), dir.filePath("media/Take#1_5.jpg"));
  // The href points at the movie itself, which writeExport does not copy, so only the end of the
  // path is compared.
  EXPECT_TRUE(resolvedPath(page, paramOf(phone, "href")).endsWith("/Take#1.mov"));
}

// A browser reads a "\\" in a file or web address as a "/". Every address of a page made from
// "back\\slash.mov", as Chromium resolves it, must still name one of the export's files: the
// pictures, named from the movie's cut name, as well as the poster and the movie.
struct AddressCase {
  const char *label;
  Layout layout;
  exporter::EmbedMode embedMode;
  // The order must match the order in which HeadlessChromium::references returns the addresses.
  QStringList kinds; // of the addresses Chromium finds, in the order of the page
};

void PrintTo(const AddressCase &c, std::ostream *os) { *os << c.label; }

class BackslashName : public testing::TestWithParam<AddressCase> {};

TEST_P(BackslashName, EveryAddressNamesAnExportedFile) {
  QTemporaryDir dir;
  Export e;
  e.movieFile = "back\\slash.mov";
  e.embedMode = GetParam().embedMode;
  const QString page = writeExport(dir.path(), GetParam().layout, e);
  // The poster and the copy are written by the run's later steps; here they only need to be there.
  for (const QString name : {"back\\slash_KVR.mov", "back\\slash.mov"}) {
    QFile movie(dir.filePath("media/" + name));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
  }

  QStringList kinds;
  // Each reference is an address as Chromium resolved it, with a label for where in the page it
  // was found.
  for (const HeadlessChromium::Reference &reference : HeadlessChromium::references(page)) {
    const QFileInfo file(reference.url.toLocalFile());
    // A backslash read as "/" would move a file into a "back" folder, as in
    // media/back/slash_1.jpg, so the folder of every address must be media itself.
    EXPECT_EQ(file.path().toStdString(), dir.filePath("media").toStdString())
        << reference.kind.toStdString() << " " << reference.url.toString().toStdString();
    EXPECT_TRUE(file.isFile()) << reference.kind.toStdString() << " "
                               << reference.url.toString().toStdString();
    EXPECT_TRUE(file.fileName().startsWith("back\\slash")) << file.fileName().toStdString();
    kinds << reference.kind;
  }
  // The table case has eight slice images, one for each cell except the movie's, then the movie's
  // addresses.
  EXPECT_EQ(kinds, GetParam().kinds);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Addresses, BackslashName,
    testing::Values(
        AddressCase{"TableInternalList", Layout::Table, exporter::InternalList,
                    {"img", "img", "img", "img", "img", "img", "img", "img", "embed", "param src",
                     "chain movieqtlist"}},
        AddressCase{"StyleSheetChainedMovies", Layout::StyleSheet, exporter::ChainedMovies,
                    {"embed", "param src", "chain qtnext1", "chain qtnext2", "background"}}),
    [](const testing::TestParamInfo<AddressCase> &info) { return std::string(info.param.label); });
// clang-format on

// The plug-in follows its chain by the URL in "<URL>T<myself>E<options>", which ends at the first
// ">": each movie of the chain must still be found when its name holds angle brackets.
TEST(ExportedPage, AngleBracketsInTheNameKeepTheChainOnItsMovies) {
  // The URL part may hold no angle bracket, so the page has to encode them for the URL to stay
  // whole.
  const QRegularExpression chainItem(
      "^<([^<>]*)>T<myself>E<controller=(true|false) autoplay=(true|false)>$");
  QTemporaryDir dir;
  Export e;
  e.movieFile = "Trailer <v2>.mov";
  // "Trailer <v2>" is cut to ten characters, "Trailer <v", before "_KVR.mov" is added.
  const QString poster = dir.filePath("media/Trailer <v_KVR.mov");
  const QString movie = dir.filePath("media/Trailer <v2>.mov");
  // The poster's chain by mode: the values of qtnext1, qtnext2, and the files they must reach.
  const struct {
    exporter::EmbedMode embedMode;
    QStringList chain;
  } modes[] = {
      {exporter::ExternalList, {poster}},
      {exporter::ChainedMovies, {movie, poster}},
  };
  // The same folder serves both modes; each writeExport rewrites its files.
  for (const auto &mode : modes) {
    // Failures inside the loop are labelled with the mode being checked.
    SCOPED_TRACE(mode.embedMode);
    e.embedMode = mode.embedMode;
    const QString object = pagemarkup::objectElement(
        QString::fromUtf8(HeadlessChromium::dumpDom(writeExport(dir.path(), Layout::Table, e))));
    ASSERT_FALSE(object.isEmpty());
    EXPECT_EQ(paramOf(object, "src"), "media/Trailer <v_KVR.mov");
    for (int i = 0; i < mode.chain.size(); ++i) {
      const QString value = paramOf(object, QStringLiteral("qtnext%1").arg(i + 1));
      const QRegularExpressionMatch item = chainItem.match(value);
      ASSERT_TRUE(item.hasMatch()) << value.toStdString();
      // The chain's URLs are relative to the movie that plays them: the poster.
      EXPECT_EQ(resolvedPath(poster, item.captured(1)), mode.chain[i]);
    }
    // After its last movie each chain ends by jumping back to its first entry.
    EXPECT_EQ(paramOf(object, QStringLiteral("qtnext%1").arg(mode.chain.size() + 1)), "goto1");
  }
}

// Names that a page gets wrong by a single character still give a page that loads: the images are
// missing and the page shows its plain colour instead.
struct NameCase {
  const char *label;
  const char *movieFile;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.label; }

class NamedExport : public testing::TestWithParam<NameCase> {
protected:
  static QImage screenshotOf(const QString &page, const QString &png) {
    // A failed screenshot gives a null image, which the tests assert against. The conversion gives
    // one pixel format whatever the file held, so pixel() values compare directly.
    if (!HeadlessChromium::screenshot(page, png, 320, 240))
      return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
  }
};

TEST_P(NamedExport, StyleSheetBackgroundShows) {
  QTemporaryDir dir;
  Export e;
  e.movieFile = GetParam().movieFile;
  const QImage shot =
      screenshotOf(writeExport(dir.path(), Layout::StyleSheet, e), dir.filePath("shot.png"));
  ASSERT_FALSE(shot.isNull());
  // A dark point away from the movie: the background image shows, not the white page colour.
  const QRgb expected = backgroundPicture().pixel(24, 210);
  // If the point were light, a white page would also pass, so the check needs a dark point.
  ASSERT_LT(qRed(expected), 40);
  const QRgb seen = shot.pixel(24, 210);
  // A margin of 24 per channel allows for JPEG loss in the saved background.
  EXPECT_NEAR(qRed(seen), qRed(expected), 24);
  EXPECT_NEAR(qGreen(seen), qGreen(expected), 24);
  EXPECT_NEAR(qBlue(seen), qBlue(expected), 24);
}

TEST_P(NamedExport, TableSlicesReassembleTheBackgroundOutsideTheMovie) {
  QTemporaryDir dir;
  Export e;
  e.movieFile = GetParam().movieFile;
  const QImage shot =
      screenshotOf(writeExport(dir.path(), Layout::Table, e), dir.filePath("shot.png"));
  const QImage background = backgroundPicture();
  // The screenshot may be larger than the picture, but never smaller, so the pixel reads below
  // stay inside it.
  ASSERT_GE(shot.width(), background.width());
  ASSERT_GE(shot.height(), background.height());

  // The movie's area is left out, because its slice is faded and the plug-in draws there.
  const QRect movie(e.movie.x, e.movie.y, e.movie.width, e.movie.height);
  long compared = 0;
  long off = 0;
  int worst = 0;
  for (int y = 0; y < background.height(); ++y) {
    for (int x = 0; x < background.width(); ++x) {
      if (movie.contains(x, y))
        continue;
      const int d = testpictures::channelDifference(shot.pixel(x, y), background.pixel(x, y));
      worst = std::max(worst, d);
      // Pixels with a channel difference above 16 count as off.
      off += d > 16;
      ++compared;
    }
  }
  // JPEG rounding at the block edges only; a shifted or missing slice would be off everywhere.
  EXPECT_LT(off, compared / 200) << "worst channel difference " << worst;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, NamedExport,
    testing::Values(
        NameCase{"Plain", "clip.mov"},
        NameCase{"Blank", "My clip.mov"},
        NameCase{"LineBreak", "Take\n1.mov"}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.label); });
// clang-format on

} // namespace
