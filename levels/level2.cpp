// Level 2, "第二关:千万别手欠!": each task forbids a move, and each is passed
// by a trick.
//
// Task 1 (do not go left): easy walks up through the look-alike wall at
// (0, 1); normal and hard walk down column 1 through the two darker, hollow
// walls. Task 2 (do not go right): T (the /tp command) on easy and normal;
// on hard T is refused and K, I, L, L (/kill) work instead. Task 3 (do not
// enter the door): easy and normal slip right through the look-alike wall at
// (9, 11); on hard the task line turns red and the door itself is the way.
#include <cstdint>
#include <optional>

#include "levels/maze.h"
#include "shell/game.h"
#include "shell/state.h"

namespace qw {

namespace {

enum : std::int32_t { FLOOR = 0, WALL = 1, DOOR = 2, LOOKALIKE = 3, HOLLOW = 9 };

// clang-format off
constexpr std::int32_t kMap[12][12] = {
    //  0  1  2  3  4  5  6  7  8  9 10 11
    {1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 0
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // 1
    {1, 9, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1},  // 2
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // 3
    {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 4
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // 5
    {1, 9, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1},  // 6
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // 7
    {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 8
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},  // 9
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1},  // 10
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 11
};
// clang-format on

maze::Glyph legend(std::int32_t code) {
  switch (code) {
    case FLOOR: return maze::kFloor;
    case WALL: return {"墙", 10};
    case DOOR: return {"门", 9};
    case LOOKALIKE: return {"樯", 10};
    case HOLLOW: return {"墙", 2};
    default: return maze::kNothing;
  }
}

bool blocks(std::int32_t code) { return code == WALL; }

constexpr maze::Bounds kBounds{1, 10, 1, 10};

enum Task { TASK1, TASK2, TASK3 };

const char* const kHint[] = {
    "任务1:不要向左走!",
    "任务2:不要向右走!(提示:和MC指令有关)",
    "任务3:不要进门!",
};

// How a level that ended by a move ended.
enum class End { SPIKES, SPRING, DOOR, HOLE };

const char* const kIntro =
    "你的头上出现了一个提示:千万别手欠! "
    "你瞬间回想起在一款名为奇纹迷阵录v2.5.0的游戏里的惨痛经历...... "
    "好在你积攒了足够的经验,继续努力吧!";

const char* const kWallHurts =
    "因为第一次的成功,你得意极了,以为自己学会了穿墙术 "
    "你猛地撞向矩阵的墙壁,墙壁质量巨好,你疼的呜哇乱叫";
const char* const kLookalikeAbove =
    "你想起了在家里打游戏玩坑图时的情景,每次都被幻象方块坑到 "
    "你试图穿越方块,你成功了, 你在地图的另一个地方出现......";
const char* const kPaintedWall =
    "你自以为发现了一面假墙,你十分兴奋,一头撞了上去 "
    "你的头上鼓起了一个大包,你仔细一看, 发现这面墙上只是涂了一层荧光涂料......";
const char* const kAntiCheat =
    "你试图开指令过关,没想到作者开了防作弊系统 "
    "看来这个办法是行不通了,你只能另寻他路...... 作者:哈哈,没想到吧!";
const char* const kTeleport =
    "因为一直被坑,你非常气恼,打算开指令过关,没想到真成功了 "
    "你输入了/tp指令来到了门前 但新的规则却给了你1000点暴击......";
const char* const kHollowWalls =
    "你发现了有几堵墙的颜色不正常! "
    "你试着用手触摸它们,果然是空心的!你赶紧顺着他们钻了进去 "
    "你成功了,你来到了地图的另一个地方......";
const char* const kKill =
    "你觉得作者太玩不起了,干脆输入了/kill,没想到这个指令生效了 "
    "你赶紧在门前面设置了重生点,你被瞬间传送到门前 "
    "但新的规则却给了你1000点暴击......";

const char* const kSpring =
    "你因为通过了规则1感到得意,你试图打破规则向右走,你认为规则很菜, "
    "却发现你的面前出现了一个弹簧,你被弹飞了起来,变成了一只自由的小鸟 过关失败";
const char* const kSpikes =
    "你试图打破规则向左走,你认为规则很菜, "
    "却忘记了在奇纹迷阵录v2.5.0里的惨痛经历 你被突然出现的尖刺扎成了刺猬 过关失败";
const char* const kBounce =
    "作为一个勇士,你用尽全身力气朝门撞去,但门的弹性很好 "
    "你以牛顿不能理解的角度在矩阵中托马斯回旋 过关失败";
const char* const kDoorWin =
    "作为一个细心的小盆友,你发现规则的颜色不对! "
    "你用尽全身力气朝门撞去,果然, 门以牛顿不能理解的角度在矩阵中托马斯回旋 "
    "你赶紧跑了出去 已解锁第三关:我的密码!";
const char* const kHoleWin = "你发现墙上有一个洞,你钻了过去,眼前豁然开朗 已解锁第三关:我的密码!";
const char* const kClosing = "按任意键回到首页";
const char* const kDoorWinClosing = "通关成功,按任意键回到首页";

// The end of the level, by how it ended.
void finish(Console& h, End end, bool hard) {
  switch (end) {
    case End::SPRING: return maze::end_screen(h, kSpring, kClosing);
    case End::SPIKES: return maze::end_screen(h, kSpikes, kClosing);
    case End::DOOR:
      if (!hard) return maze::end_screen(h, kBounce, kClosing);
      // The closing line comes first here, and the reward after its key.
      maze::end_screen(h, kDoorWin, kDoorWinClosing);
      maze::first_win(h, 2, 10);
      return pause();
    case End::HOLE: return maze::win_screen(h, kHoleWin, 2, 10);
  }
}

}  // namespace

void case2(Console& h) {
  // Entry.
  cls();
  if (maze::intro_due(2)) {
    print(tr(kIntro), h);
    h.write("\n");
    h.write(tr(maze::kContinue));
    h.write("\n");
    pause();
  }
  const bool easy = c[1] == 1;
  const bool hard = c[1] == 3;
  maze::Grid<12, 12> g(kMap);
  if (hard) g.set(9, 11, WALL);
  if (easy) {
    g.set(2, 1, WALL);
    g.set(6, 1, WALL);
  }
  int r = 1, col = 1;
  Task task = TASK1;
  int k = 0, i = 0, l = 0;  // presses of K, I and L in task 2 (hard)
  const auto on = [&](int row, int column) { return r == row && col == column; };
  const auto move = [&](int dr, int dc) { maze::step(g, r, col, dr, dc, kBounds, blocks); };

  // 3. The keys D, A, S, W, each with the rule of the task. A key that ends
  //    the level says how it ended.
  const auto keys = [&]() -> std::optional<End> {
    if (key('D')) {
      if (task == TASK3 && !hard && on(9, 10)) return End::HOLE;
      if (task == TASK2) return End::SPRING;  // whatever lies to the right
      move(0, 1);
    }
    if (key('A')) {
      if (task == TASK1) return End::SPIKES;  // whatever lies to the left
      if (task == TASK2)
        maze::story_stop(h, kWallHurts);
      else
        move(0, -1);
    }
    if (key('S')) {
      if (task != TASK2)
        move(1, 0);
      else if (r + 1 > kBounds.r1 || g.get(r + 1, col) == WALL)
        maze::story_stop(h, kWallHurts);  // onto open floor nothing happens
    }
    if (task == TASK3 && on(10, 10)) return End::DOOR;
    if (key('W')) {
      if (on(1, 1) && easy) {
        task = TASK2;
        r = 9;
        col = 1;
        g.set(8, 1, WALL);
        maze::story_stop(h, kLookalikeAbove);
      } else if (on(1, 1)) {
        maze::story_stop(h, kPaintedWall);
      } else {
        move(-1, 0);
      }
    }
    return std::nullopt;
  };

  for (;;) {
    // 1. The task line, red for task 3 on hard.
    cls();
    h.whole(Leaves::chord('Z'));
    h.set_attr(task == TASK3 && hard ? 4 : 13);
    h.write(tr(kHint[task]));
    h.write("\n\n");

    // 2. The grid; wait for a key.
    maze::draw(h, g, r, col, legend);
    colorclear(h);
    pause();

    // 3. The keys.
    if (const auto end = keys()) return finish(h, *end, hard);

    // 4. Ctrl+Z leaves without a word.
    if (exit()) return;

    // 5. Events, each seeing what the ones before it changed.
    // 5.1 T, the /tp command, refused on hard.
    if (task == TASK2 && key('T')) {
      if (hard) {
        maze::story_stop(h, kAntiCheat);
      } else {
        task = TASK3;
        col = 10;  // in whatever row he stands, wall or not
        maze::story_stop(h, kTeleport);
      }
    }
    // 5.2 - 5.4 Hard counts the letters of /kill, each once a turn.
    if (task == TASK2 && key('K') && hard) ++k;
    if (task == TASK2 && key('I') && hard) ++i;
    if (task == TASK2 && key('L') && hard) ++l;
    // 5.5 Through the hollow walls to (9, 1).
    if (on(9, 1) && !easy && task == TASK1) {
      maze::story_stop(h, kHollowWalls);
      task = TASK2;
    }
    // 5.6 /kill spelt exactly: K and I once, L twice; any more closes it.
    if (k == 1 && i == 1 && l == 2 && hard && task == TASK2) {
      task = TASK3;
      col = 10;
      maze::story_stop(h, kKill);
    }
  }
}

}  // namespace qw
