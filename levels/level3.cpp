// Level 3, "第三关:我的密码!": the blue door is a trap; the way out is an
// exit put on the map during play, which asks once for a three-digit code.
//
// Easy: the candy at (3, 1) puts a stone at (10, 1). Normal and hard: the
// candy is poisoned and (2, 3) is walled up; standing at (1, 3) starts a
// count of D presses, and the count N2 (7 unless hard) opens (1, 4) and puts
// a monster at (10, 1). The code is any arrangement of 1, 3 and 7, except
// on hard: 1, then N2, then the number of flowers N1 the hint shows.
#include <cstdint>
#include <optional>
#include <string>

#include "levels/maze.h"
#include "shell/game.h"
#include "shell/state.h"

namespace qw {

namespace {

enum : std::int32_t { FLOOR = 0, WALL = 1, DOOR = 2, CANDY = 3, POISON = 4, FLOWERS = 5, EXIT = 6 };

// clang-format off
constexpr std::int32_t kMap[12][12] = {
    //  0  1  2  3  4  5  6  7  8  9 10 11
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 0
    {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 1},  // 1
    {1, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1},  // 2
    {1, 3, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1},  // 3
    {1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1},  // 4
    {1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1},  // 5
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 5, 1},  // 6
    {1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1},  // 7
    {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1},  // 8
    {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},  // 9
    {1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1},  // 10
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 11
};
// clang-format on

// The exit is a stone on easy and a monster otherwise.
maze::Glyph legend(std::int32_t code, bool easy) {
  switch (code) {
    case FLOOR: return maze::kFloor;
    case WALL: return {"墙", 10};
    case DOOR: return {"门", 1};  // the wrong colour for a door
    case CANDY: return {"糖", 12};
    case POISON: return {"糖", 4};
    case FLOWERS: return {"花", 14};
    case EXIT: return {easy ? "石" : "怪", 9};
    default: return maze::kNothing;
  }
}

bool blocks(std::int32_t code) { return code == WALL; }

constexpr maze::Bounds kBounds{1, 10, 1, 10};

constexpr int kNotRunning = -1;  // the step counter when it does not count

const char* const kIntro =
    "密码游戏,都玩过吧? 特别是那种靠推理获取信息的游戏? "
    "你钻过那个洞后,眼前豁然开朗,眼前有一扇巨大的密码门 上面显示:请输入3位密码 "
    "继续探索这里,试着找找关于密码的线索吧!";

const char* const kNote = "你在起点处发现一张纸条:你只有1次机会输入密码";
const char* const kThreeFlowers = "你在地上发现了三朵小花,十分漂亮";

const char* const kCandy =
    "你发现了一颗糖果,你觉得应该挺好吃的, 你把糖果放进嘴里,甜滋滋的,你高兴极了, "
    "唱着《七里香》继续前进";
const char* const kPoison =
    "你发现了一颗糖果,你高兴极了, 觉得多吃这些糖果能让你变成超人 "
    "你一口吞下了糖果,不久就腹痛难忍,口吐白沫 你在闭上眼睛的最后一刻喊道:nm的这糖果有毒!!!";
const char* const kDoor =
    "你来到门前,发现这个门的颜色有点不对! 你刚想离开,门自动打开了,里面漆黑一片 "
    "出于好奇,你往里面看去, 你在门内发现了一具s体 你刚想跑,一股巨大的吸力把你吸了进去";
const char* const kStone =
    "你来到突然出现的石头前,原来它才是真正的大门! 你用手触碰上面的符文,一个显示屏凭空出现 "
    "请输入密码";
const char* const kMonster =
    "你来到突然出现的怪物前,怪物一口把你吞了,你来到了一个密室里! "
    "密室里有一块石头,你用手触碰上面的符文, 一个显示屏凭空出现:请输入密码!";
const char* const kWrongCode =
    "你输完密码,却只听见一阵刺耳的警报声: 密码错误!密码错误! "
    "地上突然裂开一个口子,你尖叫着掉了下去";
const char* const kRightCode =
    "你输完密码,石头上突然出现一条裂痕,你掉了下去 "
    "再次睁开眼时,你发现自己身处一个温馨的房间 难道......你已经回到家了吗?";
const char* const kFailClosing = "过关失败,按任意键返回主页";
const char* const kWinClosing = "按任意键返回首页";

void fail(Console& h, const char* story) { maze::end_screen(h, story, kFailClosing); }

// Whether a number is one of the six arrangements of the digits 1, 3, 7.
bool one_three_seven(long long code) {
  for (long long ok : {137, 173, 317, 371, 713, 731})
    if (code == ok) return true;
  return false;
}

// The one code entry at the exit; the level ends either way.
void code_entry(Console& h, int n1, int n2) {
  cls();
  print(tr(c[1] == 1 ? kStone : kMonster), h);
  h.show_cursor(true);
  const std::optional<long long> code = h.read_line_int();  // empty lines skipped; nothing for a letter
  h.show_cursor(false);

  const bool right = code && (c[1] == 3 ? *code == 100 + 10 * n2 + n1 : one_three_seven(*code));
  if (!right) return fail(h, kWrongCode);
  maze::win_screen(h, kRightCode, 3, 10, kWinClosing);
}

}  // namespace

