/*
 * Splits the background picture into the table layout's nine cells, three rows of three around the
 * movie rectangle, or, for the style-sheet layout, gives only the movie cell.
 */
#include "export/slicegeometry.h"

namespace exporter {

namespace {

SliceRect Cell(int x, int y, int width, int height) { return {x, y, width, height}; }

} // namespace

SliceTable TableSlices(int x, int y, int width, int height, int pictureWidth, int pictureHeight) {
  const int w = width;
  const int h = height;
  // The widths left right of and below the movie: an 800×600 picture with the movie at 100,50
  // sized 400×300 gives right 300 and bottom 250, so cell 9 is 500,350 sized 300×250.
  const int right = pictureWidth - (x + w);
  const int bottom = pictureHeight - (h + y);

  SliceTable cells;
  cells[1] = Cell(0, 0, x, y);
  cells[2] = Cell(x, 0, w, y);
  cells[3] = Cell(x + w, 0, right, y);
  cells[4] = Cell(0, y, x, h);
  cells[5] = Cell(x, y, w, h);
  cells[6] = Cell(x + w, y, right, h);
  cells[7] = Cell(0, y + h, x, bottom);
  cells[8] = Cell(x, y + h, w, bottom);
  cells[9] = Cell(x + w, y + h, right, bottom);
  return cells;
}

SliceTable StyleSheetSlices(int x, int y, int width, int height) {
  SliceTable cells;
  cells[kMovieCell] = Cell(x, y, width, height);
  return cells;
}

} // namespace exporter
