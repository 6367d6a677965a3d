/*
 * Draws the tests' pictures pixel by pixel in 32-bit RGB and measures how far two pictures differ.
 * The ramps helper sets red by column and green by row and asks a callable for blue; gradient,
 * checkered and seeThrough build on it, while greyWaves and flat draw on their own. The difference
 * functions compare channel by channel and keep only the largest gap.
 */
#include "support/testpictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testpictures {

namespace {

// Red is x * 255 / width, which stays below 255 because x < width: at width 100, x = 99 gives 252.
template <typename Blue> QImage ramps(int width, int height, Blue blue) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, blue(x, y)));
  return image;
}

} // namespace

QImage gradient(int width, int height, int blue) {
  return ramps(width, height, [blue](int, int) { return blue; });
}

QImage checkered(int width, int height) {
  // The sum of the square indices is odd in every other square, so x 40..79 with y 0..39 gets 220.
  return ramps(width, height, [](int x, int y) { return (x / 40 + y / 40) % 2 ? 220 : 30; });
}

QImage greyWaves(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The two waves add at most 120 either way, so v stays within 8..248 and needs no clamping.
      const int v =
          qRound(128 + 60 * std::sin(2 * M_PI * x / 32) + 60 * std::sin(2 * M_PI * y / 24));
      picture.setPixel(x, y, qRgb(v, v, v));
    }
  }
  return picture;
}

QImage seeThrough(int width, int height) {
  QImage picture = checkered(width, height).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < std::min(200, width); ++x)
      picture.setPixel(x, y, x < 100 ? qRgba(0, 255, 0, 0) : qRgba(255, 0, 0, 128));
  return picture;
}

QImage flat(QSize size, const QColor &colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  return picture;
}

int channelDifference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

int largestDifference(const QImage &a, const QImage &b) {
  const QImage left = a.convertToFormat(QImage::Format_RGB32);
  const QImage right = b.convertToFormat(QImage::Format_RGB32);
  int largest = 0;
  // The loops follow a's size, so b must be at least as large.
  for (int y = 0; y < left.height(); ++y)
    for (int x = 0; x < left.width(); ++x)
      largest = std::max(largest, channelDifference(left.pixel(x, y), right.pixel(x, y)));
  return largest;
}

} // namespace testpictures
