/*
 * Checks platform::Picture and the Graphics drawn through it by reading pixels back from image().
 * It covers a new picture's size and white fill, outline rectangles, text placed on a baseline,
 * and scaling a source rectangle into a destination. It also checks that a picture's mask works as
 * transparency when that picture is drawn onto another. A picture has no mask until maskGraphics()
 * is called.
 */
#include "platform/picture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace {

// The veil of level 200 in white over a channel, to the nearest integer.
int veiled(int channel) { return qRound(channel + (255 - channel) * 55 / 255.0); }

TEST(Picture, NewPictureIsWhiteWithoutAMask) {
  platform::Picture picture(7, 5, 32);
  EXPECT_EQ(picture.Width(), 7);
  EXPECT_EQ(picture.Height(), 5);
  EXPECT_FALSE(picture.hasMask());
  EXPECT_EQ(picture.image().pixel(6, 4), qRgb(255, 255, 255));
  platform::Graphics mask = picture.maskGraphics();
  ASSERT_TRUE(picture.hasMask());
  EXPECT_EQ(qGray(picture.mask()->pixel(3, 3)), 0) << "a new mask is opaque";
}

TEST(Picture, OutlineCoversExactlyItsWidthAndHeight) {
  platform::Picture picture(20, 20);
  platform::Graphics g = picture.graphics();
  g.ForeColor = Qt::black;
  g.DrawRect(2, 3, 5, 4);
  int black = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      black += picture.image().pixel(x, y) == qRgb(0, 0, 0);
  // The top and bottom rows have 5 pixels each and the sides 4 each. The 4 corners are counted
  // twice, so 10 + 8 - 4 = 14.
  EXPECT_EQ(black, 2 * 5 + 2 * 4 - 4);
  // 2 + 5 - 1 = 6 is the last column drawn, so width and height count pixels.
  EXPECT_EQ(picture.image().pixel(6, 3), qRgb(0, 0, 0));
  EXPECT_EQ(picture.image().pixel(7, 3), qRgb(255, 255, 255));
  EXPECT_EQ(picture.image().pixel(2, 6), qRgb(0, 0, 0));
  EXPECT_EQ(picture.image().pixel(2, 7), qRgb(255, 255, 255));
  EXPECT_EQ(picture.image().pixel(4, 5), qRgb(255, 255, 255)) << "an outline, not a fill";
}

TEST(Picture, MaskedPictureIsDrawnWithItsTransparency) {
  // For v = 0, veiled(0) = qRound(55) = 55. The values test both ends and the middle of a channel.
  for (int v : {0, 1, 40, 128, 200, 254, 255}) {
    SCOPED_TRACE(v);
    platform::Picture veil(4, 4);
    platform::Graphics mask = veil.maskGraphics();
    mask.ForeColor = QColor(200, 200, 200);
    mask.FillRect(0, 0, 4, 4);
    mask.ForeColor = QColor(0, 0, 0);
    mask.FillRect(0, 0, 1, 1);
    mask.ForeColor = QColor(255, 255, 255);
    mask.FillRect(3, 3, 1, 1);

    platform::Picture below(4, 4);
    below.image().fill(QColor(v, 255 - v, v / 2));
    platform::Graphics g = below.graphics();
    g.DrawPicture(veil, 0, 0);
    EXPECT_EQ(QColor(below.image().pixel(1, 1)), QColor(veiled(v), veiled(255 - v), veiled(v / 2)));
    EXPECT_EQ(below.image().pixel(0, 0), qRgb(255, 255, 255)) << "level 0 is opaque";
    EXPECT_EQ(QColor(below.image().pixel(3, 3)), QColor(v, 255 - v, v / 2))
        << "level 255 is invisible";
  }
}

TEST(Picture, StringIsDrawnOnItsBaseline) {
  platform::Picture picture(100, 60);
  platform::Graphics g = picture.graphics();
  g.ForeColor = Qt::black;
  g.TextSize = 30;
  g.Bold = true;
  g.DrawString(QStringLiteral("HH"), 10, 40);
  // Out-of-range starting values, so a picture with no dark pixel fails both checks.
  int lowest = -1;
  int highest = 60;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
      if (qGray(picture.image().pixel(x, y)) < 128) {
        lowest = std::max(lowest, y);
        highest = std::min(highest, y);
      }
  EXPECT_EQ(lowest, 39) << "capitals stand on the baseline";
  // At size 30, the capitals must rise more than 15 rows above the baseline.
  EXPECT_LT(highest, 40 - 15);
  EXPECT_GT(g.StringWidth(QStringLiteral("HH")), g.StringWidth(QStringLiteral("H")));
  g.TextSize = 15;
  EXPECT_LT(g.StringWidth(QStringLiteral("HH")), 30);
}

TEST(Picture, SourceRectangleIsScaledIntoTheDestination) {
  platform::Picture source(4, 4);
  source.image().fill(Qt::red);
  source.image().setPixel(2, 2, qRgb(0, 0, 255));
  source.image().setPixel(3, 2, qRgb(0, 0, 255));
  source.image().setPixel(2, 3, qRgb(0, 0, 255));
  source.image().setPixel(3, 3, qRgb(0, 0, 255));
  platform::Picture target(10, 10);
  platform::Graphics g = target.graphics();
  // The destination (1, 1, 8 by 8) comes first, then the source (2, 2, 2 by 2), which holds only
  // blue pixels scaled up fourfold.
  g.DrawPicture(source, 1, 1, 8, 8, 2, 2, 2, 2);
  EXPECT_EQ(target.image().pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(target.image().pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(target.image().pixel(8, 8), qRgb(0, 0, 255));
  EXPECT_EQ(target.image().pixel(9, 9), qRgb(255, 255, 255));
}

} // namespace
