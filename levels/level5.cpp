// Level 5, "天黑请闭眼": a 10 x 30 maze in the dark. Only a square of cells
// around the player shows, everything else is "??". A flashlight widens the
// square, a key opens the wall in front of the door, and a monster sleeping
// at the bottom wakes when the player walks down column 10; awake, it chases
// him two cells a turn, digging through everything, and catches him by
// landing on his cell. The fire chords Ctrl+W/A/S/D shoot it from one or two
// cells away: the maze blows up, the player earns ac[2] and 10 coins, every
// time, but no progress. Reaching the door passes the level.
#include "levels/level5.h"

#include <algorithm>

#include "shell/game.h"
#include "shell/state.h"

namespace qw {
namespace level5 {
namespace {

// Cell codes. Any other code prints nothing (none occurs).
enum : std::int32_t {
  kFloor = 0,
  kWall = 1,       // "墙", blocks
  kDoor = 2,       // "门", standing on it ends the level
  kFlashlight = 3, // "电"
  kKey = 4,        // "钥"
  kMonster = 5,    // "怪", written wherever the monster lands
  kFalseWall = 6,  // "墙" that can be walked through
  kLight = 7,      // "光", the light of a shot
};

// Rows 0 to 9 from the top; each digit is the code of one cell, and the
// header gives the last digit of each column's number.
//   012345678901234567890123456789
constexpr Map kMap = digits({
    "111111111111111111111111111111",  // 0
    "100000000001000000101111010121",  // 1   the door at (1, 28)
    "101111101110011001000000010111",  // 2   (2, 28) opens with the key
    "101000000100101001101111010001",  // 3
    "100001100001001001001111010101",  // 4
    "101011101101001000000011000011",  // 5   hard: the key at (5, 10)
    "100001100101011000001011000011",  // 6
    "161101111001111110101011010001",  // 7   the false wall at (7, 1)
    "130001100051001000001111000111",  // 8   flashlight (8, 1), monster (8, 10)
    "111111111111111111111111111111",  // 9
});

constexpr int kStartRow = 1, kStartCol = 1;
constexpr int kMonsterRow = 8, kMonsterCol = 10;
constexpr int kWakeCol = 10, kWakeRow = 5;  // column 10 from row 5 down wakes it
constexpr int kKeyRow = 1, kKeyCol = 10;    // where the flashlight puts the key
constexpr int kFlashlightRow = 8, kFlashlightCol = 1;
constexpr int kHardKeyRow = 5, kHardKeyCol = 10;
constexpr int kDoorWallRow = 2, kDoorWallCol = 28;
constexpr maze::Bounds kBounds{1, 9, 1, 29};

maze::Glyph glyph(std::int32_t code) {
  switch (code) {
    case kFloor: return maze::kFloor;
    case kWall: return {"墙", 10};
    case kDoor: return {"门", 9};
    case kFlashlight: return {"电", 12};
    case kKey: return {"钥", 6};
    case kMonster: return {"怪", 7};
    case kFalseWall: return {"墙", 10};
    case kLight: return {"光", 11};
    default: return maze::kNothing;
  }
}

constexpr maze::Glyph kDark{"??", 8};

// --- Texts ------------------------------------------------------------------

const char* const kIntro =
    "你来到了一个黑暗的空间,你根本看不清前面有什么东西, 回去的路也被阻断了,你只能在黑暗中继续探索 "
    "你只能看到以自己为中心一定范围内的路况 你只能尽可能快地离开了...";
const char* const kChased = "你发现了一只怪物,怪物也发现了你...";
const char* const kHasFlashlight = "你拾取了道具:手电筒x1,你可以看到更大范围内的物品了...";
const char* const kHasKey = "你拾取了道具:钥匙x1\n快去寻找通关的大门吧!";
const char* const kGunHint = "看来你也不是第一次玩了,既然你已经买下了枪械,就快去和怪物决一死战吧!";
const char* const kBoom = "炸";
const char* const kGunStory =
    "你用能量弹枪发射的能量光束炸毁了整个矩阵,怪物也随之被打飞 "
    "恭喜该名二周目玩家获得成就:['钞'能力的力量!] 已对玩家发送金币奖励";
const char* const kCaughtStory = "你被怪物抓住了 过关失败";
const char* const kCaughtClosing = "按下任意键返回首页";
const char* const kDoorStory =
    "在你的不懈努力下,终于找到了这个矩阵的出口 你赶紧推开大门,耀眼的阳光瞬间穿透了整个矩阵 "
    "你赶紧大步迈了出去...";

// --- The level ----------------------------------------------------------------

enum class Hunt { asleep, chasing, caught };
enum class Shot { none, fired, shown };

void line(Console& h, int attr, const char* text) {
  h.set_attr(attr);
  h.write(text);
  h.write("\n");
}

}  // namespace

bool hit(int pr, int pc, int mr, int mc) {
  if (pr == mr && mc > pc && mc - pc <= 2) return GUN_D();
  if (pr == mr && mc < pc && pc - mc <= 2) return GUN_A();
  if (pc == mc && mr > pr && mr - pr <= 2) return GUN_S();
  if (pc == mc && mr < pr && pr - mr <= 2) return GUN_W();
  return false;
}

bool chase(Grid& g, int& mr, int& mc, int pr, int pc) {
  g.set_flat(mr, mc, kFloor);
  if (pr < mr) {
    g.set_flat(mr - 1, mc, kFloor);
    mr -= 2;
  } else if (pr > mr) {
    g.set_flat(mr + 1, mc, kFloor);
    mr += 2;
  } else if (pc < mc) {
    g.set_flat(mr, mc - 1, kFloor);
    mc -= 2;
  } else {
    g.set_flat(mr, mc + 1, kFloor);
    mc += 2;
  }
  g.set_flat(mr, mc, kMonster);
  return g.get(pr, pc) == kMonster;
}

void light(Grid& g, int mr, int mc) {
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc)
      if (dr != 0 || dc != 0) g.set_flat(mr + dr, mc + dc, kLight);
}

void play(Console& h, const Map& map) {
  const int level = c[1];

  // Entry: the story on a first attempt with stories on, then a clean screen.
  if (maze::intro_due(5)) maze::story_stop(h, kIntro);
  cls();
  Grid g(map.cell);
  if (level == 3) {
    g.set(kFlashlightRow, kFlashlightCol, kFloor);  // no flashlight
    g.set(kHardKeyRow, kHardKeyCol, kKey);          // the key among the cells that wake the monster
  }
  int pr = kStartRow, pc = kStartCol;
  int mr = kMonsterRow, mc = kMonsterCol;
  int half_h = 1, half_w = 1;  // the lit square reaches this far from the player
  bool flashlight = false, key_taken = false;
  Hunt hunt = Hunt::asleep;
  Shot shot = Shot::none;

  for (;;) {
    // 1. A clean screen.
    cls();
    h.whole(Leaves::chord('Z'));

    // 2. Status line; the lit square only grows here.
    if (hunt == Hunt::chasing) {
      half_h = half_w = 5;
      line(h, 13, tr(kChased));
    } else if (flashlight && !key_taken) {
      half_h = half_w = 3;
      line(h, 13, tr(kHasFlashlight));
    } else if (key_taken) {
      line(h, 6, tr(kHasKey));
    }

    // 3. The gun owner's hint.
    if (shop[0] == 1) line(h, 11, tr(kGunHint));

    // 4. The lit square, cut to the grid.
    const int top = std::max(pr - half_h, 0), bottom = std::min(pr + half_h, kRows - 1);
    const int left = std::max(pc - half_w, 0), right = std::min(pc + half_w, kCols - 1);

    // 5. A shot fired last turn lights up the eight cells around the monster.
    if (shot == Shot::fired) {
      shot = Shot::shown;
      light(g, mr, mc);
    }

    // 6. The maze: the player, the dark, then the cell's code.
    for (int r = 0; r < kRows; ++r) {
      for (int col = 0; col < kCols; ++col) {
        if (r == pr && col == pc)
          maze::player(h);
        else if (r < top || r > bottom || col < left || col > right)
          maze::cell(h, kDark);
        else
          maze::cell(h, glyph(g.get(r, col)));
      }
      h.write("\n");
    }

    // 7. The wait.
    pause();

    // 8. Moves D, A, S, W; only walls block.
    maze::moves(g, pr, pc, kBounds, [](std::int32_t code) { return code == kWall; });

    // 9. The turn after a shot ends the level once its light has been seen.
    if (shot == Shot::shown) {
      wait(1);
      break;
    }

    // 10. Shot test, on the position the moves left.
    if (hit(pr, pc, mr, mc)) shot = Shot::fired;

    // 11. Ctrl+Z.
    if (exit()) return;

    // 12. The flashlight, which puts the key at (1, 10).
    if (g.get(pr, pc) == kFlashlight) {
      g.set(pr, pc, kFloor);
      flashlight = true;
      g.set(kKeyRow, kKeyCol, kKey);
    }

    // 13. The key; on easy and normal it opens the wall under the door.
    if (g.get(pr, pc) == kKey) {
      g.set(pr, pc, kFloor);
      key_taken = true;
      if (level != 3) g.set(kDoorWallRow, kDoorWallCol, kFloor);
    }

    // 14. Normal only: (8, 3) walls up (8, 2), the way along row 8 to the
    // flashlight; it is then reached only down column 1.
    if (level == 2 && pr == 8 && pc == 3) g.set(8, 2, kWall);

    // 15. The monster's step, while it chases and no shot has hit.
    if (hunt == Hunt::chasing && shot == Shot::none && chase(g, mr, mc, pr, pc)) {
      hunt = Hunt::caught;
      break;
    }

    // 16. Waking, after the step: the first step comes next turn.
    if (pr >= kWakeRow && pc == kWakeCol) hunt = Hunt::chasing;

    // 17. The door.
    if (g.get(pr, pc) == kDoor) break;
  }

  // The endings, in this order: the shot, the monster, the door.
  if (shot == Shot::shown) {
    cls();
    h.set_attr(11);
    for (int r = 0; r < kRows; ++r) {
      for (int col = 0; col < kCols; ++col) h.write(kBoom);
      h.write("\n");
    }
    wait(1);
    cls();
    print(tr(kGunStory), h);
    get_coin(h, 10);  // on every visit; no progress, no save code
    ac[2] = 1;
    pause();
  } else if (hunt == Hunt::caught) {
    maze::end_screen(h, kCaughtStory, kCaughtClosing);
  } else {
    cls();
    print(tr(kDoorStory), h);
    maze::first_win(h, 5, 10);
    pause();
  }
}

}  // namespace level5

void case5(Console& h) { level5::play(h, level5::kMap); }

}  // namespace qw
