// The export as a user runs it: import a picture and a movie, drag the frame into place, choose
// the page in the save dialog, and find the folder, the report and the file manager's reveal.
#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "export/core/exportnames.h"
#include "export/run/exportfixture.h"
#include "export/run/windowbusy.h"
#include "platform/base/textnumber.h"
#include "platform/textstyle.h"
#include "quicktime/atommovie.h"
#include "shell/app.h"
#include "support/headlesschromium.h"
#include "support/longnamedisk.h"
#include "support/pagemarkup.h"
#include "support/testpictures.h"
#include "support/unwritablefolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qt = kelvory::quicktime;

namespace {

using exporttest::kMovieHeight;
using exporttest::kMovieWidth;
using exporttest::kPictureHeight;
using exporttest::kPictureWidth;
bool progressWindowOpen() {
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (auto *busy = dynamic_cast<WindowBusy *>(w); busy && busy->isVisible() && !busy->isClosed())
      return true;
  }
  return false;
}

class ExportRun : public exporttest::ExportFixture {
protected:
  ExportRun() : ExportFixture(40) {}

  // Drags the movie frame by (dx, dy) with the mouse.
  void dragFrame(int dx, int dy) {
    // Positions follow the mouse on the screen: the frame moves under it as it is dragged.
    platform::Canvas *frame = composer().CanvasMovie;
    const QPoint start = frame->mapToGlobal(QPoint(20, 20));
    QTest::mousePress(frame, Qt::LeftButton, {}, frame->mapFromGlobal(start));
    QTest::mouseMove(frame, frame->mapFromGlobal(start + QPoint(dx / 2, dy / 2)));
    QTest::mouseMove(frame, frame->mapFromGlobal(start + QPoint(dx, dy)));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, frame->mapFromGlobal(start + QPoint(dx, dy)));
    settle(50);
  }

  int posX() const { return platform::Val(inspector().Posx->text()); }
  int posY() const { return platform::Val(inspector().Posy->text()); }
};

TEST_F(ExportRun, TableLayoutFolderAfterImportDragAndExport) {
  importFiles();
  const int x0 = posX();
  const int y0 = posY();
  dragFrame(-37, 25);
  EXPECT_EQ(posX(), x0 - 37) << "the drag moves the frame";
  EXPECT_EQ(posY(), y0 + 25);
  // The frame starts centred on the picture; the cells below follow from where the drag leaves it.
  ASSERT_EQ(posX(), 163);
  ASSERT_EQ(posY(), 167);
  ASSERT_EQ(controllerHeight(), 16);

  inspector().CheckBoxfade->setChecked(true);
  inspector().CheckBoxFrame->setChecked(true);
  inspector().CheckBoxAddTEXT->setChecked(true);
  inspector().CheckBoxProtect->setChecked(false);
  composer().TextColor = Qt::black;
  ASSERT_TRUE(bus.startFileManager());
  exportPage(exportFolder() + "/index.html", 0, 1);

  EXPECT_EQ(dialogs.saveSuggestions, QStringList{"index.html"});
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  EXPECT_FALSE(progressWindowOpen());
  EXPECT_EQ(composer().ImageMovieName, "clip_");
  EXPECT_EQ(composer().QuelmMovieName, "clip_KVR.mov");
  EXPECT_EQ(composer().QuelmMessage, "Click me to play") << "the default is stored back";

  const int h = kMovieHeight + controllerHeight();
  // Widths and heights of the nine cells: 163 | 320 | 157 across, 167 | 256 | 57 down.
  // clang-format off
  constexpr int kCellWidth[] = {0, 163, 320, 157, 163, 320, 157, 163, 320, 157};
  constexpr int kCellHeight[] = {0, 167, 167, 167, 256, 256, 256, 57, 57, 57};
  // clang-format on
  QStringList expected{"AC_QuickTime.js", "Quelm.xml", "clip.mov"};
  for (int cell = 1; cell <= 9; ++cell) {
    EXPECT_EQ(composer().MyImgPos(cell, 3), kCellWidth[cell]) << cell;
    EXPECT_EQ(composer().MyImgPos(cell, 4), kCellHeight[cell]) << cell;
    expected << QStringLiteral("clip_%1.jpg").arg(cell);
  }
  expected.sort();
  // The poster movie has tests of its own.
  QStringList written = entries(media());
  written.removeAll("clip_KVR.mov");
  EXPECT_EQ(written, expected);
  EXPECT_EQ(entries(exportFolder()), (QStringList{"index.html", "media"}));

  // Each slice is its cell of the background; the movie cell is faded, with its frame.
  const QImage picture = background();
  const QImage corner(media() + "/clip_1.jpg");
  ASSERT_EQ(corner.size(), QSize(163, 167));
  EXPECT_LE(testpictures::channelDifference(corner.pixel(30, 30), picture.pixel(30, 30)), 8);
  const QImage movieCell(media() + "/clip_5.jpg");
  ASSERT_EQ(movieCell.size(), QSize(kMovieWidth, h));
  const auto faded = [&](int x, int y) {
    const QRgb under = picture.pixel(posX() + x, posY() + y);
    const auto fade = [](int v) { return v * 205 / 255 + 50; };
    return qRgb(fade(qRed(under)), fade(qGreen(under)), fade(qBlue(under)));
  };
  EXPECT_LE(testpictures::channelDifference(movieCell.pixel(12, h - 12), faded(12, h - 12)), 10);
  // The black frame, one pixel wide and 4 pixels in, darkens its column well below the faded cell.
  EXPECT_LT(qGray(movieCell.pixel(4, h / 2 + 20)), qGray(faded(4, h / 2 + 20)) - 60);

  EXPECT_EQ(readFile(media() + "/clip.mov"), readFile(moviePath()));
  EXPECT_EQ(readFile(media() + "/AC_QuickTime.js"),
            readFile(QStringLiteral(KELVORY_BINARY_DIR) + "/Wired/AC_QuickTime.js"));
  const QString flag = inspector().CheckBoxController->isChecked() ? "true" : "false";
  EXPECT_EQ(readFile(media() + "/Quelm.xml").toStdString(),
            ("<movielist>\r<targetmovie>clip.mov</targetmovie>\r<controller>" + flag +
             "</controller>\r"
             "<protectmovie>false</protectmovie>\r</movielist>\r\n")
                .toStdString());

  // The page and the list are marked with a creator code of one blank; the slices carry no type.
  EXPECT_EQ(platform::FolderItem::fromPath(exportFolder() + "/index.html").MacCreator(), " ");
  EXPECT_EQ(platform::FolderItem::fromPath(media() + "/Quelm.xml").MacCreator(), " ");
  EXPECT_EQ(platform::FolderItem::fromPath(media() + "/clip_5.jpg").MacType(), "");

  const QString page = QString::fromUtf8(readFile(exportFolder() + "/index.html"));
  EXPECT_TRUE(page.startsWith("<!DOCTYPE html PUBLIC"));
  EXPECT_TRUE(page.endsWith("</html>\n"));
  EXPECT_TRUE(page.contains("<title>clip</title>\r"));
  EXPECT_TRUE(page.contains("<body bgcolor=\"#" + App::colorashexa(composer().BackgroundColor) +
                            "\" link="));
  EXPECT_TRUE(page.contains(
      QStringLiteral("'media/clip_KVR.mov', '%1', '%2','',\r").arg(kMovieWidth).arg(h)));
  EXPECT_TRUE(
      page.contains("'qtnext1','<clip_KVR.mov>T<myself>E<controller=false autoplay=false>'"));

  const QString uri =
      QString::fromLatin1(QUrl::fromLocalFile(exportFolder() + "/index.html").toEncoded());
  EXPECT_EQ(bus.calls(),
            (QStringList{"ShowFolders " +
                             QString::fromLatin1(QUrl::fromLocalFile(exportFolder()).toEncoded()) +
                             " startup=",
                         "ShowItems " + uri + " startup="}));

  const QString object = pagemarkup::objectElement(
      QString::fromUtf8(HeadlessChromium::dumpDom(exportFolder() + "/index.html")));
  EXPECT_EQ(pagemarkup::paramOf(object, "src"), "media/clip_KVR.mov");
  EXPECT_EQ(pagemarkup::attributeOf(object, "object", "height"), QString::number(h));
}

