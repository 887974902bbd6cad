// Level 4, "两面夹击": the player's own room, whose upper and lower walls are
// rows of spikes closing in by one row from each side every turn. The door
// is too far to reach in time; each difficulty has its own way out:
//   easy    type the digits of the television's equation, 1, 1, 3: the
//           walls stop, and the door can be reached along row 7;
//   normal  watch the television, press 2 to call 墨哥 out of it, stand on
//           him and press K ("/kill");
//   hard    stand in the television's column when the spikes arrive: that
//           wall can be passed.
// Watching the television unlocks the achievement "数学天才!" (ac[0]).
//
// Unlike the other maze levels, no cell blocks, W and S move without any
// test, and the spike rows are drawn over everything, the player included.
#include <cstdint>

#include "levels/maze.h"
#include "shell/game.h"
#include "shell/state.h"

namespace qw {
namespace {

// Cell codes. Any other code prints as an empty cell.
enum : std::int32_t {
  kFloor = 0,
  kWall = 1,   // "墙", pink in this level
  kDoor = 2,   // "门" at (7, 1)
  kTv = 3,     // "电" at (7, 11), the television
  kMoge = 9,   // "墨" at (7, 10) once called out of the television (normal)
};

constexpr int kSize = 15;

// The room, rows 0 to 14 from the top, columns 0 to 14 from the left.
constexpr std::int32_t kMap[kSize][kSize] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

constexpr int kStartRow = 7, kStartCol = 9;
constexpr int kTvCol = 11;  // the television's column, where hard's pass is
constexpr int kMogeRow = 7, kMogeCol = 10;

maze::Glyph glyph(std::int32_t code) {
  switch (code) {
    case kWall: return {"墙", 13};
    case kDoor: return {"门", 9};
    case kTv: return {"电", 10};
    case kMoge: return {"墨", 2};
    default: return maze::kFloor;
  }
}

constexpr maze::Glyph kSpike{"刺", 8};

// --- Texts ------------------------------------------------------------------

const char* const kIntroEasy =
    "你发现自己居然回到了自己的房间里 你还没高兴0.145秒钟,你两边的墙壁就突然向你压了过来 "
    "作为数学天才的你一下子就计算出你还有走6步的时间逃离这里 请动动你聪明的脑袋,尽快离开这里吧!";
const char* const kIntro =
    "你发现自己居然回到了自己的房间里 你还没高兴0.145秒钟,你两边的墙壁就突然向你压了过来 "
    "作为数学天才的你一下子就计算出你还有走5步的时间逃离这里 请动动你聪明的脑袋,尽快离开这里吧!";

const char* const kMogePlaced = "听了墨哥的离谱发言,你十分生气,1+1=2才对!你掏出手机打算投诉";
const char* const kMogeMet = "你掏出手机,却发现电视里的墨哥凭空出现了!";
const char* const kWallsStopped = "慢慢靠近的墙壁似乎停下了......";
const char* const kQuote = "电视里正在播放一段知名哲学家墨哥的名言:一加一等于三\n(提示:得数是一条关键线索)";
const char* const kUnlocked = "恭喜解锁成就:[数学天才!]";
const char* const kTvFound = "你发现了一台电视,按E键和电视交互";

const char* const kDead = "你被尖刺扎成了刺猬,通关失败\n按任意键返回首页";
const char* const kWinEasy = "你赶紧抓住机会向大门跑去,你进入了一片黑暗中......";
const char* const kWinNormal =
    "你开始和发表离谱言论的墨哥争论,但他坚持不听 你气愤地输入了/kill指令 "
    "趁着墨哥倒下,尖刺都在为他悲伤,你趁机溜了出去, 进入了一片黑暗中......";
const char* const kWinHard = "你发现了一面可以穿过去的刺墙,你用尽全身力气向它撞去 你进入了一片黑暗中......";
const char* const kClosing = "按任意键返回首页";

// --- The level ----------------------------------------------------------------

enum class Moge { none, placed, met };
enum class End { dead, won, left };

// The level's state, fresh on every entry.
struct Room {
  maze::Grid<kSize, kSize> g{kMap};
  int top = 0, bottom = kSize - 1;  // every row <= top or >= bottom is spikes
  int pr = kStartRow, pc = kStartCol;
  bool tv_found = false;
  bool tv_used = false;
  int digits = 0;  // easy: how much of 1, 1, 3 has been typed
  Moge moge = Moge::none;
  bool pass = false;  // hard: the spike wall in the television's column let him in

