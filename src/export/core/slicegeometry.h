#pragma once

#include <array>

// The 3 x 3 grid that the movie's rectangle cuts from the background picture.
namespace exporter {

struct SliceRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  // A cell the page and the slicer both leave out. A negative size only arises when the movie
  // sticks out of the picture, which the composer prevents; it is skipped like a zero one.
  bool isEmpty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const SliceRect &, const SliceRect &) = default;
};

// Cells numbered 1 to 9 row by row, as the page and the file names count them; index 0 is unused.
using SliceTable = std::array<SliceRect, 10>;

inline constexpr int kMovieCell = 5;

// The fields of a cell in the composer's slicing table MyImgPos (its second index; the first is
// the cell), which the slicers fill and the page, the embedding script and the sprite track read.
inline constexpr int kFieldX = 1;
inline constexpr int kFieldY = 2;
inline constexpr int kFieldWidth = 3;
inline constexpr int kFieldHeight = 4;

// X and Y are the movie's place on the picture, as the inspector shows it.
SliceTable tableSlices(int x, int y, int width, int height, int pictureWidth, int pictureHeight);

// The style-sheet layout needs the movie cell only; every other cell stays empty.
SliceTable styleSheetSlices(int x, int y, int width, int height);

} // namespace exporter
