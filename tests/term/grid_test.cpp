// The grid of cells: wide characters written over, the rows a frame must
// compare, scrolling, a new size.
#include "platform/term/grid.h"

#include <gtest/gtest.h>

namespace qw::term {
namespace {

constexpr Cell kWall{0xC7BD, 10};  // 墙
constexpr Cell kA{'a', 7};

TEST(Grid, AWideCharacterWrittenOverLeavesNoHalf) {
  struct Case {
    const char* name;
    int wall_at, put_at;
    Cell put;
    int vacated_at;  // the cell the other half left, -1: none
  } cases[] = {
      {"its left half", 2, 2, kA, 3},
      {"its right half", 2, 3, kA, 2},
      {"a wide one over its right half", 2, 3, kWall, 2},
      {"a wide one ending on its left half", 2, 1, kWall, 3},
      {"beside it", 2, 4, kA, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g;
    g.reset(2, 8);
    g.put(0, c.wall_at, kWall, Cell{});
    EXPECT_EQ(g.row(0)[c.wall_at + 1].ch, kRightHalf);
    g.put(0, c.put_at, c.put, kHalfLost);
    EXPECT_EQ(g.row(0)[c.put_at], c.put);
    if (is_wide(c.put)) {
      EXPECT_EQ(g.row(0)[c.put_at + 1], (Cell{kRightHalf, c.put.attr}));
    }
    if (c.vacated_at >= 0) {
      EXPECT_EQ(g.row(0)[c.vacated_at], kHalfLost);
    } else {
      EXPECT_EQ(g.row(0)[c.wall_at + 1].ch, kRightHalf);
    }
  }
}

TEST(Grid, OnlyRowsChangedSinceTheLastFrameAreTouched) {
  Grid g;
  g.reset(4, 8);
  EXPECT_TRUE(g.any_touched()) << "a new grid: every row";
  g.settle();
  EXPECT_FALSE(g.any_touched());
  g.put(1, 0, kA, Cell{});
  EXPECT_TRUE(g.touched(1));
  EXPECT_FALSE(g.touched(0));
  g.settle();
  g.clear();  // only the row with ink on it changes
  EXPECT_TRUE(g.touched(1));
  EXPECT_FALSE(g.touched(0) || g.touched(2) || g.touched(3));
  EXPECT_TRUE(g.blank(1));
  g.settle();
  g.put(3, 0, kA, Cell{});
  g.settle();
  g.scroll();  // every row shows another one now
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(g.touched(r)) << r;
  EXPECT_EQ(g.row(2)[0], kA);
  EXPECT_TRUE(g.blank(3));
}

TEST(Grid, ANewSizeKeepsTheTopLeftWithNoHalfCharacterAtTheEdge) {
  Grid g;
  g.reset(3, 6);
  g.put(0, 0, kA, Cell{});
  g.put(0, 3, kWall, Cell{});  // cells 3 and 4
  g.put(2, 0, kA, Cell{});
  g.resize(2, 4);
  EXPECT_EQ(g.rows(), 2);
  EXPECT_EQ(g.cols(), 4);
  EXPECT_EQ(g.row(0)[0], kA);
  EXPECT_EQ(g.row(0)[3], Cell{}) << "the wall's left half alone at the edge goes";
  g.resize(3, 6);
  EXPECT_TRUE(g.blank(2)) << "the rows cut off are gone";
}

}  // namespace
}  // namespace qw::term
