// Level 8, the one level of chapter 2: the jet-pack flight.
//
// The player "我" is carried one column to the right every frame through a
// pipe of "墙", the jet pack "喷" right behind him. Holding W lifts him three
// rows, otherwise he sinks one; landing on a wall ends the level (a rise
// that would carry him above row 0 lands on the ceiling), and so does flying
// past the end of the course. The course is the same on every
// difficulty. The level changes no game state: no coins, no progress, no
// save code, no closing message.
#include <algorithm>

#include "levels/maze.h"
#include "shell/game.h"

namespace qw {

namespace {

// --- The course ------------------------------------------------------------
// 14 rows by 130 columns, row 0 at the top; every cell is empty or a wall.

constexpr int kRows = 14;
constexpr int kCols = 130;
constexpr std::int32_t kEmpty = 0;
constexpr std::int32_t kWall = 1;

// Every wall of the course as a block of rows r0-r1 and columns c0-c1.
struct Block {
  int r0, r1, c0, c1;
};
constexpr Block kWalls[] = {
    {0, 0, 0, kCols - 1},                  // the ceiling
    {kRows - 1, kRows - 1, 0, kCols - 1},  // the floor
    {0, kRows - 1, 0, 0},                  // the left wall
    // The four pillars, in columns 86-103 (X wall, . empty):
    //   row  0  XXXXXXXXXXXXXXXXXX
    //   row  1  ..XX.........XXX..
    //   row  2  ..XX.........XXX..
    //   row  3  ..XX.........XXX..
    //   row  4  ..................
    //   row  5  ..................
    //   row  6  ..................
    //   row  7  ........XX........
    //   row  8  ........XX........
    //   row  9  ........XX........
    //   row 10  ..XX..............
    //   row 11  ..XX..............
    //   row 12  ..XX..............
    //   row 13  XXXXXXXXXXXXXXXXXX
    {1, 3, 88, 89},    // hanging from the ceiling
    {10, 12, 88, 89},  // standing on the floor
    {7, 9, 94, 95},    // free in the middle
    {1, 3, 99, 101},   // hanging from the ceiling
};

using Course = maze::Grid<kRows, kCols>;

// The course as it stands at the start of a flight.
constexpr auto kCourse = [] {
  struct {
    std::int32_t cells[kRows][kCols] = {};
  } map;
  for (const Block& b : kWalls)
    for (int r = b.r0; r <= b.r1; ++r)
      for (int x = b.c0; x <= b.c1; ++x) map.cells[r][x] = kWall;
  return map;
}();

// --- The flight ------------------------------------------------------------

constexpr int kStartRow = 6;
constexpr int kStartColumn = 2;  // the distance shown is column - 2
constexpr int kLift = -3;        // rows per frame while W is held
constexpr int kSink = 1;         // rows per frame otherwise
constexpr double kFrameWait = 0.1;
constexpr int kViewLeft = 2;     // view columns left of the player
constexpr int kViewWidth = 20;   // so the player stands in the third column
constexpr int kStage2After = 49;  // distances past which the hints change
constexpr int kStage3After = 69;
constexpr int kLastColumn = 114;  // the flight ends past this column

constexpr const char* kStory =
    "你来到了一个管道中,你试图向四周探索,却发现自己根本无法移动 "
    "地上有一个喷气背包,你试图背上它,结果真的起飞了 你决定继续向前探索... "
    "注意:由于喷气背包的加速度太大,起飞后你只要碰到墙就会被撞飞,按W上升";

// The hint line of stages 1, 2 and 3.
struct Hint {
  const char* text;
  int attr;
};
constexpr Hint kHints[] = {
    {"按W上升 碰到墙壁就会G", 13},
    {"太棒了,看来你已经熟悉了基本操作!", 14},
    {"既然这样,就给你上点小难度吧!", 9},
};

constexpr maze::Glyph kJetPack{"喷", 9};
constexpr maze::Glyph kWallGlyph{"墙", 10};

// The view cells past the last column, seen in the last frames, read as
// empty.
bool wall(const Course& g, int row, int column) { return g.get(row, column, kEmpty) == kWall; }

// The 14 x 20 view from column - 2, the player and his jet pack drawn over
// whatever the grid holds there.
void view(Console& h, const Course& g, int row, int column) {
  for (int r = 0; r < kRows; ++r) {
    for (int x = column - kViewLeft; x < column - kViewLeft + kViewWidth; ++x) {
      if (r == row && x == column)
        maze::player(h);
      else if (r == row && x == column - 1)
        maze::cell(h, kJetPack);
      else if (wall(g, r, x))
        maze::cell(h, kWallGlyph);
      else
        maze::cell(h, maze::kFloor);
    }
    h.write("\n");
  }
}

}  // namespace

void case8(Console& h) {
  // Start: the story, at every start whatever the story setting and the
  // progress, then the course and the state afresh.
  cls();
  print(tr(kStory), h);
  const Course g(kCourse.cells);
  int row = kStartRow;
  int column = kStartColumn;
  int step = 0;
  int stage = 1;
  int started = 0;

  for (;;) {
    // 1.
    cls();
    h.whole(Leaves::none());  // the flight: Ctrl+Z does not end it
    // 2. The hint of the stage, written as it stands (its blank stays one).
    const Hint& hint = kHints[stage - 1];
    h.set_attr(hint.attr);
    h.write(tr(hint.text));
    h.write("\n");
    // 3. The distance.
    const int distance = column - kStartColumn;
    h.set_attr(9);
    h.write(tr("累计里程:") + std::to_string(distance) + "\n");
    // 4. The stage for the next frame's hint.
    if (distance > kStage2After) stage = 2;
    if (distance > kStage3After) stage = 3;
    // 5. Past the end of the course: nothing more is drawn.
    if (column > kLastColumn) return;
    // 6.
    view(h, g, row, column);
    // 7. The first frame stays until a key is pressed.
    if (!started) {
      pause();
      started = 1;
    }
    // 8. The frame that shows the player on a wall was the last one.
    if (wall(g, row, column)) return;
    // 9. Only the cell he lands on counts; the cells passed on the way up
    // are not tested. A rise past row 0 stops on the ceiling, which ends the
    // flight with the next frame as any wall does: above the grid he would
    // be out of reach of every pillar and fly the course for free.
    step = key('W') ? kLift : kSink;
    row = std::max(row + step, 0);
    column += 1;
    // 10. The frame is written in one go when the wait begins.
    wait(kFrameWait);
  }
}

}  // namespace qw