TEST_F(ExportRun, StyleSheetLayoutStoresTheBackgroundAndTheMovieCell) {
  importFiles();
  dragFrame(15, -10);
  exportPage(exportFolder() + "/index.html", 1, 2);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  QStringList written = entries(media());
  written.removeAll("clip_KVR.mov");
  EXPECT_EQ(written,
            (QStringList{"AC_QuickTime.js", "clip.mov", "clip_5.jpg", "clip_trailer.jpg"}));
  EXPECT_EQ(QImage(media() + "/clip_trailer.jpg").size(), QSize(kPictureWidth, kPictureHeight));
  EXPECT_EQ(platform::FolderItem::fromPath(media() + "/clip_trailer.jpg").MacType(), "JPEG");
  EXPECT_EQ(platform::FolderItem::fromPath(media() + "/clip_5.jpg").MacType(), "");
  const QString page = QString::fromUtf8(readFile(exportFolder() + "/index.html"));
  EXPECT_TRUE(page.contains(
      QStringLiteral(" <div style=\"width: %1px; left: %2px; top: %3px; position: relative;")
          .arg(kMovieWidth)
          .arg(posX())
          .arg(posY())));
  EXPECT_TRUE(page.contains("url(media/clip_trailer.jpg)"));
}

// The quantization tables of a JPEG file by their number, each in the file's zigzag order.
std::map<int, std::vector<int>> quantizationTables(const QByteArray &jpeg) {
  std::map<int, std::vector<int>> tables;
  const auto byte = [&jpeg](qsizetype at) { return at < jpeg.size() ? int(uchar(jpeg[at])) : 0; };
  for (qsizetype at = 2; at + 4 <= jpeg.size() && byte(at) == 0xFF && byte(at + 1) != 0xDA;) {
    const qsizetype end = at + 2 + (byte(at + 2) << 8 | byte(at + 3));
    if (byte(at + 1) == 0xDB) {
      for (qsizetype table = at + 4; table < end;) {
        const bool wide = byte(table) >> 4;
        std::vector<int> &values = tables[byte(table) & 0x0F];
        values.clear();
        for (int i = 0; i < 64; ++i)
          values.push_back(wide ? byte(table + 1 + 2 * i) << 8 | byte(table + 2 + 2 * i)
                                : byte(table + 1 + i));
        table += 1 + (wide ? 128 : 64);
      }
    }
    at = end;
  }
  return tables;
}

// The JPEG standard's example tables (its Annex K) for luminance and chrominance, which a quality
// of 50 on libjpeg's scale leaves unscaled, in the zigzag order a file holds.
std::map<int, std::vector<int>> standardTables() {
  // clang-format off
  constexpr int kLuminance[64] = {
      16, 11, 10, 16,  24,  40,  51,  61,
      12, 12, 14, 19,  26,  58,  60,  55,
      14, 13, 16, 24,  40,  57,  69,  56,
      14, 17, 22, 29,  51,  87,  80,  62,
      18, 22, 37, 56,  68, 109, 103,  77,
      24, 35, 55, 64,  81, 104, 113,  92,
      49, 64, 78, 87, 103, 121, 120, 101,
      72, 92, 95, 98, 112, 100, 103,  99};
  constexpr int kChrominance[64] = {
      17, 18, 24, 47, 99, 99, 99, 99,
      18, 21, 26, 66, 99, 99, 99, 99,
      24, 26, 56, 99, 99, 99, 99, 99,
      47, 66, 99, 99, 99, 99, 99, 99,
      99, 99, 99, 99, 99, 99, 99, 99,
      99, 99, 99, 99, 99, 99, 99, 99,
      99, 99, 99, 99, 99, 99, 99, 99,
      99, 99, 99, 99, 99, 99, 99, 99};
  // clang-format on
  // Where each place of the zigzag order lies in the rows above.
  // clang-format off
  constexpr int kZigzag[64] = {
       0,  1,  8, 16,  9,  2,  3, 10,
      17, 24, 32, 25, 18, 11,  4,  5,
      12, 19, 26, 33, 40, 48, 41, 34,
      27, 20, 13,  6,  7, 14, 21, 28,
      35, 42, 49, 56, 57, 50, 43, 36,
      29, 22, 15, 23, 30, 37, 44, 51,
      58, 59, 52, 45, 38, 31, 39, 46,
      53, 60, 61, 54, 47, 55, 62, 63};
  // clang-format on
  std::map<int, std::vector<int>> tables;
  for (int i = 0; i < 64; ++i) {
    tables[0].push_back(kLuminance[kZigzag[i]]);
    tables[1].push_back(kChrominance[kZigzag[i]]);
  }
  return tables;
}

