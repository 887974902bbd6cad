// A maze as a turn drew it, read back from the screen: the lines above it
// and its cells, one letter per cell, with each cell's colour.
//
//   const Legend legend = {{"墙", '#'}, {"我", '@'}, {"  ", '.'}};
//   std::vector<MazeView> v = mazes(s, 10, 10, legend);  // every turn drawn
//   EXPECT_EQ(v.back().find('@'), (std::pair{1, 2}));
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scripted.h"

namespace qw::testing {

// Each glyph (two bytes, GBK) and the letter it reads as.
using Legend = std::vector<std::pair<std::string, char>>;

struct MazeView {
  std::vector<std::string> status;     // the lines above the maze
  std::vector<std::string> rows;       // one letter per cell
  std::vector<std::vector<int>> attr;  // the attribute each cell was written in

  char at(int r, int c) const { return rows[r][c]; }
  // The first cell showing `letter`, row by row; (-1, -1) when none does.
  std::pair<int, int> find(char letter) const {
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
        if (rows[r][c] == letter) return {r, c};
    return {-1, -1};
  }
  int count(char letter) const {
    int n = 0;
    for (const auto& row : rows)
      for (char x : row) n += x == letter;
    return n;
  }
};

// The maze of a screen: its last `rows` lines, each `cols` cells of the
// legend and a line break. Nothing when the screen draws no such maze (a
// story, an ending, the screen a mid-turn clear leaves).
inline std::optional<MazeView> read_maze(const Screen& screen, int rows, int cols, const Legend& legend) {
  std::vector<int> attr_of_byte;
  for (const Piece& p : screen.pieces) attr_of_byte.insert(attr_of_byte.end(), p.text.size(), p.attr);
  const std::vector<std::string> lines = screen.lines();
  if (static_cast<int>(lines.size()) < rows + 1 || !lines.back().empty()) return std::nullopt;
  const std::size_t first = lines.size() - 1 - rows;
  MazeView v;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < first; ++i) {
    v.status.push_back(lines[i]);
    offset += lines[i].size() + 1;
  }
  for (std::size_t i = first; i + 1 < lines.size(); ++i) {
    if (static_cast<int>(lines[i].size()) != 2 * cols) return std::nullopt;
    std::string row;
    std::vector<int> attrs;
    for (std::size_t x = 0; x < lines[i].size(); x += 2) {
      const std::string cell = lines[i].substr(x, 2);
      char letter = 0;
      for (const auto& [glyph, l] : legend)
        if (glyph == cell) letter = l;
      if (letter == 0) return std::nullopt;
      row += letter;
      attrs.push_back(attr_of_byte[offset + x]);
    }
    v.rows.push_back(row);
    v.attr.push_back(attrs);
    offset += lines[i].size() + 1;
  }
  return v;
}

// Every maze drawn, in order.
inline std::vector<MazeView> mazes(const Script& s, int rows, int cols, const Legend& legend) {
  std::vector<MazeView> out;
  for (const Screen& screen : s.screens())
    if (auto v = read_maze(screen, rows, cols, legend)) out.push_back(*v);
  return out;
}

}  // namespace qw::testing
