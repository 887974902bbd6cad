// Helpers for maze level tests: playing a route through the scripted console
// and reading a level's picture back cell by cell.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted.h"
#include "support/maze_test.h"

namespace qw::testing {

struct Spot {
  int r, c;
  bool operator==(const Spot&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Spot& p) { return o << "(" << p.r << ", " << p.c << ")"; }

// A maze picture as one screen shows it: rows x cols cells of two bytes each
// (a double-width GBK glyph, "??" or two blanks), one line per row. The grid
// is the first run of `rows` lines that are all 2 x cols bytes long, so the
// status lines above it and messages below it are passed over.
class MazeFrame {
 public:
  MazeFrame(const Screen& s, int rows, int cols) : screen_(&s), text_(s.text()), rows_(rows), cols_(cols) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text_.size(); ++i)
      if (text_[i] == '\n') starts.push_back(i + 1);
    starts.push_back(text_.size() + 1);
    const std::size_t width = 2 * static_cast<std::size_t>(cols);
    for (std::size_t first = 0; first + rows < starts.size(); ++first) {
      bool all = true;
      for (int r = 0; r < rows && all; ++r) all = starts[first + r + 1] - starts[first + r] - 1 == width;
      if (all) {
        for (int r = 0; r < rows; ++r) row_at_.push_back(starts[first + r]);
        return;
      }
    }
  }

  bool found() const { return !row_at_.empty(); }

  // The two bytes of a cell.
  std::string at(int r, int c) const { return found() ? text_.substr(row_at_[r] + 2 * c, 2) : std::string(); }

  // The attribute the cell was written in.
  int attr(int r, int c) const {
    if (!found()) return -1;
    std::size_t at = row_at_[r] + 2 * c, off = 0;
    for (const Piece& p : screen_->pieces) {
      if (at < off + p.text.size()) return p.attr;
      off += p.text.size();
    }
    return -1;
  }

  // Every cell that shows `glyph` (in attribute `attr`, when one is given).
  std::vector<Spot> find(std::string_view glyph, int attr = -1) const {
    std::vector<Spot> out;
    for (int r = 0; found() && r < rows_; ++r)
      for (int c = 0; c < cols_; ++c)
        if (at(r, c) == glyph && (attr < 0 || this->attr(r, c) == attr)) out.push_back({r, c});
    return out;
  }

  // How many cells do not show `glyph`.
  int count_not(std::string_view glyph) const {
    int n = 0;
    for (int r = 0; found() && r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) n += at(r, c) != glyph;
    return n;
  }

 private:
  const Screen* screen_;
  std::string text_;
  int rows_, cols_;
  std::vector<std::size_t> row_at_;  // where each row of the grid begins
};

// The player's cell: the one cell that shows "我". Fails the test when no
// cell or more than one does (the player may be drawn over, in some levels).
inline Spot player_at(const MazeFrame& f) {
  auto at = f.find("我");
  EXPECT_EQ(at.size(), 1u) << "cells showing the player";
  return at.empty() ? Spot{-1, -1} : at[0];
}

}  // namespace qw::testing
