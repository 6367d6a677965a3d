#pragma once

#include "export/core/slicegeometry.h"

#include <QImage>

// The pictures the slicers store: cells of the background and the movie cell's faded base.
namespace exporter {

// The grey that the fade puts under the movie cell: the slice is drawn over white at (255 - 50)/255
// opacity, so black becomes grey 50 and white stays white.
inline constexpr int kFadeMaskLevel = 50;

// A 32-bit picture of the cell's size holding that rectangle of the background, one to one;
// whatever lies outside the background stays white. A cell inside a 32-bit background shares the
// background's pixels, which it keeps alive as long as it lives: it costs no copy until it is
// drawn on, and changing the background afterwards leaves it as it was.
QImage sliceOf(const QImage &background, const SliceRect &cell);

// The base of the movie cell's image: the slice itself, or with `fade` the slice over white.
// The frame and the message are drawn onto it afterwards, opaque.
QImage fadedMovieCell(const QImage &slice, bool fade);

} // namespace exporter