// The slices and the movie cell are saved at the platform's default quality, the style-sheet
// layout's whole background at QuickTime's normal quality (512 of 1023).
TEST_F(ExportRun, PicturesAreStoredAtTheirQualities) {
  const QString plain = dir.filePath("default.jpg");
  ASSERT_TRUE(QImageWriter(plain, "jpeg").write(background()));
  const std::map<int, std::vector<int>> platformDefault = quantizationTables(readFile(plain));
  ASSERT_EQ(platformDefault.size(), 2u);
  ASSERT_NE(platformDefault, standardTables());

  importFiles();
  exportPage(0, 0);
  EXPECT_EQ(quantizationTables(readFile(media() + "/clip_1.jpg")), platformDefault);
  EXPECT_EQ(quantizationTables(readFile(media() + "/clip_5.jpg")), platformDefault);
  exportPage(1, 0);
  EXPECT_EQ(quantizationTables(readFile(media() + "/clip_5.jpg")), platformDefault);
  EXPECT_EQ(quantizationTables(readFile(media() + "/clip_trailer.jpg")), standardTables());
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

// The page's embedding script and the movie list as the inspector's embed pop-up and its two
// check boxes choose them.
struct EmbedCase {
  const char *label;
  int embedMode;
  bool controller;
  bool protect;
  const char *inPage; // a piece of the movie cell's script
  bool movieList;
};

void PrintTo(const EmbedCase &c, std::ostream *os) { *os << c.label; }

class EmbedChoices : public ExportRun, public testing::WithParamInterface<EmbedCase> {
protected:
  // Ticks or clears a box as the user does, with a click.
  static void setBox(QCheckBox *box, bool on) {
    if (box->isChecked() != on)
      box->click();
    ASSERT_EQ(box->isChecked(), on);
  }
};

TEST_P(EmbedChoices, ReachThePageAndTheMovieList) {
  const EmbedCase &c = GetParam();
  importFiles();
  setBox(inspector().CheckBoxController, c.controller);
  setBox(inspector().CheckBoxProtect, c.protect);
  exportPage(exportFolder() + "/index.html", 0, c.embedMode);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

  const QString page = QString::fromUtf8(readFile(exportFolder() + "/index.html"));
  EXPECT_TRUE(page.contains(c.inPage)) << page.toStdString();
  EXPECT_EQ(QFile::exists(media() + "/Quelm.xml"), c.movieList);
  if (c.movieList) {
    const QString list = QString::fromUtf8(readFile(media() + "/Quelm.xml"));
    EXPECT_TRUE(list.contains(QStringLiteral("<controller>%1</controller>\r<protectmovie>%2<")
                                  .arg(c.controller ? "true" : "false")
                                  .arg(c.protect ? "true" : "false")))
        << list.toStdString();
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Modes, EmbedChoices,
    testing::Values(
        EmbedCase{"InternalListController", 0, true, false, "<controller>true</controller><protectmovie>false</protectmovie>", false},
        EmbedCase{"InternalListProtect", 0, false, true, "<controller>false</controller><protectmovie>true</protectmovie>", false},
        EmbedCase{"ExternalListController", 1, true, false, "'qtnext1','<clip_KVR.mov>T<myself>E<controller=false autoplay=false>'", true},
        EmbedCase{"ExternalListProtect", 1, false, true, "'qtnext1','<clip_KVR.mov>T<myself>E<controller=false autoplay=false>'", true},
        EmbedCase{"ChainedMoviesController", 2, true, false, "'qtnext1','<clip.mov>T<myself>E<controller=true autoplay=true>'", false},
        EmbedCase{"ChainedMoviesProtect", 2, false, true, "'qtnext1','<clip.mov>T<myself>E<controller=false autoplay=true>'", false}),
    [](const testing::TestParamInfo<EmbedCase> &info) { return std::string(info.param.label); });
// clang-format on

TEST_F(ExportRun, PopUpsWithoutASelectionGiveTheStyleSheetPageWithoutAScript) {
  importFiles();
  exportPage(exportFolder() + "/index.html", -1, -1);
  // No embed mode, no sprite template: the poster stays a plain picture.
  EXPECT_EQ(dialogs.messages,
            QStringList{"The sprite template .mov is missing from the template folder " +
                        exporttest::builtTemplates() + "."});
  QStringList written = entries(media());
  written.removeAll("clip_KVR.mov");
  EXPECT_EQ(written,
            (QStringList{"AC_QuickTime.js", "clip.mov", "clip_5.jpg", "clip_trailer.jpg"}));
  const QString page = QString::fromUtf8(readFile(exportFolder() + "/index.html"));
  EXPECT_TRUE(page.contains("url(media/clip_trailer.jpg)"));
  EXPECT_TRUE(page.contains("position: relative; visibility: visible;\">\r  </div>\r"))
      << page.toStdString();
  EXPECT_FALSE(page.contains("QT_WriteOBJECT_XHTML("));
}

// The run's drawing of the movie cell fills in the defaults of an empty message and font, and
// they stay the document's; with the message off, neither is stored.
TEST_F(ExportRun, EmptyMessageAndFontTakeTheirDefaultsOnlyWhenTheMessageIsDrawn) {
  importFiles();
  for (const bool drawn : {false, true}) {
    inspector().CheckBoxAddTEXT->setChecked(drawn);
    settle();
    composer().QuelmMessage.clear();
    composer().WhichFont.clear();
    exportPage(exportFolder() + "/index.html", 0, 0);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(composer().QuelmMessage, drawn ? "Click me to play" : "") << drawn;
    EXPECT_EQ(composer().WhichFont, drawn ? "verdana" : "") << drawn;
  }
}

TEST_F(ExportRun, OptionsChangedWhileTheRunGoesReachNoneOfItsFiles) {
  importFiles();
  for (QCheckBox *box :
       {inspector().CheckBoxController, inspector().CheckBoxProtect, inspector().CheckBoxfade,
        inspector().CheckBoxFrame, inspector().CheckBoxAddTEXT})
    if (box->isChecked())
      box->click();
  // Once the run has stored its first slice, every option it has yet to use is changed.
  bool changed = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (changed || !QFile::exists(media() + "/clip_1.jpg"))
      return;
    changed = true;
    inspector().PopupMenuPageEncodage->setCurrentIndex(1);
    inspector().PopupMenuEmbedChoice->setCurrentIndex(2);
    for (QCheckBox *box :
         {inspector().CheckBoxController, inspector().CheckBoxProtect, inspector().CheckBoxfade})
      box->click();
  });
  watch.start();
  exportPage(exportFolder() + "/index.html", 0, 1);
  watch.stop();
  ASSERT_TRUE(changed);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

  // The table page in the external-list mode, as the run began.
  const QString page = QString::fromUtf8(readFile(exportFolder() + "/index.html"));
  EXPECT_TRUE(page.contains("<td><!-- Start of movie embed -->"));
  EXPECT_TRUE(
      page.contains("'qtnext1','<clip_KVR.mov>T<myself>E<controller=false autoplay=false>'"));
  EXPECT_EQ(readFile(media() + "/Quelm.xml").toStdString(),
            "<movielist>\r<targetmovie>clip.mov</targetmovie>\r<controller>false</controller>\r"
            "<protectmovie>false</protectmovie>\r</movielist>\r\n");
  EXPECT_EQ(composer().Spritefolder.Name(), "url_ext.mov");
  EXPECT_FALSE(QFile::exists(media() + "/clip_trailer.jpg"));
  // The movie cell unfaded: its pixels are the background's.
  const QImage movieCell(media() + "/clip_5.jpg");
  ASSERT_FALSE(movieCell.isNull());
  EXPECT_LE(testpictures::channelDifference(movieCell.pixel(12, 12),
                                            background().pixel(posX() + 12, posY() + 12)),
            8);
}

