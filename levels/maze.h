// What the seven maze levels share: the working grid, drawing a cell, the
// move rule, the intro gate, the story stop, the end screens and the
// first-win reward. Each level file holds its own map, codes and events.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "shell/prims.h"

namespace qw::maze {

// How one cell shows: a double-width glyph (or two blanks) in an attribute.
// attr < 0 sets no colour: the floor shows in whatever colour is set.
struct Glyph {
  const char* text;
  int attr;
};
inline constexpr Glyph kFloor{"  ", -1};
inline constexpr Glyph kNothing{"", -1};  // a code with no glyph prints nothing
inline constexpr Glyph kPlayer{"我", 7};   // the player: plain colour

// Writes one cell.
void cell(Console& h, const Glyph& g);
// The player (kPlayer).
void player(Console& h);

// A level's working grid: rows x columns of 32-bit cell codes, row after
// row, copied from the level's initial map on every entry.
template <int R, int C>
struct Grid {
  static constexpr int rows = R;
  static constexpr int cols = C;
  std::int32_t v[R * C];

  explicit Grid(const std::int32_t (&map)[R][C]) {
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c) v[r * C + c] = map[r][c];
  }
  static bool inside(long long r, long long c) { return r >= 0 && r < R && c >= 0 && c < C; }
  // The code at (r, c); positions outside the grid read as `outside`.
  std::int32_t get(long long r, long long c, std::int32_t outside = 0) const {
    return inside(r, c) ? v[r * C + c] : outside;
  }
  // Writes a cell inside the grid; a position outside it is ignored.
  void set(long long r, long long c, std::int32_t code) {
    if (inside(r, c)) v[r * C + c] = code;
  }
  // Writes by flat index, r x C + c, the way the map is laid out: a column
  // past the last lands at the start of the next row. An index outside the
  // grid writes nothing (it would be memory that is not the grid's).
  void set_flat(long long r, long long c, std::int32_t code) {
    long long i = r * C + c;
    if (i >= 0 && i < static_cast<long long>(R) * C) v[i] = code;
  }
  std::int32_t get_flat(long long r, long long c, std::int32_t outside = 0) const {
    long long i = r * C + c;
    return (i >= 0 && i < static_cast<long long>(R) * C) ? v[i] : outside;
  }
  void fill(std::int32_t code) {
    for (auto& x : v) x = code;
  }
};

// Draws a grid with the player's cell first and every other cell by its
// code, a line break after each row (levels 1, 2 and 3). The cells go out
// in runs of one colour, one write each: the same text in the same colours
// as cell by cell, for a fraction of the calls.
template <int R, int C, typename Legend>
void draw(Console& h, const Grid<R, C>& g, int pr, int pc, Legend legend) {
  std::string run;
  run.reserve(R * (2 * C + 1));
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < C; ++c) {
      const Glyph shown = r == pr && c == pc ? kPlayer : legend(g.v[r * C + c]);
      if (shown.attr >= 0 && shown.attr != h.attr()) {
        if (!run.empty()) h.write(run);
        run.clear();
        h.set_attr(shown.attr);
      }
      run += shown.text;
    }
    run += '\n';
  }
  h.write(run);
}

// The move rule: the target must lie within rows r0-r1 and columns c0-c1
// and not hold a blocking code.
struct Bounds {
  int r0, r1, c0, c1;
};

template <int R, int C, typename Blocks>
bool step(const Grid<R, C>& g, int& r, int& c, int dr, int dc, Bounds b, Blocks blocks) {
  int tr = r + dr, tc = c + dc;
  if (tr < b.r0 || tr > b.r1 || tc < b.c0 || tc > b.c1) return false;
  if (blocks(g.get(tr, tc))) return false;
  r = tr;
  c = tc;
  return true;
}

// The moves of a turn in the order D, A, S, W: each key that is held moves
// at once, so the next key's test starts from the new cell.
template <int R, int C, typename Blocks>
void moves(const Grid<R, C>& g, int& r, int& c, Bounds b, Blocks blocks) {
  if (key('D')) step(g, r, c, 0, 1, b, blocks);
  if (key('A')) step(g, r, c, 0, -1, b, blocks);
  if (key('S')) step(g, r, c, 1, 0, b, blocks);
  if (key('W')) step(g, r, c, -1, 0, b, blocks);
}

// Whether level N opens with its story: not yet passed, stories on.
bool intro_due(int level);

// The line under a story that asks for a key.
inline constexpr const char* kContinue = "按任意键继续游戏";

// The story and closing texts handed to story_stop, end_screen and
// win_screen are the original's: they are shown in the language chosen
// (shell/lang.h).
//
// A story stop: cls, the story typed, "按任意键继续游戏", a wait for a key.
void story_stop(Console& h, const std::string& text);

// An end screen: cls, the story typed, a line break, the closing line and a
// line break (in whatever colour is set), a wait for a key.
void end_screen(Console& h, const std::string& story, const char* closing);

// The first-win reward of level N: only when cs[1] is N - 1. Progress
// becomes N, the coins are paid (the award line is left in attribute 6) and
// the new save code is written; when it can't be, the bright red line of
// write_save shows under the award, and attribute 6 is in force again.
// Returns whether it paid.
bool first_win(Console& h, int level, int coins);

// A win screen: cls, the story typed, the first-win reward of level N (see
// first_win), then, where the level has one, a line break and the closing
// line (in the award colour after a reward, plain on a replay), and a wait
// for a key.
void win_screen(Console& h, const std::string& story, int level, int coins, const char* closing = nullptr);

}  // namespace qw::maze
