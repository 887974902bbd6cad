// A maze as a turn drew it, read back from a screen of the scripted console:
// the lines above it, its cells (two bytes each: a double-width GBK glyph,
// "??" or two blanks) with the attribute each was written in, and whatever
// was written under it.
//
//   const MazeScreen m(s.screen(), 10, 10);
//   EXPECT_EQ(m.player(), (Cell{1, 2}));
//   EXPECT_EQ(m.at(8, 1), "门");
//   EXPECT_EQ(m.attr(8, 1), 9);
//   EXPECT_EQ(m.status(0), kHint);
//
// With a legend, each glyph reads as a letter and the whole grid can be
// compared as a picture; a cell that shows none of the legend's glyphs means
// the screen draws no such maze:
//
//   const Legend legend = {{"墙", '#'}, {"我", '@'}, {"  ", '.'}};
//   for (const MazeScreen& m : mazes(s, 15, 15, legend)) ...  // every turn drawn
//   EXPECT_EQ(m.picture()[7], "#D.......@.T..#");
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scripted/scripted.h"

namespace qw::testing {

// A cell of the grid: row, column.
struct Cell {
  int r, c;
  bool operator==(const Cell&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Cell& at) { return os << "(" << at.r << ", " << at.c << ")"; }

// Each glyph (two bytes, GBK) and the letter it reads as.
using Legend = std::vector<std::pair<std::string, char>>;

class MazeScreen {
 public:
  // The grid is `rows` lines of `cols` cells, each line ended by a line
  // break: the last `rows` lines of the first run of at least `rows` such
  // lines, so that status lines above it (even one as wide as the grid) and
  // messages under it are told apart from it.
  MazeScreen(const Screen& screen, int rows, int cols, const Legend& legend = {});

  // Whether the screen draws the grid (in the legend's glyphs, given one).
  bool found() const { return !grid_.empty(); }

  // The lines above the grid, and what was written after its last line
  // break (empty when the grid ends the screen). Empty when not found.
  const std::vector<std::string>& status() const { return status_; }
  const std::string& below() const { return below_; }
  // Status line i; empty when there is none.
  std::string status(std::size_t i) const { return i < status_.size() ? status_[i] : std::string(); }

  // A cell's bytes; empty outside the grid or when none was found.
  std::string at(int r, int c) const;
  std::string at(Cell p) const { return at(p.r, p.c); }
  // The attribute a cell was written in; -1 outside the grid.
  int attr(int r, int c) const;
  int attr(Cell p) const { return attr(p.r, p.c); }

  // Every cell that shows `glyph` (in attribute `attr`, when one is given),
  // row by row.
  std::vector<Cell> find(std::string_view glyph, int attr = -1) const;
  // The first of them; {-1, -1} when there is none.
  Cell first(std::string_view glyph) const;
  // How many cells show `glyph`, and how many do not.
  int count(std::string_view glyph) const;
  int count_not(std::string_view glyph) const;
  // The player's cell: the one cell that shows "我"; {-1, -1} when none or
  // more than one does (the player may be drawn over, in some levels).
  Cell player() const;

  // The grid through the legend, one letter per cell, one string per row;
  // empty without a legend.
  const std::vector<std::string>& picture() const { return picture_; }

  // Each cell by its glyph and the attribute it was written in, one letter
  // per cell, one string per row: the first paint whose glyph and attribute
  // (-1: any) fit, '?' when none does. For comparing a whole frame, colours
  // included, with a level's map.
  struct Paint {
    std::string glyph;
    int attr;
    char letter;
  };
  std::vector<std::string> painted(const std::vector<Paint>& paints) const;

 private:
  bool inside(int r, int c) const { return found() && r >= 0 && r < rows_ && c >= 0 && c < cols_; }

  int rows_, cols_;
  std::vector<std::string> status_;
  std::vector<std::string> grid_;  // the rows' bytes
  std::vector<int> attrs_;         // row after row
  std::string below_;
  std::vector<std::string> picture_;
};

// Every screen so far that draws the maze, in order.
std::vector<MazeScreen> mazes(const Script& s, int rows, int cols, const Legend& legend = {});

}  // namespace qw::testing
