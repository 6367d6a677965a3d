#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// Pictures the tests draw for themselves, so that no test keeps binaries in the repository and
// the tests that need a picture of one kind all draw the same one.
namespace testpictures {

// Red rises from left to right and green from top to bottom, so that a picture copied from the
// wrong place, flipped or scaled shows; blue is the same everywhere.
QImage gradient(int width, int height, int blue);

// The gradient with blue in 40-pixel squares of 30 and 220: sharp edges beside smooth ramps, so
// that a wrong decoder or a blurred copy cannot pass by luck.
QImage checkered(int width, int height);

// Grey waves: smooth enough that JPEG keeps them within a few levels, steep enough that a slice
// out of place by a pixel or two shows.
QImage greyWaves(int width, int height);

// The checkered gradient behind two bands: fully transparent pixels that store green (x below
// 100) and half-transparent red (alpha 128, x from 100 to 199). A 32-bit picture with alpha.
QImage seeThrough(int width, int height);

// One colour all over.
QImage flat(QSize size, const QColor &colour);

// The largest difference between two colours in one channel (alpha aside).
int channelDifference(QRgb a, QRgb b);

// The largest channel difference between two pictures of the same size, pixel by pixel.
int largestDifference(const QImage &a, const QImage &b);

} // namespace testpictures
