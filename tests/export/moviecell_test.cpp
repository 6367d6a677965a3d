/*
 * Checks how a movie cell is cut from the background and faded. SliceOf takes a rectangle one to
 * one and leaves white whatever lies past the picture. FadedMovieCell mixes each channel toward
 * white when asked and otherwise returns the slice unchanged. SaveJpeg writes at the two quality
 * constants.
 */
#include "export/moviecell.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A gradient with red x * 4 and green y * 5 over 64 by 48, so every pixel differs and a slice
// taken from the wrong place shows.
QImage Background() {
  QImage picture(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb(x * 4, y * 5, 100));
  return picture;
}

TEST(MovieCell, FadeTurnsBlackIntoGrey50AndKeepsWhite) {
  QImage slice(3, 1, QImage::Format_RGB32);
  slice.setPixel(0, 0, qRgb(0, 0, 0));
  slice.setPixel(1, 0, qRgb(255, 255, 255));
  slice.setPixel(2, 0, qRgb(255, 0, 102));
  // Each channel becomes v * 205 / 255 + 50: 0 gives 50, 255 gives 255, and 102 gives 82 + 50 =
  // 132.
  const QImage faded = exporter::FadedMovieCell(slice, true);
  EXPECT_EQ(faded.pixel(0, 0), qRgb(50, 50, 50));
  EXPECT_EQ(faded.pixel(1, 0), qRgb(255, 255, 255));
  // 205/255 of the colour plus 50/255 of white.
  EXPECT_EQ(faded.pixel(2, 0), qRgb(255, 50, 132));
}

TEST(MovieCell, WithoutFadeThePixelsAreTheBackgrounds) {
  const QImage slice = exporter::SliceOf(Background(), {10, 8, 20, 16});
  EXPECT_EQ(exporter::FadedMovieCell(slice, false), slice);
}

TEST(MovieCell, SliceIsTheCellsRectangleOneToOne) {
  const QImage background = Background();
  const QImage slice = exporter::SliceOf(background, {10, 8, 20, 16});
  ASSERT_EQ(slice.size(), QSize(20, 16));
  EXPECT_EQ(slice.pixel(0, 0), background.pixel(10, 8));
  EXPECT_EQ(slice.pixel(19, 15), background.pixel(29, 23));
}

TEST(MovieCell, OutsideTheBackgroundStaysWhite) {
  // The rectangle reaches x 69 and y 49 on a 64 by 48 picture, so its last pixel lies outside the
  // picture and must be white.
  const QImage slice = exporter::SliceOf(Background(), {60, 40, 10, 10});
  EXPECT_EQ(slice.pixel(0, 0), Background().pixel(60, 40));
  EXPECT_EQ(slice.pixel(9, 9), qRgb(255, 255, 255));
}

TEST(MovieCell, JpegQualitiesDiffer) {
  QTemporaryDir dir;
  const QImage background = Background().scaled(640, 480);
  ASSERT_TRUE(
      exporter::SaveJpeg(background, dir.filePath("default.jpg"), exporter::kDefaultJpegQuality));
  ASSERT_TRUE(
      exporter::SaveJpeg(background, dir.filePath("normal.jpg"), exporter::kNormalJpegQuality));
  QImageReader reader(dir.filePath("normal.jpg"));
  EXPECT_EQ(reader.format(), "jpeg");
  EXPECT_EQ(reader.read().size(), QSize(640, 480));
  // The same picture at the default quality must take more bytes than at the normal one.
  EXPECT_GT(QFileInfo(dir.filePath("default.jpg")).size(),
            QFileInfo(dir.filePath("normal.jpg")).size());
}

} // namespace
