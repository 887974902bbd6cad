// Helpers for playing the maze levels through the scripted console and
// reading their screens: routes written as key strings, the grid of a turn
// screen cell by cell, and screens compared as runs of (attribute, text).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scripted.h"

namespace qw::testing {

// Presses a route, one press per character: letters and digits are their
// keys, a blank is the space bar (the "any key" of a story or an end
// screen), "^Z" is Ctrl+Z, and "(...)" holds the keys inside together, as in
// "(DS)" or "(A^Z)" (up to four keys).
void route(Script& s, std::string_view keys);

// A story as the typewriter writes it: blanks become line breaks and the
// stars go; without the closing line break, which is plain.
std::string typed(std::string_view story);

// A screen as runs of one attribute each, for comparing whole screens:
// "[13]text[7]text", readable.
using Runs = std::vector<Piece>;
std::string show(const Runs& runs);
std::string show(const Screen& screen);
// Runs from pieces, merging neighbours of the same attribute.
Runs merged(const Runs& pieces);

// The usual end screens. A story, then a line break and a closing line
// (plain after the typewriter).
Runs failed(std::string_view story, std::string_view closing);
// A story, then the award line of a first win and, where the level has one,
// the closing line in the award colour.
Runs first_won(std::string_view story, int coins, std::string_view closing = {});
// A story on a replay: no award; the closing line plain.
Runs replayed(std::string_view story, std::string_view closing = {});

// Table rows are named by their `name` member in test names (and, with a
// PrintTo beside the row type, in failure messages).
template <typename Row>
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

// The grid of a turn screen: its last `rows` lines, two bytes a cell.
struct Cell {
  int r, c;
  bool operator==(const Cell&) const = default;
};
inline void PrintTo(const Cell& at, std::ostream* os) { *os << "(" << at.r << ", " << at.c << ")"; }
std::string cell(const Screen& screen, int rows, Cell at);  // the cell's bytes
int cell_attr(const Screen& screen, int rows, Cell at);
Cell where(const Screen& screen, int rows);  // the player "我"; {-1, -1} if none
// How often a glyph stands in the grid.
int count(const Screen& screen, int rows, std::string_view glyph);
// The first line of a screen.
std::string first_line(const Screen& screen);

}  // namespace qw::testing
