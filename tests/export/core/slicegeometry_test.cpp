/*
 * Checks how tableSlices cuts a picture into a three-by-three grid of cells around the movie's
 * rectangle, and how styleSheetSlices leaves only the movie cell filled. Cells are read as
 * table[1] to table[9], row by row. Each case also lists the cells that count as non-empty, where
 * a zero or negative width or height makes a cell empty. A further check sums the nine areas to
 * the picture's area, so the grid can neither overlap nor leave gaps.
 */
#include "export/core/slicegeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using exporter::SliceRect;

struct GeometryCase {
  const char *label;
  int x, y;
  int width, height, pictureWidth, pictureHeight;
  std::vector<SliceRect> cells; // cells 1 to 9
  std::vector<int> nonEmpty;
};

// Lets gtest print a case by its label alone in failure messages, rather than as raw bytes.
void PrintTo(const GeometryCase &c, std::ostream *os) { *os << c.label; }

class SliceGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(SliceGeometry, CutsTheGridAroundTheMovie) {
  const GeometryCase &c = GetParam();
  // Across, the cells are x, width and pictureWidth − x − width wide; down, they are y, height and
  // pictureHeight − y − height high. For MovieInsideThePicture that gives 160 | 320 | 160 and 120
  // | 256 | 104, so cell 7 starts at y 120 + 256 = 376.
  const exporter::SliceTable table =
      exporter::tableSlices(c.x, c.y, c.width, c.height, c.pictureWidth, c.pictureHeight);
  std::vector<int> nonEmpty;
  for (int cell = 1; cell <= 9; ++cell) {
    EXPECT_EQ(table[cell], c.cells[cell - 1]) << "cell " << cell;
    // Emptiness is judged on the table, not on the expected case. A cell with a width but no
    // height, such as cell 2 of TopLeftCorner at 320 by 0, must stay out of nonEmpty.
    if (!table[cell].isEmpty())
      nonEmpty.push_back(cell);
  }
  EXPECT_EQ(nonEmpty, c.nonEmpty);
}

// Each case: the movie's place and size and the picture's size, then cells 1 to 9 in rows of
// three as the page lays them out, then the cells that are not empty.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SliceGeometry,
    testing::Values(
        GeometryCase{"MovieInsideThePicture", 160, 120, 320, 256, 640, 480,
                     {{0, 0, 160, 120}, {160, 0, 320, 120}, {480, 0, 160, 120},
                      {0, 120, 160, 256}, {160, 120, 320, 256}, {480, 120, 160, 256},
                      {0, 376, 160, 104}, {160, 376, 320, 104}, {480, 376, 160, 104}},
                     {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        GeometryCase{"TopLeftCorner", 0, 0, 320, 256, 640, 480,
                     {{0, 0, 0, 0}, {0, 0, 320, 0}, {320, 0, 320, 0},
                      {0, 0, 0, 256}, {0, 0, 320, 256}, {320, 0, 320, 256},
                      {0, 256, 0, 224}, {0, 256, 320, 224}, {320, 256, 320, 224}},
                     {5, 6, 8, 9}},
        GeometryCase{"WholePicture", 0, 0, 640, 480, 640, 480,
                     {{0, 0, 0, 0}, {0, 0, 640, 0}, {640, 0, 0, 0},
                      {0, 0, 0, 480}, {0, 0, 640, 480}, {640, 0, 0, 480},
                      {0, 480, 0, 0}, {0, 480, 640, 0}, {640, 480, 0, 0}},
                     {5}},
        GeometryCase{"RightEdge", 320, 100, 320, 256, 640, 480,
                     {{0, 0, 320, 100}, {320, 0, 320, 100}, {640, 0, 0, 100},
                      {0, 100, 320, 256}, {320, 100, 320, 256}, {640, 100, 0, 256},
                      {0, 356, 320, 124}, {320, 356, 320, 124}, {640, 356, 0, 124}},
                     {1, 2, 4, 5, 7, 8}},
        GeometryCase{"BottomEdge", 100, 224, 320, 256, 640, 480,
                     {{0, 0, 100, 224}, {100, 0, 320, 224}, {420, 0, 220, 224},
                      {0, 224, 100, 256}, {100, 224, 320, 256}, {420, 224, 220, 256},
                      {0, 480, 100, 0}, {100, 480, 320, 0}, {420, 480, 220, 0}},
                     {1, 2, 3, 4, 5, 6}}),
    [](const testing::TestParamInfo<GeometryCase> &info) {
      return std::string(info.param.label);
    });
// clang-format on

TEST(SliceGeometry, CellsTileThePicture) {
  // Cuts 37 | 101 | 162 across and 11 | 77 | 112 down, whose sums are 300 and 200, so the nine
  // areas must add to 60000.
  const exporter::SliceTable table = exporter::tableSlices(37, 11, 101, 77, 300, 200);
  long area = 0;
  for (int cell = 1; cell <= 9; ++cell)
    area += long(table[cell].width) * table[cell].height;
  EXPECT_EQ(area, 300L * 200L);
}

TEST(SliceGeometry, StyleSheetFillsTheMovieCellOnly) {
  const exporter::SliceTable table = exporter::styleSheetSlices(40, 30, 320, 240);
  EXPECT_EQ(table[5], (SliceRect{40, 30, 320, 240}));
  for (int cell = 1; cell <= 9; ++cell) {
    if (cell != 5)
      EXPECT_TRUE(table[cell].isEmpty()) << "cell " << cell;
  }
}

TEST(SliceGeometry, MovieStickingOutLeavesNoNegativeCellInThePage) {
  // Outside what the composer allows; the cells right of the movie come out negative and count as
  // empty.
  const exporter::SliceTable table = exporter::tableSlices(400, 0, 320, 480, 640, 480);
  // The movie ends at 400 + 320 = 720, past the 640-wide picture, so cell 6 comes out 640 − 720 =
  // −80 wide.
  EXPECT_TRUE(table[6].isEmpty());
  EXPECT_FALSE(table[5].isEmpty());
}

} // namespace