// Files the user imported lie where the export writes, or the movie's name is one the export
// makes for a file of its own. Paths are relative to the test's folder; the page goes to
// "site/index.html".
struct OverwriteCase {
  const char *label;
  const char *movie;
  const char *picture;
  const char *hardLink; // a second name of the picture, or ""
  int layout;
  const char *refusal; // the message, with %1 for the test's folder; "" when the run goes on
};

void PrintTo(const OverwriteCase &c, std::ostream *os) { *os << c.label; }

class ImportedFilesAndOwnNames : public ExportRun,
                                 public testing::WithParamInterface<OverwriteCase> {
protected:
  QString path(const char *relative) const { return dir.filePath(QString::fromUtf8(relative)); }
};

TEST_P(ImportedFilesAndOwnNames, AreNeverWrittenOver) {
  const OverwriteCase &c = GetParam();
  QDir().mkpath(media());
  ASSERT_TRUE(QFile::copy(moviePath(), path(c.movie)));
  ASSERT_TRUE(background().save(path(c.picture)));
  if (*c.hardLink)
    ASSERT_EQ(::link(QFile::encodeName(path(c.picture)), QFile::encodeName(path(c.hardLink))), 0);
  dialogs.answerOpen(path(c.picture));
  app()._FileImportImage_Action();
  dialogs.answerOpen(path(c.movie));
  app()._ImportMovie_Action();
  settle();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  const QByteArray movie = readFile(path(c.movie));
  const QByteArray picture = readFile(path(c.picture));
  const QStringList before = entries(media());

  exportPage(c.layout, 0);
  EXPECT_EQ(readFile(path(c.movie)), movie);
  EXPECT_EQ(readFile(path(c.picture)), picture);
  if (!*c.refusal) {
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_TRUE(QFile::exists(exportFolder() + "/index.html"));
    return;
  }
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.refusal).arg(dir.path())});
  EXPECT_EQ(entries(exportFolder()), QStringList{"media"}) << "no page";
  EXPECT_EQ(entries(media()), before) << "nothing in media";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportedFilesAndOwnNames,
    testing::Values(
        OverwriteCase{"PictureNamedLikeASlice", "holiday.mov", "site/media/holiday_5.jpg", "", 0, "The export would replace the imported picture \"%1/site/media/holiday_5.jpg\" with the slice 5. Nothing was written. Choose another folder for the page, or move the picture elsewhere and import it again."},
        OverwriteCase{"PictureNamedLikeTheBackgroundImage", "holiday.mov", "site/media/holiday_trailer.jpg", "", 1, "The export would replace the imported picture \"%1/site/media/holiday_trailer.jpg\" with the background image. Nothing was written. Choose another folder for the page, or move the picture elsewhere and import it again."},
        OverwriteCase{"PictureHardLinkedUnderASliceName", "holiday.mov", "beach.jpg", "site/media/holiday_1.jpg", 0, "The export would replace the imported picture \"%1/beach.jpg\" with the slice 1. Nothing was written. Choose another folder for the page, or move the picture elsewhere and import it again."},
        OverwriteCase{"MovieNamedLikeThePoster", "abcdefghij_KVR.mov", "background.jpg", "", 0, "The export would write the poster movie and the copy of the movie as the same file \"%1/site/media/abcdefghij_KVR.mov\". Nothing was written. Give the movie file another name and import it again."},
        OverwriteCase{"MovieNamedLikeTheScript", "AC_QuickTime.js", "background.jpg", "", 0, "The export would write the embedding script and the copy of the movie as the same file \"%1/site/media/AC_QuickTime.js\". Nothing was written. Give the movie file another name and import it again."},
        // A disk that tells capital from small letters keeps the two apart.
        OverwriteCase{"MovieNamedLikeThePosterInOtherCase", "abcdefghij_kvr.mov", "background.jpg", "", 0, ""},
        OverwriteCase{"MovieAlreadyInTheMediaFolder", "site/media/holiday.mov", "background.jpg", "", 0, ""},
        OverwriteCase{"PictureInTheMediaFolderUnderItsOwnName", "holiday.mov", "site/media/beach.jpg", "", 0, ""}),
    [](const testing::TestParamInfo<OverwriteCase> &info) {
      return std::string(info.param.label);
    });