void case3(Console& h) {
  // Entry.
  cls();
  if (maze::intro_due(3)) {
    print(tr(kIntro), h);
    pause();
  }
  const bool easy = c[1] == 1;
  const bool hard = c[1] == 3;
  maze::Grid<12, 12> g(kMap);
  if (!easy) {
    g.set(3, 1, POISON);
    g.set(2, 3, WALL);
  }
  int r = 1, col = 1;
  bool flowers = false;
  int count = kNotRunning;
  const int n1 = qw::rand() % 9 + 1;  // the flowers (shown on hard only)
  int n2 = qw::rand() % 9 + 1;        // the D presses that open (1, 4)
  if (!hard) n2 = 7;
  const auto on = [&](int row, int column) { return r == row && col == column; };
  const auto draw_cell = [easy](std::int32_t code) { return legend(code, easy); };

  for (;;) {
    // 1. The hint line: the note, or the flowers once they are found.
    cls();
    h.whole(Leaves::chord('Z'));
    h.set_attr(13);
    if (!flowers) {
      h.write(tr(kNote));
    } else if (!hard) {
      h.write(tr(kThreeFlowers));
    } else {
      h.write(tr("你在地上发现了"));
      h.write(std::to_string(n1));
      h.write(tr("朵小花,十分漂亮,小花旁边放着一张纸条:一人站杆顶"));
    }
    h.write("\n\n");

    // 2. The grid; wait for a key.
    maze::draw(h, g, r, col, draw_cell);
    colorclear(h);
    pause();

    // 3. Moves: D counts first (a press against a wall counts too), then
    //    moves, so the press that opens (1, 4) also steps onto it.
    if (key('D')) {
      if (col + 1 <= kBounds.c1 && count != kNotRunning) {
        ++count;
        if (count == n2) {
          g.set(1, 4, FLOOR);
          g.set(10, 1, EXIT);
          count = kNotRunning;
        }
      }
      maze::step(g, r, col, 0, 1, kBounds, blocks);
    }
    if (key('A')) maze::step(g, r, col, 0, -1, kBounds, blocks);
    if (key('S')) maze::step(g, r, col, 1, 0, kBounds, blocks);
    if (key('W')) maze::step(g, r, col, -1, 0, kBounds, blocks);

    // 4. Ctrl+Z leaves without a word.
    if (exit()) return;

    // 5. Events on the player's cell, each seeing what the ones before it
    //    changed.
    // 5.1 The good candy (easy only) puts the stone in place.
    if (g.get(r, col) == CANDY) {
      maze::story_stop(h, kCandy);
      g.set(3, 1, FLOOR);
      g.set(8, 4, POISON);
      g.set(10, 1, EXIT);
    }
    // 5.2 The poisoned candy.
    if (g.get(r, col) == POISON) return fail(h, kPoison);
    // 5.3 The count starts at (1, 3) (not on easy).
    if (on(1, 3) && count == kNotRunning && !easy) count = 0;
    // 5.4 The flowers.
    if (g.get(r, col) == FLOWERS) flowers = true;
    // 5.5 The blue door.
    if (g.get(r, col) == DOOR) return fail(h, kDoor);
    // 5.6 The exit and its code.
    if (g.get(r, col) == EXIT) return code_entry(h, n1, n2);
  }
}

}  // namespace qw
