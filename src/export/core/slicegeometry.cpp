/*
 * Cuts the picture into cells around the movie's rectangle: all nine for the table layout, or only
 * the movie cell for the style-sheet layout. Both return a SliceTable whose slots 1 to 9 go row by
 * row.
 */
#include "export/core/slicegeometry.h"

namespace exporter {

namespace {

SliceRect cell(int x, int y, int width, int height) { return {x, y, width, height}; }

} // namespace

SliceTable tableSlices(int x, int y, int width, int height, int pictureWidth, int pictureHeight) {
  const int w = width;
  const int h = height;
  // For example, with an 800x600 picture and a 320x240 movie at (100,50): right = 380 and bottom =
  // 310, so cell 9 is 380x310 at (420,290).
  const int right = pictureWidth - (x + w);
  const int bottom = pictureHeight - (h + y);

  SliceTable cells;
  cells[1] = cell(0, 0, x, y);
  cells[2] = cell(x, 0, w, y);
  cells[3] = cell(x + w, 0, right, y);
  cells[4] = cell(0, y, x, h);
  cells[5] = cell(x, y, w, h);
  cells[6] = cell(x + w, y, right, h);
  cells[7] = cell(0, y + h, x, bottom);
  cells[8] = cell(x, y + h, w, bottom);
  cells[9] = cell(x + w, y + h, right, bottom);
  return cells;
}

SliceTable styleSheetSlices(int x, int y, int width, int height) {
  SliceTable cells;
  // The other cells keep their zero sizes, which isEmpty treats as absent.
  cells[kMovieCell] = cell(x, y, width, height);
  return cells;
}

} // namespace exporter