// clang-format on

// Two pages exported into one folder, each with its own movie: what the first left in "media" is
// kept where the second would give its name another part. The first movie is the fixture's
// "clip.mov"; the second a copy of it under another name.
struct SecondPageCase {
  const char *label;
  int firstEmbedMode;
  const char *secondMovie;
  int secondEmbedMode;
  const char *refusal; // the message, with %1 for the media folder
};

void PrintTo(const SecondPageCase &c, std::ostream *os) { *os << c.label; }

class SecondPageInTheFolder : public ExportRun, public testing::WithParamInterface<SecondPageCase> {
protected:
  // Every file below the export folder, by its path there.
  std::map<QString, QByteArray> exportedFiles() const {
    std::map<QString, QByteArray> files;
    for (const QString &name : entries(exportFolder()))
      if (QFileInfo(exportFolder() + "/" + name).isFile())
        files[name] = readFile(exportFolder() + "/" + name);
    for (const QString &name : entries(media()))
      files["media/" + name] = readFile(media() + "/" + name);
    return files;
  }
};

TEST_P(SecondPageInTheFolder, KeepsTheFirstPagesFilesInTheirParts) {
  const SecondPageCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(importFiles());
  exportPage(c.firstEmbedMode == 1 ? 1 : 0, c.firstEmbedMode);
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  const std::map<QString, QByteArray> first = exportedFiles();

  const QString secondMovie = dir.filePath(QString::fromUtf8(c.secondMovie));
  ASSERT_TRUE(QFile::copy(moviePath(), secondMovie));
  dialogs.answerOpen(secondMovie);
  app()._ImportMovie_Action();
  settle();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  exportPage(exportFolder() + "/page2.html", 0, c.secondEmbedMode);
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.refusal).arg(media())});
  EXPECT_EQ(exportedFiles(), first) << "nothing written, nothing replaced";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondPageInTheFolder,
    testing::Values(
        SecondPageCase{"MovieNamedLikeThePoster", 0, "clip_KVR.mov", 0, "The export would replace the poster movie \"%1/clip_KVR.mov\" of an earlier export with the copy of the movie. Nothing was written. Give the movie file another name and import it again."},
        SecondPageCase{"MovieNamedLikeTheMovieCell", 0, "clip_5.jpg", 0, "The export would replace the picture \"%1/clip_5.jpg\" of an earlier export with the copy of the movie. Nothing was written. Give the movie file another name and import it again."},
        SecondPageCase{"MovieNamedLikeTheMovieList", 1, "Quelm.xml", 0, "The export would replace the movie list \"%1/Quelm.xml\" of an earlier export with the copy of the movie. Nothing was written. Give the movie file another name and import it again."}),
    [](const testing::TestParamInfo<SecondPageCase> &info) {
      return std::string(info.param.label);
    });
// clang-format on

// A movie that carries a sprite track under a poster's name is exported to the same page again: the
// copy the first export left looks like a poster, but may be that movie's, and is replaced.
TEST_F(ExportRun, MovieWithASpriteTrackIsExportedAgainOverItsOwnCopy) {
  // The fixture's movie with a template's sprite track added.
  const QString spriteMovie = dir.filePath("intro_KVR.mov");
  {
    auto movie = qt::AtomMovie::open(QFile::encodeName(moviePath()).toStdString());
    auto sprite = qt::AtomMovie::open(
        QFile::encodeName(exporttest::builtTemplates() + "/url_int.mov").toStdString());
    ASSERT_TRUE(movie && sprite);
    ASSERT_TRUE(movie->insertTrackCopy(*sprite, 0));
    ASSERT_TRUE(movie->save(QFile::encodeName(spriteMovie).toStdString()));
  }
  ASSERT_NO_FATAL_FAILURE(importFiles());
  dialogs.answerOpen(spriteMovie);
  app()._ImportMovie_Action();
  settle();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

  exportPage(exportFolder() + "/intro.html", 0, 0);
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  ASSERT_EQ(readFile(media() + "/intro_KVR.mov"), readFile(spriteMovie));
  const QString page = exportFolder() + "/intro.html";
  ASSERT_TRUE(QFile::remove(page));

  exportPage(exportFolder() + "/intro.html", 0, 0);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  EXPECT_TRUE(QFile::exists(page)) << "written again";
  EXPECT_EQ(readFile(media() + "/intro_KVR.mov"), readFile(spriteMovie));
}

TEST_F(ExportRun, WithoutAMovieOnlyTheMessage) {
  app()._Export_Action();
  EXPECT_EQ(dialogs.messages, QStringList{"You have to choose a movie file."});
  EXPECT_TRUE(dialogs.saveSuggestions.isEmpty());
  EXPECT_TRUE(entries(exportFolder()).isEmpty());
}

