// Backgrounds exported as the image import takes them: what a picture with transparency shows
// (over white), not the colours its file stores under it, and a picture smaller than the
// composer's canvas with the frame where it lies on it.
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "export/run/exportfixture.h"
#include "platform/menus.h"
#include "support/testmovies.h"
#include "support/testpictures.h"
#include "support/testqtfiles.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// What JPEG may change in a flat area.
constexpr int kJpegTolerance = 6;

class ImportedPicture : public exporttest::ExportFixture {
protected:
  ImportedPicture() : ExportFixture(40) {}

  // The picture, then the movie, chosen through the File menu.
  void importPictureAndMovie(const QString &picture, const QString &movie) {
    dialogs.answerOpen(picture);
    composer().FileImportImage()->trigger();
    dialogs.answerOpen(movie);
    composer().ImportMovie()->trigger();
    settle();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  }

  // Exports into a folder of its own under the test's folder; its media folder.
  QString exportInto(const QString &folder, int layout) {
    EXPECT_TRUE(QDir().mkpath(dir.filePath(folder)));
    exportPage(dir.filePath(folder) + "/index.html", layout, 0);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    return dir.filePath(folder) + "/media";
  }
};

struct Spot {
  const char *what;
  QString file; // in the media folder
  QPoint at;
  QRgb expected;
};

void expectSpots(const QString &media, const std::vector<Spot> &spots) {
  for (const Spot &spot : spots) {
    SCOPED_TRACE(spot.what);
    const QImage exported(media + "/" + spot.file);
    ASSERT_FALSE(exported.isNull()) << spot.file.toStdString();
    EXPECT_LE(testpictures::channelDifference(exported.pixel(spot.at), spot.expected),
              kJpegTolerance)
        << std::hex << exported.pixel(spot.at);
  }
}

// The frame is centred at 160, 112 on the 640 x 480 picture: slice 1 covers 0, 0 to 160, 112 and
// slice 4 the 256 rows below it.
TEST_F(ImportedPicture, TransparencyIsExportedWhiteInTheSlicesAndTheStyleSheetBackground) {
  const QString png = dir.filePath("see-through.png");
  ASSERT_TRUE(testpictures::seeThrough(640, 480).save(png));
  importPictureAndMovie(png, moviePath());
  ASSERT_EQ(composer().CanvasMovie->size(), QSize(320, 256));

  const QRgb white = qRgb(255, 255, 255);
  const QRgb halfRed = qRgb(255, 127, 127);
  // clang-format off
  expectSpots(exportInto("table", 0), {
      {"transparent", "clip_1.jpg", {50, 50}, white},
      {"half-transparent", "clip_1.jpg", {150, 50}, halfRed},
      {"transparent, below", "clip_4.jpg", {50, 100}, white},
  });
  expectSpots(exportInto("stylesheet", 1), {
      {"transparent", "clip_trailer.jpg", {50, 400}, white},
      {"half-transparent", "clip_trailer.jpg", {150, 400}, halfRed},
      {"opaque", "clip_trailer.jpg", {620, 420}, testpictures::checkered(640, 480).pixel(620, 420)},
  });
  // clang-format on
}

TEST_F(ImportedPicture, TransparentColourOfAGifIsExportedWhite) {
  const QString gif = testmovies::makeTransparentGif(dir.filePath("see-through.gif"), {640, 480},
                                                     QColor(40, 120, 200));
  ASSERT_FALSE(gif.isEmpty());
  importPictureAndMovie(gif, moviePath());
  // clang-format off
  expectSpots(exportInto("stylesheet", 1), {
      {"transparent", "clip_trailer.jpg", {50, 240}, qRgb(255, 255, 255)},
      {"opaque", "clip_trailer.jpg", {400, 20}, qRgb(40, 120, 200)},
  });
  // clang-format on
}

// On a fresh composer a 400 x 300 picture lies at the canvas's corner. The frame centred on it
// for no movie, at 80, 52, is pulled up to the picture's bottom edge by the 320 x 240 movie with
// its controller bar, to 80, 44, and the page places the movie there.
TEST_F(ImportedPicture, PictureSmallerThanTheCanvasPlacesTheMovieWhereItLies) {
  const QString picture = dir.filePath("small.png");
  ASSERT_TRUE(testpictures::gradient(400, 300, 40).save(picture));
  inspector().CheckBoxController->setChecked(true);
  importPictureAndMovie(picture, moviePath());
  ASSERT_EQ(composer().CanvasMovie->size(), QSize(320, 256));

  exportInto("stylesheet", 1);
  const QString page = QString::fromUtf8(readFile(dir.filePath("stylesheet/index.html")));
  EXPECT_TRUE(
      page.contains(" <div style=\"width: 320px; left: 80px; top: 44px; position: relative;"))
      << page.toStdString();
}

} // namespace
