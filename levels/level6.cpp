// Level 6, "防不胜防!": a trap maze with a lift below its bottom wall.
//
// Traps show only when they strike: a spike springs up under the door in the
// top wall, a row throws the player back and walls itself up, some walls can
// be walked through, and on normal and hard a monster roams two cells
// diagonally per turn and leaves spikes where it lands. A spike sends the
// player back to the start; the maze keeps every change. The top door moves
// the player elsewhere in the maze; the lift's door passes the level.
#include <cstdint>

#include "levels/maze.h"
#include "shell/game.h"
#include "shell/state.h"

namespace qw {
namespace {

using maze::Glyph;

// Cell codes.
constexpr std::int32_t kFloor = 0;
constexpr std::int32_t kWall = 1;
constexpr std::int32_t kDoor = 2;       // the top door and the lift's door
constexpr std::int32_t kLiftWall = 3;   // blocks only a move down
constexpr std::int32_t kDarkWall = 4;   // walkable, a wall of another green
constexpr std::int32_t kSpike = 6;      // standing on it: back to the start
constexpr std::int32_t kFalseWall = 9;  // walkable, looks like a wall

constexpr int kRows = 15, kCols = 15;
using Grid = maze::Grid<kRows, kCols>;

// clang-format off
constexpr std::int32_t kMap[kRows][kCols] = {
  // 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4
    {1,1,1,1,1,1,2,1,1,1,1,1,1,1,1},  //  0  top door (0, 6)
    {1,0,0,0,0,0,0,0,0,0,1,0,0,0,1},  //  1  spike trap (1, 6)
    {1,4,1,1,1,0,1,1,1,0,1,1,1,0,1},  //  2
    {1,0,1,0,1,1,1,0,1,0,0,0,0,0,1},  //  3
    {1,0,0,0,0,0,0,0,0,0,1,0,0,0,1},  //  4
    {1,1,0,1,0,0,1,1,0,1,0,0,1,1,1},  //  5
    {1,0,0,0,0,1,0,0,0,0,1,0,0,0,1},  //  6
    {1,0,1,0,1,0,0,0,1,1,0,1,1,0,1},  //  7  trap row (7, 5)-(7, 7)
    {1,0,0,9,0,9,0,9,9,0,0,0,0,0,1},  //  8
    {1,1,1,1,1,1,1,1,1,1,1,3,2,3,1},  //  9  the lift's door (9, 12)
    {0,0,0,0,0,0,0,0,0,0,0,3,0,3,0},  // 10
    {0,0,0,0,0,0,0,0,0,0,0,3,0,3,0},  // 11
    {0,0,0,0,0,0,0,0,0,0,0,3,3,3,0},  // 12
    {0,0,0,0,0,0,0,0,0,0,0,0,0,0,0},  // 13
    {1,1,1,1,1,1,1,1,1,1,1,1,1,1,1},  // 14
};
// clang-format on

constexpr int kStartRow = 1, kStartCol = 1;
constexpr int kMonsterRow = 6, kMonsterCol = 9;

const char* const kIntro =
    "你从黑暗里冲了出来,来到了另一个矩阵里 你发现矩阵对面有一个电梯,你想赶紧跑过去 "
    "不知为什么,你有一种不好的预感...";
const char* const kSpiked = "你被突然出现的尖刺扎成了刺猬";

constexpr Glyph kWallGlyph{"墙", 10};
constexpr Glyph kDoorGlyph{"门", 9};
constexpr Glyph kLiftWallGlyph{"墙", 9};
constexpr Glyph kDarkWallGlyph{"墙", 2};
constexpr Glyph kSpikeGlyph{"刺", 8};
constexpr Glyph kMonsterGlyph{"怪", 12};

Glyph legend(std::int32_t code) {
  switch (code) {
    case kFloor: return maze::kFloor;
    case kWall: return kWallGlyph;
    case kDoor: return kDoorGlyph;
    case kLiftWall: return kLiftWallGlyph;
    case kDarkWall: return kDarkWallGlyph;
    case kSpike: return kSpikeGlyph;
    case kFalseWall: return kWallGlyph;  // the same look as a wall
    default: return maze::kNothing;
  }
}

// The ride down keeps to the walls and doors: spikes and false walls show as
// floor, and the monster is gone.
Glyph ride_legend(std::int32_t code) {
  switch (code) {
    case kWall: return kWallGlyph;
    case kDoor: return kDoorGlyph;
    case kLiftWall: return kLiftWallGlyph;
    case kDarkWall: return kDarkWallGlyph;
    default: return maze::kFloor;
  }
}

// Normal and hard: the monster roams, and the top wall can be climbed.
bool normal_or_hard() { return c[1] > 1; }

// A turn's picture: the monster (normal and hard) and the spikes are drawn
// over the player, so a spike under him shows as a spike.
void draw(Console& h, const Grid& g, int pr, int pc, int mr, int mc) {
  for (int r = 0; r < kRows; ++r) {
    for (int col = 0; col < kCols; ++col) {
      if (normal_or_hard() && r == mr && col == mc)
        maze::cell(h, kMonsterGlyph);
      else if (g.get(r, col) == kSpike)
        maze::cell(h, kSpikeGlyph);
      else if (r == pr && col == pc)
        maze::player(h);
      else
        maze::cell(h, legend(g.get(r, col)));
    }
    h.write("\n");
  }
}

// D, A, S, W in this order, each from where the last one left the player.
// D and A bound only the column (the player's row is always 0 to 9); S and
// W keep to rows 1-9, S also stops at the lift's walls. On normal and hard W
// from (1, 5) climbs into the top wall at (0, 5), next to the top door.
void moves(const Grid& g, int& pr, int& pc) {
  constexpr maze::Bounds across{0, 9, 1, 14};
  constexpr maze::Bounds up_down{1, 9, 1, 14};
  auto wall = [](std::int32_t v) { return v == kWall; };
  auto wall_or_lift = [](std::int32_t v) { return v == kWall || v == kLiftWall; };
  if (key('D')) maze::step(g, pr, pc, 0, 1, across, wall);
  if (key('A')) maze::step(g, pr, pc, 0, -1, across, wall);
  if (key('S')) maze::step(g, pr, pc, 1, 0, up_down, wall_or_lift);
  if (key('W') && !maze::step(g, pr, pc, -1, 0, up_down, wall) && normal_or_hard() && pr == 1 && pc == 5)
    pr = 0;
}

// The monster's two cells diagonally towards the player: down when the
// player's row is the same or greater, else up; then right when his column
// is the same or greater, else left. Walls do not stop it. On easy it is
// parked at (0, 0), never drawn.
void monster_step(int pr, int pc, int& mr, int& mc) {
  if (!normal_or_hard()) {
    mr = 0, mc = 0;
    return;
  }
  mr += pr >= mr ? 2 : -2;
  mc += pc >= mc ? 2 : -2;
}

// Where the monster lands, spikes spring up: on normal its own cell, on hard
// the four cells around it (below, right, above, left). The writes follow
// the flat index, so a column past the last lands at the start of the next
// row; an index outside the grid is skipped.
void spikes(Grid& g, int mr, int mc) {
  if (c[1] == 2) {
    g.set_flat(mr, mc, kSpike);
  } else if (c[1] == 3) {
    g.set_flat(mr + 1, mc, kSpike);
    g.set_flat(mr, mc + 1, kSpike);
    g.set_flat(mr - 1, mc, kSpike);
    g.set_flat(mr, mc - 1, kSpike);
  }
}

// One frame of the ride down: the frame's changes are made by the caller,
// then the screen is cleared, the lift drawn, and the frame held a second.
void ride_frame(Console& h, const Grid& g, int pr, int pc) {
  cls();
  maze::draw(h, g, pr, pc, ride_legend);
  wait(1);
}

// The lift sinks one row per frame, its door on top and the player inside,
// until it rests on the bottom wall.
void ride(Console& h, Grid& g, int& pr, int& pc) {
  // 1. Down two rows; the bottom wall closes above the lift.
  pr = 11;
  for (int col : {11, 12, 13}) g.set(9, col, kWall);
  g.set(10, 11, kLiftWall);
  g.set(10, 12, kDoor);
  g.set(10, 13, kLiftWall);
  g.set(12, 12, kFloor);
  for (int col : {11, 12, 13}) g.set(13, col, kLiftWall);
  ride_frame(h, g, pr, pc);
  // 2. Down one row.
  pr = 12;
  for (int col : {11, 12, 13}) g.set(10, col, kFloor);
  g.set(11, 11, kLiftWall);
  g.set(11, 12, kDoor);
  g.set(11, 13, kLiftWall);
  g.set(12, 12, kFloor);
  g.set(13, 12, kFloor);
  ride_frame(h, g, pr, pc);
  // 3. Down one row, onto the bottom wall.
  pr = 13;
  for (int col : {11, 12, 13}) g.set(11, col, kFloor);
  g.set(12, 12, kDoor);
  ride_frame(h, g, pr, pc);
}

}  // namespace

void case6(Console& h) {
  // Entry. The intro screen clears first; without it the first turn does.
  if (maze::intro_due(6)) maze::story_stop(h, kIntro);
  int pr = kStartRow, pc = kStartCol;
  int mr = kMonsterRow, mc = kMonsterCol;
  Grid g(kMap);

  for (;;) {
    // 1-2. The picture; there is no status line.
    cls();
    h.whole(Leaves::chord('Z'));
    draw(h, g, pr, pc, mr, mc);

    // 3. Spike check. A death turn has no moves and no monster step.
    if (g.get(pr, pc) == kSpike) {
      h.set_attr(13);
      h.write("\n");
      h.write(tr(kSpiked));
      h.write("\n");
      pr = kStartRow, pc = kStartCol;
      pause();
      // On hard the start cell itself can become a spike, and then every
      // turn is a death turn: Ctrl+Z still leaves the level here.
      if (exit()) return;
      continue;
    }

    // 4-5. The key, and Ctrl+Z before any move.
    pause();
    if (exit()) return;

    // 6. Moves.
    moves(g, pr, pc);

    // 7. Easy only: standing on (6, 13) closes the way down on the right and
    // opens two of the false walls of row 8.
    if (c[1] == 1 && pr == 6 && pc == 13) {
      g.set(7, 13, kWall);
      g.set(8, 7, kFloor);
      g.set(8, 8, kFloor);
    }

    // 8. The trap row throws the player back up and walls itself up.
    if (pr == 7 && pc >= 5 && pc <= 7) {
      pr = 6;
      g.set(6, 5, kFloor);
      for (int col : {5, 6, 7}) g.set(7, col, kWall);
    }

    // 9-10. The monster and its spikes.
    monster_step(pr, pc, mr, mc);
    spikes(g, mr, mc);

    // 11. The spike under the top door springs up; it strikes next turn.
    if (pr == 1 && pc == 6) g.set(1, 6, kSpike);

    // 12. Doors: the top one moves the player, the lift's one ends the level.
    if (g.get(pr, pc) == kDoor) {
      if (pr == 0) {
        pr = 6, pc = 11;
        continue;
      }
      ride(h, g, pr, pc);
      maze::first_win(h, 6, 10);
      pause();
      return;
    }
  }
}

}  // namespace qw