TEST_F(ExportRun, CancelledSaveDialogEndsSilently) {
  importFiles();
  ASSERT_TRUE(bus.startFileManager());
  dialogs.answerSave(std::nullopt);
  app()._Export_Action();
  settle();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(composer().fpath.isNull());
  EXPECT_TRUE(entries(exportFolder()).isEmpty());
  EXPECT_FALSE(progressWindowOpen());
  EXPECT_TRUE(bus.calls().isEmpty());
}

TEST_F(ExportRun, HtmPageIsWrittenAsHtmlAndTheChosenFileIsRevealed) {
  importFiles();
  ASSERT_TRUE(bus.startFileManager());
  exportPage(exportFolder() + "/site.htm", 0, 0);
  EXPECT_TRUE(QFile::exists(exportFolder() + "/site.html"));
  EXPECT_FALSE(QFile::exists(exportFolder() + "/site.htm"));
  ASSERT_EQ(bus.calls().size(), 2);
  EXPECT_TRUE(bus.calls()[1].contains("/site/site.htm startup="));
}

TEST_F(ExportRun, MovieWhoseNameIsNotUtf8IsCopiedUnderTheNameThePageGivesIt) {
  // The name as the system lists it: "\xE9" is no UTF-8.
  const std::filesystem::path raw =
      std::filesystem::path(QFile::encodeName(dir.path()).toStdString()) / "\xE9t\xE9.mov";
  std::filesystem::copy_file(QFile::encodeName(moviePath()).toStdString(), raw);
  dialogs.answerOpen(dir.filePath("background.png"));
  app()._FileImportImage_Action();
  dialogs.answerOpen(platform::FolderItem(raw));
  app()._ImportMovie_Action();
  settle();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

  exportPage(0, 0);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  // The page is UTF-8 and names the movie as it is shown; the copy carries that name.
  const QString shown = QStringLiteral("\uFFFDt\uFFFD.mov");
  EXPECT_TRUE(QString::fromUtf8(readFile(exportFolder() + "/index.html")).contains(shown));
  EXPECT_EQ(readFile(media() + "/" + shown), readFile(moviePath()));
}

// A movie and a page named as long as the disk takes (255 bytes on ext4) are written whole, the
// copy of the movie under its own name.
TEST_F(ExportRun, NamesAsLongAsTheDiskTakesAreWritten) {
  const long most = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
  ASSERT_GT(most, 32);
  const QString movieName = QString(most - 4, QLatin1Char('m')) + ".mov";
  const QString pageName = QString(most - 5, QLatin1Char('p')) + ".html";
  ASSERT_TRUE(QFile::copy(moviePath(), dir.filePath(movieName)));
  dialogs.answerOpen(dir.filePath("background.png"));
  app()._FileImportImage_Action();
  dialogs.answerOpen(dir.filePath(movieName));
  app()._ImportMovie_Action();
  settle();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

  for (int layout : {0, 1}) {
    exportPage(exportFolder() + "/" + pageName, layout, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(readFile(media() + "/" + movieName), readFile(moviePath()));
    EXPECT_TRUE(QFile::exists(media() + "/mmmmmmmmmm_KVR.mov"));
    EXPECT_TRUE(readFile(exportFolder() + "/" + pageName).contains("mmmmmmmmmm_KVR.mov"));
  }
  EXPECT_EQ(entries(exportFolder()), (QStringList{"media", pageName}));
}

// A movie from a disk that takes longer names than the export folder's (a disc image) has a name
// that its copy cannot keep: the export is refused before anything is written, naming the movie
// and the limit.
TEST_F(ExportRun, MovieNamePastTheExportDisksLimitIsRefused) {
  const long most = ::pathconf(QFile::encodeName(exportFolder()).constData(), _PC_NAME_MAX);
  ASSERT_EQ(std::size_t(most) + 1, LongNameDisk::kLongestName);
  const QString movieName = QString(most - 3, QLatin1Char('m')) + ".mov";
  QDir().mkpath(dir.filePath("disc"));
  const LongNameDisk disc(QFile::encodeName(dir.filePath("disc")).toStdString(),
                          movieName.toStdString(), QFile::encodeName(moviePath()).toStdString());
  KELVORY_REQUIRE_LONG_NAME_DISK(disc);
  dialogs.answerOpen(dir.filePath("background.png"));
  app()._FileImportImage_Action();
  dialogs.answerOpen(dir.filePath("disc/" + movieName));
  app()._ImportMovie_Action();
  settle();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  ASSERT_TRUE(bus.startFileManager());

  exportPage(0, 0);
  EXPECT_EQ(dialogs.messages,
            QStringList{QStringLiteral("The movie \"%1\" would give the copy of the movie a name "
                                       "of %2 bytes, more than the %3 bytes that file names may "
                                       "have on the disk of \"%4\". Nothing was written. Give "
                                       "the movie file a shorter name and import it again.")
                            .arg(movieName)
                            .arg(most + 1)
                            .arg(most)
                            .arg(exportFolder())});
  EXPECT_TRUE(entries(exportFolder()).isEmpty());
  EXPECT_TRUE(bus.calls().isEmpty());
}

// A page whose ".html" takes its name past the disk's limit is refused before anything is
// written, rather than leaving pictures and a poster with no page.
TEST_F(ExportRun, PageNamePastTheDisksLimitIsRefused) {
  const long most = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
  ASSERT_GT(most, 32);
  importFiles();
  ASSERT_TRUE(bus.startFileManager());
  const QString chosen = QString(most - 4, QLatin1Char('p')) + ".htm";
  exportPage(exportFolder() + "/" + chosen, 0, 0);
  EXPECT_EQ(dialogs.messages,
            QStringList{QStringLiteral("The page \"%1.html\" would have a name of %2 bytes, more "
                                       "than the %3 bytes that file names may have on the disk "
                                       "of \"%4\". Nothing was written. Choose a shorter name "
                                       "for the page.")
                            .arg(QString(most - 4, QLatin1Char('p')))
                            .arg(most + 1)
                            .arg(most)
                            .arg(exportFolder())});
  EXPECT_TRUE(entries(exportFolder()).isEmpty());
  EXPECT_TRUE(bus.calls().isEmpty());
}

TEST_F(ExportRun, FolderRefusingNewFilesReportsThePageAndKeepsTheRest) {
  importFiles();
  // The folder refuses new files; its "media", already there, still takes them.
  QDir().mkpath(media());
  for (const QString &path : {dir.path(), media()})
    UnwritableFolder::openToEveryone(path);
  QStringList seenWhileReporting;
  dialogs.onMessageBox = [&](const QString &) {
    seenWhileReporting << (progressWindowOpen() ? "open" : "closed");
  };
  {
    UnwritableFolder locked(exportFolder());
    exportPage(exportFolder() + "/index.html", 0, 0);
  }
  EXPECT_EQ(dialogs.messages, QStringList{"An error occured in line : f.MacCreator=d"});
  EXPECT_EQ(seenWhileReporting, QStringList{"open"}) << "the page writer reports inside the run";
  EXPECT_FALSE(progressWindowOpen());
  EXPECT_EQ(entries(exportFolder()), QStringList{"media"});
  EXPECT_TRUE(entries(media()).contains("clip_5.jpg"));
  EXPECT_TRUE(entries(media()).contains("AC_QuickTime.js"));
  EXPECT_EQ(readFile(media() + "/clip.mov"), readFile(moviePath()));
}

// The movie is copied from the start of the run, beside the pictures; a copy that fails at once is
// still reported at its own step, after the page's report, while the run goes.
TEST_F(ExportRun, MovieCopyIsReportedAtItsStepAfterThePage) {
  importFiles();
  QDir().mkpath(media());
  for (const QString &path : {dir.path(), media()})
    UnwritableFolder::openToEveryone(path);
  ASSERT_TRUE(QFile::remove(moviePath()));
  QStringList seenWhileReporting;
  dialogs.onMessageBox = [&](const QString &) {
    seenWhileReporting << (progressWindowOpen() ? "open" : "closed");
  };
  {
    UnwritableFolder locked(exportFolder());
    exportPage(exportFolder() + "/index.html", 0, 0);
  }
  EXPECT_EQ(dialogs.messages,
            (QStringList{"An error occured in line : f.MacCreator=d",
                         QStringLiteral("clip.mov cannot be copied to %1/clip.mov (%2 is no file "
                                        "that can be read).")
                             .arg(media(), moviePath())}));
  EXPECT_EQ(seenWhileReporting, (QStringList{"open", "open"}));
  EXPECT_TRUE(entries(media()).contains("clip_KVR.mov")) << "the steps before the copy ran";
  EXPECT_FALSE(entries(media()).contains("clip.mov"));
}

TEST_F(ExportRun, FailureInsideAStepIsReportedAndTheProgressWindowCloses) {
  importFiles();
  composer().CanvasImg->pic = platform::Picture();
  exportPage(exportFolder() + "/index.html", 0, 0);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("the background picture is missing"))
      << dialogs.messages[0].toStdString();
  EXPECT_FALSE(progressWindowOpen());
  EXPECT_FALSE(QFile::exists(exportFolder() + "/index.html"));
}

