// Level 1, "第一关:初探矩阵": the door wants a key, and the key runs away.
//
// On easy the door lets the player out once the key has fled twice and is
// still free. On normal and hard the first touch of the door throws the
// player to (7, 5); walking straight back onto the door, without entering
// row 6 or column 6, wins. Catching the key always fails.
#include <cstdint>

#include "levels/maze.h"
#include "shell/game.h"
#include "shell/state.h"

namespace qw {

namespace {

enum : std::int32_t { FLOOR = 0, WALL = 1, DOOR = 2, KEY = 3 };

// clang-format off
constexpr std::int32_t kMap[10][10] = {
    //  0  1  2  3  4  5  6  7  8  9
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 0
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // 1
    {1, 0, 1, 1, 1, 1, 1, 1, 0, 1},  // 2
    {1, 0, 1, 1, 1, 1, 1, 1, 0, 1},  // 3
    {1, 0, 0, 0, 0, 0, 0, 1, 0, 1},  // 4
    {1, 1, 1, 1, 1, 1, 0, 0, 0, 1},  // 5
    {1, 0, 0, 0, 0, 0, 1, 1, 0, 1},  // 6
    {1, 1, 1, 1, 1, 0, 0, 0, 0, 1},  // 7
    {1, 2, 0, 0, 0, 0, 1, 1, 1, 1},  // 8
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 9
};
// clang-format on

maze::Glyph legend(std::int32_t code) {
  switch (code) {
    case FLOOR: return maze::kFloor;
    case WALL: return {"墙", 10};
    case DOOR: return {"门", 9};
    case KEY: return {"钥", 14};
    default: return maze::kNothing;
  }
}

bool blocks(std::int32_t code) { return code == WALL; }

constexpr maze::Bounds kBounds{1, 8, 1, 8};

// Where the key is in its flight. No state ever goes back.
enum Key { NO_KEY_YET, KEY_SHOWN, FLED_ONCE, FLED_TWICE, CAUGHT };

// The hint line of each key state.
const char* const kHint[] = {
    "尝试着使用W,A,S,D控制角色进入大门吧!",
    "你没有钥匙打不开门,钥匙就在地图的某个角落,加油!",
    "钥匙:我先溜了,再见~~~",
    "钥匙:还想抓住我?没门!!!!!",
    "你把钥匙成功制服了,快去开门吧!\n钥匙:嘤嘤嘤,为我花生~",
};

// The shortcut of normal and hard: open after the first touch of the door,
// lost on entering row 6 or column 6.
enum Shortcut { NONE = 0, OPEN = 2, LOST = -1 };

const char* const kIntro =
    "你重重摔落在地上,你环顾四周,发现自己身处在一个黑暗且潮湿的通道中 "
    "你不禁联想到这几天电视播报的人口失踪案件,警方目前没有找到任何线索 "
    "你根本记不清你是怎么来到这里的,不管如何,你打算先从这里出去 "
    "殊不知,你将会在这个亿--点都不坑的矩阵里找到一个惊天的秘密...... ";

const char* const kWinEasy =
    "你虽然没有带来钥匙,但门看在你很努力的份上,就勉为其难地帮你指引了出口的方向 "
    "你赶紧走出门,却发现自己来到了一个新的迷宫中 "
    "原来这是一个巨大的矩阵,你必须通过好几个迷宫才能逃出生天 "
    "恭喜解锁第二关:千万别手欠!";
const char* const kWinKick =
    "你生气极了,觉得自己被门戏弄了,你一脚向门踹去 "
    "哐当一声,可怜的门被你踹飞了出去,在天空中划出了一道完美的曲线...... "
    "你赶紧走出去,却发现自己来到了一个新的迷宫中 "
    "原来这是一个巨大的矩阵,你必须通过好几个迷宫才能逃出生天 "
    "恭喜解锁第二关:千万别手欠!";
const char* const kFailNoKey =
    "你没有带来钥匙,门十分生气, 你还想辩解几句,但门根本不听,把你秒杀了 通关失败";
const char* const kFailCaught =
    "你带着制服了的钥匙来到门前,门却生气地把你秒杀了 "
    "原来这把钥匙是门失散多年的哥哥,他以为是你绑架了他 通关失败";
const char* const kClosing = "按任意键返回首页";

void win(Console& h) { maze::win_screen(h, c[1] == 1 ? kWinEasy : kWinKick, 1, 10); }

}  // namespace

void case1(Console& h) {
  // Entry.
  cls();
  if (maze::intro_due(1)) {
    print(tr(kIntro), h);  // its last blank ends the line
    h.write(tr(maze::kContinue));
    h.write("\n");
    pause();
  }
  cls();
  maze::Grid<10, 10> g(kMap);
  int r = 1, col = 1;
  Key flight = NO_KEY_YET;
  Shortcut shortcut = NONE;
  const bool normal_or_hard = c[1] == 2 || c[1] == 3;
  const auto on = [&](int row, int column) { return r == row && col == column; };

  for (;;) {
    // 1. The hint line for the key's flight.
    cls();
    h.whole(Leaves::chord('Z'));
    h.set_attr(13);
    h.write(tr(kHint[flight]));
    h.write("\n\n");

    // 2. The grid; wait for a key.
    maze::draw(h, g, r, col, legend);
    colorclear(h);
    pause();

    // 3. Moves: D, A, S, W.
    maze::moves(g, r, col, kBounds, blocks);

    // 4. Ctrl+Z leaves without a word.
    if (exit()) return;

    // 5. Events, each seeing what the ones before it changed.
    // 5.1 The first touch of the door shows the key (and on normal and hard
    //     throws the player back to (7, 5)).
    if (flight == NO_KEY_YET && on(8, 1)) {
      flight = KEY_SHOWN;
      if (normal_or_hard) {
        shortcut = OPEN;
        r = 7;
        col = 5;
      }
      g.set(1, 8, KEY);
    }
    // 5.2 Row 6 or column 6 loses the shortcut.
    if (shortcut == OPEN && (r == 6 || col == 6)) shortcut = LOST;
    // 5.3 Back on the door by the shortcut.
    if (flight == KEY_SHOWN && on(8, 1) && normal_or_hard && shortcut == OPEN) return win(h);
    // 5.4 - 5.6 The key flees from (1, 8) to (6, 1), then to (1, 2), where
    //     it is caught.
    if (flight == KEY_SHOWN && on(1, 8)) {
      flight = FLED_ONCE;
      g.set(1, 8, FLOOR);
      g.set(6, 1, KEY);
    }
    if (flight == FLED_ONCE && on(6, 1)) {
      flight = FLED_TWICE;
      g.set(6, 1, FLOOR);
      g.set(1, 2, KEY);
    }
    if (flight == FLED_TWICE && on(1, 2)) {
      flight = CAUGHT;
      g.set(1, 2, FLOOR);
    }
    // 5.7 The door while the key is still on the run.
    if (flight == FLED_TWICE && on(8, 1)) {
      if (c[1] == 1) return win(h);
      return maze::end_screen(h, kFailNoKey, kClosing);
    }
    // 5.8 The door with the caught key.
    if (flight == CAUGHT && on(8, 1)) return maze::end_screen(h, kFailCaught, kClosing);
  }
}

}  // namespace qw
