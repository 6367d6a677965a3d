#include "export/core/jpegfile.h"
#include "export/core/moviecell.h"
#include "support/testpictures.h"
#include "support/testqtfiles.h"

#include <QColorSpace>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage backgroundPicture() { return testpictures::gradient(64, 48, 100); }

TEST(MovieCell, FadeTurnsBlackIntoGrey50AndKeepsWhite) {
  QImage slice(3, 1, QImage::Format_RGB32);
  slice.setPixel(0, 0, qRgb(0, 0, 0));
  slice.setPixel(1, 0, qRgb(255, 255, 255));
  slice.setPixel(2, 0, qRgb(255, 0, 102));
  const QImage faded = exporter::fadedMovieCell(slice, true);
  EXPECT_EQ(faded.pixel(0, 0), qRgb(50, 50, 50));
  EXPECT_EQ(faded.pixel(1, 0), qRgb(255, 255, 255));
  // 205/255 of the colour plus 50/255 of white.
  EXPECT_EQ(faded.pixel(2, 0), qRgb(255, 50, 132));
}

TEST(MovieCell, WithoutFadeThePixelsAreTheBackgrounds) {
  const QImage slice = exporter::sliceOf(backgroundPicture(), {10, 8, 20, 16});
  EXPECT_EQ(exporter::fadedMovieCell(slice, false), slice);
}

TEST(MovieCell, SliceIsTheCellsRectangleOneToOne) {
  const QImage background = backgroundPicture();
  const QImage slice = exporter::sliceOf(background, {10, 8, 20, 16});
  ASSERT_EQ(slice.size(), QSize(20, 16));
  EXPECT_EQ(slice.pixel(0, 0), background.pixel(10, 8));
  EXPECT_EQ(slice.pixel(19, 15), background.pixel(29, 23));
}

TEST(MovieCell, OutsideTheBackgroundStaysWhite) {
  const QImage slice = exporter::sliceOf(backgroundPicture(), {60, 40, 10, 10});
  EXPECT_EQ(slice.pixel(0, 0), backgroundPicture().pixel(60, 40));
  EXPECT_EQ(slice.pixel(9, 9), qRgb(255, 255, 255));
}

// A slice of a big background is a quarter of it; it is encoded from the background's own rows.
TEST(MovieCell, SliceReadsTheBackgroundsRowsInPlace) {
  const QImage background = backgroundPicture();
  const QImage slice = exporter::sliceOf(background, {10, 8, 20, 16});
  EXPECT_EQ(slice.constBits(), background.constBits() + 8 * background.bytesPerLine() + 10 * 4);
  EXPECT_EQ(slice.format(), QImage::Format_RGB32);
}

// The fade, the overlay or any other drawing on a slice goes into a copy of that slice only.
TEST(MovieCell, DrawingOnASliceLeavesTheBackgroundAlone) {
  const QImage background = backgroundPicture();
  const QImage original = background.copy();
  const exporter::SliceRect cell{10, 8, 20, 16};

  const QImage faded = exporter::fadedMovieCell(exporter::sliceOf(background, cell), true);
  QImage drawn = exporter::fadedMovieCell(exporter::sliceOf(background, cell), false);
  {
    QPainter painter(&drawn);
    painter.fillRect(drawn.rect(), Qt::black);
  }
  QImage slice = exporter::sliceOf(background, cell);
  slice.setPixel(0, 0, qRgb(1, 2, 3));

  EXPECT_EQ(background, original);
  EXPECT_NE(faded, original.copy(10, 8, 20, 16));
  EXPECT_EQ(drawn.pixel(5, 5), qRgb(0, 0, 0));
}

// A slice holds what the background held when it was taken, whatever becomes of the background.
TEST(MovieCell, SliceOutlivesChangesToTheBackground) {
  QImage background = backgroundPicture();
  const QImage expected = background.copy(10, 8, 20, 16);
  const QImage slice = exporter::sliceOf(background, {10, 8, 20, 16});
  background.fill(Qt::white);
  EXPECT_EQ(slice, expected);
  background = QImage();
  EXPECT_EQ(slice, expected);
}

QByteArray jpegOf(const QImage &picture, const QString &path) {
  EXPECT_TRUE(exporter::saveJpeg(picture, path, exporter::kDefaultJpegQuality));
  return readFile(path);
}

// The stored slice is byte for byte the JPEG of a copy of its cell: the same pixels, and the
// background's resolution, texts and colour profile, which the JPEG writer stores.
TEST(MovieCell, StoredSliceIsTheJpegOfACopyOfItsCell) {
  QImage described = backgroundPicture();
  described.setDotsPerMeterX(11811);
  described.setDotsPerMeterY(5906);
  described.setText(QStringLiteral("Comment"), QStringLiteral("holiday"));
  described.setColorSpace(QColorSpace::DisplayP3);
  QImage translucent(64, 48, QImage::Format_ARGB32);
  for (int y = 0; y < translucent.height(); ++y)
    for (int x = 0; x < translucent.width(); ++x)
      translucent.setPixel(x, y, qRgba(x * 4, y * 5, 200, x * 255 / 63));
  const struct {
    const char *name;
    QImage background;
  } cases[] = {
      {"plain", backgroundPicture()},
      {"described", described},
      {"translucent", translucent},
      {"grey", backgroundPicture().convertToFormat(QImage::Format_Grayscale8)},
  };
  QTemporaryDir dir;
  const QRect area(10, 8, 20, 16);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QImage slice =
        exporter::sliceOf(c.background, {area.x(), area.y(), area.width(), area.height()});
    const QImage copy = c.background.copy(area).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(slice, copy);
    EXPECT_EQ(jpegOf(slice, dir.filePath("slice.jpg")), jpegOf(copy, dir.filePath("copy.jpg")));
  }
}

} // namespace