// The window of the run, as the run itself shows it.
QPointer<WindowBusy> shownProgressWindow() {
  return dynamic_cast<WindowBusy *>(QApplication::activeModalWidget());
}

TEST_F(ExportRun, EveryRunHasItsOwnProgressWindow) {
  importFiles();
  // A window merely hidden and shown again would outlive its run; each one must be gone before
  // the next run, so that no run can meet the one before's.
  for (int run = 0; run < 2; ++run) {
    QPointer<WindowBusy> shown;
    bool seenDuringTheRun = false;
    QTimer::singleShot(0, [&] {
      shown = shownProgressWindow();
      seenDuringTheRun = !shown.isNull();
    });
    exportPage(exportFolder() + "/index.html", 0, 0);
    EXPECT_FALSE(progressWindowOpen()) << run;
    EXPECT_TRUE(seenDuringTheRun) << run;
    settle();
    EXPECT_TRUE(shown.isNull()) << run;
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ExportRun, SecondExportDuringTheRunIsIgnored) {
  importFiles();
  bool asked = false;
  QTimer::singleShot(0, [&] {
    asked = true;
    // Were the click taken, this is where its page would go.
    dialogs.answerSave(exportFolder() + "/second.html");
    app()._Export_Action();
  });
  exportPage(exportFolder() + "/index.html", 0, 0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(dialogs.saveSuggestions.size(), 1) << "no second save dialog";
  EXPECT_EQ(entries(exportFolder()), (QStringList{"index.html", "media"}));
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  EXPECT_FALSE(progressWindowOpen());
}

struct LayoutCase {
  const char *label;
  int layout;
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.label; }

// What a probe found at the progress window's first paint, which comes during the run.
class FirstPaintWatch : public QObject {
public:
  explicit FirstPaintWatch(std::function<bool()> probe) : probe_(std::move(probe)) {
    qApp->installEventFilter(this);
  }
  ~FirstPaintWatch() override { qApp->removeEventFilter(this); }

  bool painted = false;
  bool probed = false;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!painted && event->type() == QEvent::Paint && widget &&
        dynamic_cast<WindowBusy *>(widget->window())) {
      painted = true;
      probed = probe_();
    }
    return false;
  }

private:
  std::function<bool()> probe_;
};

class ProgressWindowPaint : public ExportRun, public testing::WithParamInterface<LayoutCase> {};

TEST_P(ProgressWindowPaint, ComesDuringTheWorkNotBeforeIt) {
  importFiles();
  settle();
  ASSERT_FALSE(QDir(media()).exists());
  // The run's first step makes "media" before it writes a picture.
  FirstPaintWatch watch([this] { return QDir(media()).exists(); });
  exportPage(exportFolder() + "/index.html", GetParam().layout, 0);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  EXPECT_TRUE(watch.painted) << "the window shows while the run works";
  EXPECT_TRUE(watch.probed) << "the run waited for the window's first paint";
  EXPECT_FALSE(progressWindowOpen());
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProgressWindowPaint,
                         testing::Values(LayoutCase{"Table", 0}, LayoutCase{"StyleSheet", 1}),
                         [](const testing::TestParamInfo<LayoutCase> &info) {
                           return std::string(info.param.label);
                         });

