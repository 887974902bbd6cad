// Level 5 inside: its grid, the monster's step, the light of a shot, and the
// level played on a map of one's choosing. case5 plays it on the level's own
// map; the tests also play it on small maps that set up what the real one
// cannot (a player in row 9, a door next to the monster).
#pragma once

#include <cstdint>

#include "levels/maze.h"

namespace qw::level5 {

constexpr int kRows = 10, kCols = 30;

// A map, the code of every cell, row after row.
struct Map {
  std::int32_t cell[kRows][kCols];
};

// A map from ten rows of thirty digits, each digit one cell's code.
constexpr Map digits(const char* const (&rows)[kRows]) {
  Map m{};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) m.cell[r][c] = rows[r][c] - '0';
  return m;
}

// The working grid: one flat array of 300 cells, (row, column) at
// row x 30 + column.
using Grid = maze::Grid<kRows, kCols>;

// The chasing monster's step from (mr, mc): its cell becomes floor; it moves
// two cells toward the player, to his row first and then along it (right
// when it stands on his cell), clearing the cell it passes; it is written
// where it lands. Its position is not clamped and the writes follow the flat
// index: a step to column 30 marks the first cell of the next row, and a
// write whose index falls outside the 300 cells writes nothing. Returns
// whether it landed on the player.
bool chase(Grid& g, int& mr, int& mc, int pr, int pc);

// Whether a fire chord hits, asked once a turn after the player's move:
// the monster one or two cells away in a straight line from the player, and
// the chord of that direction held (Ctrl+W for a monster above ...). Only the
// chord of the one direction that lines up is asked; a player on the
// monster's cell never fires.
bool hit(int pr, int pc, int mr, int mc);

// The light of a shot: the eight cells around the monster become light, by
// flat index; those whose index falls outside the grid are skipped.
void light(Grid& g, int mr, int mc);

// The whole level, from its intro to its ending, on `map` (the hard cell
// changes are applied to it as to the level's own map).
void play(Console& h, const Map& map);

}  // namespace qw::level5