  bool spiked(int row) const { return row <= top || row >= bottom; }
  std::int32_t here() const { return g.get(pr, pc); }
};

void line(Console& h, int attr, const char* text) {
  h.set_attr(attr);
  h.write(text);
  h.write("\n");
}

// Step 2: the one status line, the first that applies.
void status(Console& h, const Room& m) {
  if (m.moge == Moge::placed) {
    line(h, 10, tr(kMogePlaced));
  } else if (m.moge == Moge::met) {
    line(h, 10, tr(kMogeMet));
  } else if (m.digits >= 3 && m.pr != m.top && m.pr != m.bottom) {
    line(h, 10, tr(kWallsStopped));
  } else if (!m.tv_found) {
    h.write("\n");
  } else if (m.tv_used) {
    line(h, 10, tr(kQuote));
    if (ac[0] == 0) line(h, 10, tr(kUnlocked));
    ac[0] = 1;
  } else {
    line(h, 10, tr(kTvFound));
  }
}

// Step 3: spike rows whole, the other rows cell by cell. No colorclear after.
void draw(Console& h, const Room& m) {
  for (int r = 0; r < kSize; ++r) {
    for (int c = 0; c < kSize; ++c) {
      if (m.spiked(r))
        maze::cell(h, kSpike);
      else if (r == m.pr && c == m.pc)
        maze::player(h);
      else
        maze::cell(h, glyph(m.g.get(r, c)));
    }
    h.write("\n");
  }
}

End play(Console& h) {
  const int level = c[1];
  Room m;
  if (level == 2) m.top = 1, m.bottom = kSize - 2;  // normal: one row closer

  for (;;) {
    // 1-3. The status line and the room.
    cls();
    h.whole(Leaves::chord('Z'));
    status(h, m);
    draw(h, m);

    // 4. Spike test: touching the spikes kills, except on hard in the
    // television's column, where the first touch lets the player in.
    if (m.spiked(m.pr)) {
      if (level != 3 || m.pc != kTvCol) return End::dead;
      m.pass = true;
    }
    // 5. Pass test.
    if (m.pc == kTvCol && m.spiked(m.pr) && m.pass) return End::won;

    // 6. The wait.
    pause();

    // 7. Keys A, D, W, S: only the side walls bound a move, nothing blocks.
    if (key('A') && m.pc > 1) --m.pc;
    if (key('D') && m.pc <= 12) ++m.pc;
    if (key('W')) --m.pr;
    if (key('S')) ++m.pr;

    // 8. Ctrl+Z.
    if (exit()) return End::left;

    // 9. Events, in this order; each sees what the ones before changed.
    if (key('1') && m.digits <= 1 && level == 1) ++m.digits;  // 9.1 easy: a 1
    if (key('3') && m.digits == 2 && level == 1) ++m.digits;  // 9.2 easy: the 3
    if (key('2') && m.tv_used && level == 2) {                // 9.3 normal: 墨哥 steps out
      m.moge = Moge::placed;
      m.g.set(kMogeRow, kMogeCol, kMoge);
    }
    if (m.here() == kMoge) m.moge = Moge::met;                // 9.4
    if (key('K') && m.here() == kMoge) return End::won;       // 9.5 "/kill"
    if (m.here() == kTv) m.tv_found = true;                   // 9.6
    if (key('E') && m.tv_found) {                             // 9.7 watching
      cls();
      m.tv_used = true;
    }
    if (m.here() == kDoor) return End::won;                   // 9.8
    if (m.digits <= 2) ++m.top, --m.bottom;                   // 9.9 the walls close in
  }
}

}  // namespace

void case4(Console& h) {
  if (maze::intro_due(4))
    maze::story_stop(h, c[1] == 1 ? kIntroEasy : kIntro);
  else
    cls();

  End end = play(h);
  if (end == End::left) return;

  cls();
  if (end == End::dead) {
    // Printed at once, not typed.
    line(h, 14, tr(kDead));
    colorclear(h);
    pause();
    return;
  }
  print(tr(c[1] == 1 ? kWinEasy : c[1] == 2 ? kWinNormal : kWinHard), h);
  maze::first_win(h, 4, 10);
  h.write("\n");
  h.write(tr(kClosing));
  h.write("\n");
  pause();
}

}  // namespace qw