// Qt's save dialog writes the folders the user visited to its settings file, flushed to disk,
// as it goes: the run the user started with it does not wait for that, and the history is kept.
TEST_F(ExportRun, SaveDialogWritesItsHistoryAfterTheRun) {
  importFiles();
  settle();
  // Where Qt's dialogs keep their history in this run of the application.
  const QString settings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  QFile::remove(settings);
  FirstPaintWatch watch([&] { return QFile::exists(settings); });
  dialogs.answerSaveOnScreen(exportFolder() + "/index.html");
  QTest::mouseClick(inspector().BevelButtonExport, Qt::LeftButton);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  EXPECT_TRUE(QFile::exists(exportFolder() + "/index.html"));
  EXPECT_TRUE(watch.painted);
  EXPECT_FALSE(watch.probed) << "the dialog's settings were written inside the run";

  settle();
  const QSettings written(settings, QSettings::IniFormat);
  EXPECT_EQ(written.value("FileDialog/lastVisited").toString(),
            QUrl::fromLocalFile(exportFolder()).toString());
  EXPECT_TRUE(written.value("FileDialog/history")
                  .toStringList()
                  .contains(QUrl::fromLocalFile(exportFolder()).toString()))
      << written.value("FileDialog/history").toStringList().join(", ").toStdString();
}

class ClosingTheComposer : public ExportRun, public testing::WithParamInterface<LayoutCase> {};

// The close comes at the run's first yield; the window goes at a later one: in the table layout
// at the first slice's, in the style-sheet layout while the movie cell's message is fitted.
TEST_P(ClosingTheComposer, DuringTheRunStopsItCleanly) {
  importFiles();
  inspector().CheckBoxAddTEXT->setChecked(true);
  // Too long for the movie cell at the starting size, so the fitting yields many times.
  composer().QuelmMessage = "A message far longer than the movie cell is wide at any large size";
  // Held by a guarded pointer: composer() would build a new window once this one is gone.
  const QPointer<MainWin> window = &composer();
  bool closeAsked = false;
  // Runs at the run's first yield, as a close the window system delivered then would.
  QTimer::singleShot(0, [&] {
    closeAsked = true;
    window->close();
  });
  exportPage(exportFolder() + "/index.html", GetParam().layout, 0);
  EXPECT_TRUE(closeAsked);
  EXPECT_TRUE(window.isNull()) << "the close went through";
  EXPECT_FALSE(progressWindowOpen());
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  EXPECT_FALSE(QFile::exists(exportFolder() + "/index.html")) << "the run stopped";
  // The movie's copy began with the run; it never reached its step, and leaves nothing.
  const QStringList left = entries(media());
  EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const QString &name) {
    return name.contains("clip.mov");
  })) << left.join(", ").toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Layouts, ClosingTheComposer,
    testing::Values(
        LayoutCase{"Table", 0},
        LayoutCase{"StyleSheet", 1}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.label); });
// clang-format on

TEST_F(ExportRun, ProgressWindowClosesOnlyWithItsRun) {
  importFiles();
  bool stillOpen = false;
  QTimer::singleShot(0, [&] {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      if (auto *busy = dynamic_cast<WindowBusy *>(w)) {
        busy->close();
        stillOpen = busy->isVisible() && !busy->isClosed();
      }
    }
  });
  exportPage(exportFolder() + "/index.html", 0, 0);
  EXPECT_TRUE(stillOpen) << "a close from outside the run is refused";
  EXPECT_FALSE(progressWindowOpen());
  EXPECT_TRUE(QFile::exists(exportFolder() + "/index.html"));
}

TEST_F(ExportRun, DragAndMenuClickDuringTheRunAreHeldUp) {
  importFiles();
  const int x0 = posX();
  const int y0 = posY();
  const qsizetype opened = dialogs.openFilters.size();
  bool modalIsProgress = false;
  bool popupOpened = false;
  QTimer::singleShot(0, [&] {
    modalIsProgress = dynamic_cast<WindowBusy *>(QApplication::activeModalWidget()) != nullptr;
    // Input as the window system delivers it, to the composer's own window.
    QWindow *window = composer().windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint start = composer().CanvasMovie->mapTo(&composer(), QPoint(20, 20));
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, start + QPoint(15, 15));
    QTest::mouseMove(window, start + QPoint(30, 30));
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(30, 30));
    auto *bar = composer().findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    const QPoint file =
        bar->mapTo(&composer(), bar->actionGeometry(bar->actions().value(0)).center());
    QTest::mouseClick(window, Qt::LeftButton, {}, file);
    if (QWidget *popup = QApplication::activePopupWidget()) {
      popupOpened = true;
      popup->close();
    }
  });
  exportPage(exportFolder() + "/index.html", 0, 0);
  EXPECT_TRUE(modalIsProgress);
  EXPECT_EQ(posX(), x0) << "the frame stays where the run found it";
  EXPECT_EQ(posY(), y0);
  EXPECT_FALSE(popupOpened);
  EXPECT_EQ(dialogs.openFilters.size(), opened);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  EXPECT_TRUE(QFile::exists(exportFolder() + "/index.html"));
  EXPECT_FALSE(progressWindowOpen());
}

TEST_F(ExportRun, ProgressWindowSaysTheExportIsWorking) {
  WindowBusy &busy = windowBusy();
  EXPECT_EQ(busy.windowTitle(), "Untitled");
  EXPECT_EQ(busy.StaticText1->text(), "Kelvory : Work in progress");
  EXPECT_EQ(QFontInfo(busy.StaticText1->font()).pixelSize(),
            QFontInfo(platform::systemFont(12)).pixelSize());
  busy.close();
}

} // namespace
