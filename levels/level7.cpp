// Level 7, "千万别手欠2(boss!)": the boss in the dark and its number overflow.
//
// The player leaves the lift into a large dark maze (a lit square around
// him), with a flashlight, bullets, a monster that chases him from the first
// turn and a boss in the lower right. Coming within three rows or three
// columns of the boss wakes it: the whole map lights up and a wall of spikes
// sweeps in from the left, one column per turn. A weapon used before that
// misfires; an ordinary shot at the boss gets the player slapped away. The
// yellow bullet the rules warn against is the way out: it turns the
// ammunition into a large negative count, and a first shot that takes
// exactly that count one lower is taken for a number overflow: the count
// becomes the largest 64-bit value, light fills the maze, and the level is
// passed.
#include <cstdint>
#include <limits>
#include <string>

#include "levels/maze.h"
#include "shell/game.h"
#include "shell/state.h"

namespace qw {
namespace {

using maze::Glyph;

// Cell codes.
constexpr std::int32_t kSpent = -1;  // swept by the spikes or filled with light
constexpr std::int32_t kFloor = 0;
constexpr std::int32_t kWall = 1;
constexpr std::int32_t kLiftWall = 3;
constexpr std::int32_t kFlashlight = 4;
constexpr std::int32_t kBlueBullet = 5;
constexpr std::int32_t kYellowBullet = 6;
constexpr std::int32_t kLiftDoor = 9;

constexpr int kRows = 25, kCols = 30;
using Grid = maze::Grid<kRows, kCols>;

// clang-format off
constexpr std::int32_t kMap[kRows][kCols] = {
  // 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9
    {3,9,3,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1},  //  0  the lift, its door shut
    {3,0,3,0,0,0,1,0,0,0,1,0,0,0,1,0,0,0,1,0,0,0,1,0,0,0,1,0,1,1},  //  1  start (1, 1)
    {3,0,3,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,1},  //  2
    {3,0,3,0,1,0,0,0,1,0,1,0,1,0,0,0,1,0,1,0,1,0,0,0,1,0,1,0,0,1},  //  3
    {1,0,0,0,1,1,1,1,1,0,1,0,1,1,1,1,1,0,1,0,1,1,1,1,1,0,1,1,0,1},  //  4
    {1,4,1,0,0,0,0,0,1,0,1,0,0,0,0,0,1,0,1,0,0,0,0,0,1,0,0,0,0,1},  //  5  flashlight (5, 1)
    {1,0,1,1,1,1,1,0,1,0,1,1,1,1,1,0,1,0,1,1,1,1,1,0,1,1,1,1,0,1},  //  6
    {1,0,0,0,0,5,1,0,1,0,0,0,0,0,1,0,1,0,0,0,0,0,1,0,1,0,0,0,0,1},  //  7  blue bullet (7, 5)
    {1,1,1,1,1,0,1,0,1,1,1,1,1,0,1,0,1,1,1,1,1,0,1,0,1,0,1,1,1,1},  //  8
    {1,0,0,0,1,0,1,0,0,0,0,0,1,0,1,0,0,0,0,0,1,0,1,0,1,0,1,0,0,1},  //  9
    {1,0,1,1,1,0,1,1,1,1,1,0,1,0,1,1,1,1,1,0,1,0,1,0,1,0,1,0,1,1},  // 10
    {1,0,1,0,0,0,0,0,0,5,1,0,1,0,0,0,0,0,1,0,1,0,1,0,0,0,1,0,1,1},  // 11  blue bullet (11, 9)
    {1,0,1,0,1,0,0,0,1,0,1,0,0,0,0,0,1,0,1,0,1,0,0,0,0,0,1,0,1,1},  // 12
    {1,0,1,5,1,0,1,0,1,0,1,1,1,1,1,0,1,0,6,0,1,1,1,0,1,0,1,0,1,1},  // 13  blue (13, 3), yellow (13, 18)
    {1,0,1,0,1,0,1,0,1,0,0,0,0,0,1,0,1,0,1,0,0,0,0,0,0,0,1,0,1,1},  // 14
    {1,0,1,0,1,0,1,0,1,1,1,1,1,0,1,0,1,0,1,1,1,1,1,0,0,0,0,0,0,1},  // 15
    {1,0,1,0,1,0,1,0,0,0,0,0,1,0,1,0,1,0,0,0,0,0,1,0,0,0,0,0,0,1},  // 16
    {1,0,1,0,1,0,1,1,1,1,1,0,1,0,1,0,1,1,1,1,1,0,1,0,0,0,0,0,0,1},  // 17
    {1,0,1,0,1,0,0,0,0,0,1,0,1,0,1,0,0,0,0,0,1,0,1,0,0,0,0,0,0,1},  // 18
    {1,0,1,0,1,1,1,1,1,0,1,0,1,0,1,1,1,1,1,0,1,0,1,0,0,0,0,0,0,1},  // 19
    {1,0,1,0,0,0,0,0,1,0,1,0,1,0,0,0,0,0,1,0,1,0,1,0,0,0,0,0,0,1},  // 20  the boss (20, 24)
    {1,0,1,1,1,1,1,0,1,0,1,0,1,1,1,1,1,0,1,0,1,0,1,0,0,0,0,0,0,1},  // 21
    {1,0,0,0,0,0,1,0,1,0,1,0,0,0,0,0,1,0,1,0,1,0,1,0,0,0,0,0,0,1},  // 22
    {1,0,0,0,0,0,1,0,0,0,0,0,1,0,1,0,1,0,1,0,1,0,0,0,0,0,0,0,0,1},  // 23
    {1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1},  // 24
};
// clang-format on

// The ammunition is a 64-bit count. The yellow bullet sets it to -2^31 + 2;
// one shot lowers that to -2^31 + 1, and a first shot that leaves exactly
// this count is taken for a number overflow: the count becomes 2^63 - 1.
// Nothing wraps: the "overflow" is this comparison and assignment.
constexpr std::int64_t kYellowAmmo = -2147483646;
constexpr std::int64_t kOverflowAt = kYellowAmmo - 1;
constexpr std::int64_t kEndless = std::numeric_limits<std::int64_t>::max();

// Where the monster is sent on easy and normal when the boss wakes: so far
// off the map that its steps of two rows never bring it back within a game.
// Its position is 64-bit, so it steps on from there without overflowing.
constexpr std::int64_t kGoneRow = -2147483647;
constexpr std::int64_t kGoneCol = 2147483647;

enum BossState { kAsleep = 0, kAwake = 1, kStruck = 2 };

// Everything that changes during one entry into the level.
struct State {
  int pr = 1, pc = 1;           // the player
  int lit = 2;                  // half the side of the lit square: 2 gives 5 x 5
  int br = 20, bc = 24;         // the boss
  std::int64_t mr = 7, mc = 13;  // the monster
  int boss = kAsleep;
  std::int64_t ammo = 0;
  std::int64_t front = -1;  // the highest column the spike wall has reached
  int shots = 0;            // shots that hit the boss
};

const char* const kRefusalHint = "温馨提示:";
const char* const kRefusal = "通过此关需要商品[能量弹枪],请先前往商店购买";
const char* const kRefusalAuthor = "作者的提醒:这关都叫做boss关了,你以为你赤手空拳可以打败boss吗?上一边去!";
const char* const kIntro =
    "你乘坐电梯来到了下一个矩阵 这个矩阵比其他的都大了很多,明显不对劲! 你拿起随身携带的装备 "
    "看来,今天肯定要打一场硬仗了...... 温馨提示:此关为boss关,会融合前面所有关卡的特性,请做好准备";
const char* const kIntroClosing = "按任意键开始挑战!";
const char* const kAmmo = "剩余弹药:";
const char* const kRule1 = "规则1:不要捡黄色的子弹!";
const char* const kRule2 = "规则2:触发boss前,不要试图使用任何武器!";
const char* const kNegative = "原来,黄色子弹里装的是退弹器,把你的子弹退成了负数(提示:按Ctrl+Z可以重开)";
const char* const kRule3 = "规则3:不要攻击boss!";
const char* const kMisfire = "你试图违反规则2使用自己的[能量手枪],结果它炸膛了 你被炸回了重生点";
const char* const kSlapped =
    "规则突然变了一个颜色,你被boss一巴掌轰飞了出去 boss趁机瞬移到了地图外面 过关失败";
const char* const kSlappedClosing = "按任意键返回首页";
const char* const kSpiked = "你被boss召唤的尖刺扎到了 过关失败";
const char* const kCaught = "你被怪物抓住了";
const char* const kWin =
    "正当你为子弹变成负数而懊恼的时候,你发现因为数据越界,你的子弹数变成了无穷大 "
    "你用尽全力干掉了这个boss,身后的尖刺也追了上来 你赶紧跑进了门里,你掉入了一个大管道内 "
    "这又是哪里?应该怎样才能逃出去呢? 敬请期待:[第二章节:管道追踪]";

constexpr Glyph kDark{"??", 8};
constexpr Glyph kBossGlyph{"怪", 4};
constexpr Glyph kMonsterGlyph{"怪", 7};
constexpr Glyph kSpikeGlyph{"刺", 8};
constexpr Glyph kSpentGlyph{"光", 9};

Glyph legend(std::int32_t code) {
  switch (code) {
    case kSpent: return kSpentGlyph;
    case kFloor: return maze::kFloor;
    case kWall: return {"墙", 10};
    case kLiftWall: return {"墙", 9};
    case kFlashlight: return {"电", 12};
    case kBlueBullet: return {"弹", 1};
    case kYellowBullet: return {"弹", 6};
    case kLiftDoor: return {"门", 9};
    default: return maze::kNothing;
  }
}

bool blocks(std::int32_t code) { return code == kWall || code == kLiftWall || code == kLiftDoor; }

std::int64_t gap(std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; }

void line(Console& h, int attr, const std::string& text) {
  h.set_attr(attr);
  h.write(text);
  h.write("\n");
}

// The lines above the map, from the state at the start of the turn.
void status(Console& h, const State& st) {
  line(h, 13, tr(kAmmo) + std::to_string(st.ammo));
  line(h, 10, tr(kRule1));
  if (st.ammo < 0)
    line(h, 11, tr(kNegative));
  else
    line(h, 10, tr(kRule2));
  if (st.boss == kAwake) line(h, 10, tr(kRule3));
  if (st.boss == kStruck) line(h, 12, tr(kRule3));
}

// The map, each cell by the first test that applies. The spike wall is laid
// here: a cell at or left of the front that none of the earlier tests covers
// turns spent now and shows its spike this once; from the next turn on it
// shows as light. A cell under the player, the boss or the monster is swept
// only in a later turn in which nothing covers it.
void draw(Console& h, Grid& g, const State& st) {
  const int top = st.pr - st.lit > 0 ? st.pr - st.lit : 0;
  const int bottom = st.pr + st.lit < kRows - 1 ? st.pr + st.lit : kRows - 1;
  const int left = st.pc - st.lit > 0 ? st.pc - st.lit : 0;
  const int right = st.pc + st.lit < kCols - 1 ? st.pc + st.lit : kCols - 1;
  for (int r = 0; r < kRows; ++r) {
    for (int col = 0; col < kCols; ++col) {
      if (r == st.pr && col == st.pc)
        maze::player(h);
      else if (r < top || r > bottom || col < left || col > right)
        maze::cell(h, kDark);
      else if (r == st.br && col == st.bc)
        maze::cell(h, kBossGlyph);
      else if (g.get(r, col) == kSpent)
        maze::cell(h, kSpentGlyph);
      else if (r == st.mr && col == st.mc)
        maze::cell(h, kMonsterGlyph);
      else if (col <= st.front) {
        g.set(r, col, kSpent);
        maze::cell(h, kSpikeGlyph);
      } else
        maze::cell(h, legend(g.get(r, col)));
    }
    h.write("\n");
  }
}

// Two cells towards the player: along the rows first, along the columns only
// once in his row. Walls do not stop it and the map does not bound it.
void monster_step(State& st) {
  if (st.pr < st.mr)
    st.mr -= 2;
  else if (st.pr > st.mr)
    st.mr += 2;
  else if (st.pc < st.mc)
    st.mc -= 2;
  else
    st.mc += 2;
}

// A shot needs the boss in the player's row or column, at most two cells
// away, and the chord that fires that way; a chord is asked only when its
// way holds. The chord's letter has already moved the player this turn.
bool shot(const State& st) {
  const std::int64_t dr = std::int64_t{st.br} - st.pr, dc = std::int64_t{st.bc} - st.pc;
  return (dr == 0 && dc > 0 && dc <= 2 && GUN_D()) || (dr == 0 && dc < 0 && dc >= -2 && GUN_A()) ||
         (dc == 0 && dr > 0 && dr <= 2 && GUN_S()) || (dc == 0 && dr < 0 && dr >= -2 && GUN_W());
}

void refusal(Console& h) {
  logo(h);
  line(h, 8, tr(kRefusalHint));
  line(h, 12, tr(kRefusal));
  line(h, 13, tr(kRefusalAuthor));
  colorclear(h);
  wait(2);
}

}  // namespace

void case7(Console& h) {
  // Entry.
  cls();
  if (shop[0] != 1) {
    refusal(h);
    return;
  }
  if (maze::intro_due(7)) {
    print(tr(kIntro), h);
    h.write("\n");
    h.write(tr(kIntroClosing));
    h.write("\n");
    pause();
  }
  State st;
  Grid g(kMap);

  for (;;) {
    // 1-2. The yellow bullet sets the count again on every turn it is under
    // the player.
    cls();
    h.whole(Leaves::chord('Z'));
    if (g.get(st.pr, st.pc) == kYellowBullet) st.ammo = kYellowAmmo;

    // 3-5. The status lines and the map.
    status(h, st);
    draw(h, g, st);

    // 6. Misfire: a weapon used before the boss wakes. The chords are read
    // before this turn's key, so a chord that ended the last wait and is
    // still held counts. The blast throws the player back to the start in
    // the lift, where every attempt begins: (1, 1).
    if (st.boss == kAsleep && (GUN_A() || GUN_W() || GUN_D() || GUN_S())) {
      wait(2);
      maze::story_stop(h, kMisfire);
      st.pr = 1, st.pc = 1;
      continue;
    }

    // 7. Win: the count overflowed in the last turn.
    if (st.ammo == kEndless) {
      wait(2);
      cls();
      print(tr(kWin), h);
      maze::first_win(h, 7, 20);
      pause();
      return;
    }

    // 8. Slapped away for the ordinary shot of the last turn.
    if (st.boss == kStruck) {
      wait(2);
      maze::end_screen(h, kSlapped, kSlappedClosing);
      return;
    }

    // 9-11. The key, Ctrl+Z, the moves.
    pause();
    if (exit()) return;
    maze::moves(g, st.pr, st.pc, maze::Bounds{1, 24, 1, 29}, blocks);

    // 12. The flashlight widens the lit square and ends the turn.
    if (g.get(st.pr, st.pc) == kFlashlight) {
      g.set(st.pr, st.pc, kFloor);
      st.lit = 3;
      continue;
    }

    // 13. A blue bullet adds one.
    if (g.get(st.pr, st.pc) == kBlueBullet) {
      g.set(st.pr, st.pc, kFloor);
      ++st.ammo;
    }

    // 14. Once the boss is awake the spike wall moves on a column.
    if (st.boss != kAsleep) ++st.front;

    // 15. The monster.
    monster_step(st);

    // 16. The boss wakes when the player is within three rows or three
    // columns of it (a cross, not a square); on easy and normal the monster
    // leaves the game.
    if (gap(st.pr, st.br) <= 3 || gap(st.pc, st.bc) <= 3) {
      st.boss = kAwake;
      st.lit = 100;
      if (c[1] <= 2) st.mr = kGoneRow, st.mc = kGoneCol;
    }

    // 17. The shot.
    if (shot(st)) {
      ++st.shots;
      --st.ammo;
    }

    // 18. The first shot: the overflow, or the boss strikes back.
    if (st.shots == 1) {
      if (st.ammo == kOverflowAt) {
        st.ammo = kEndless;
        g.fill(kSpent);
        continue;
      }
      st.br = 1, st.bc = 1;
      for (auto [r, col] : {std::pair{22, 22}, {22, 23}, {22, 24}, {23, 24}}) g.set(r, col, kWall);
      st.boss = kStruck;
      st.pr = 23, st.pc = 23;
    }

    // 19. Ending the turn on a spent cell.
    if (g.get(st.pr, st.pc) == kSpent) {
      maze::story_stop(h, kSpiked);
      return;
    }

    // 20. The monster's catch: before the spike wall starts it throws the
    // player back and itself off to the bottom row.
    if (st.pr == st.mr && st.pc == st.mc) {
      if (st.front == -1) {
        st.pr = 3, st.pc = 1;
        st.mr = 24, st.mc = 13;
      }
      h.set_attr(4);
      h.write("\n");
      h.write(tr(kCaught));
      h.write("\n");
      wait(2);
    }
  }
}

}  // namespace qw
