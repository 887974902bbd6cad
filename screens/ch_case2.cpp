// The chapter 2 level menu: the one level of the chapter, its key, and the
// screen shown before it starts.
//
// Laid out like the chapter 1 menu, with one level that is never locked and
// a key that is the level's number minus 4. Reads cs[2] and c[1], writes
// nothing; it returns to the main menu on B or once the level has returned.
#include "shell/game.h"
#include "shell/prims.h"
#include "shell/state.h"

namespace qw {

namespace {

// The difficulty names as the pre-level screens show them, by c[1].
// The chapter 1 menu shows the same names in the same colours.
struct Difficulty {
  const char* name;
  int attr;
};
constexpr Difficulty kDifficulties[] = {
    {"简单模式", 10},  // 1 easy
    {"普通模式", 14},  // 2 normal
    {"困难模式", 12},  // 3 hard
};

// Level 8, the chapter's only level, and its difficulty line by c[1].
constexpr int kKey = '4';  // level 8 - 4
constexpr const char* kTitle = "第八关:计算小能手";
constexpr const char* kTitleCurrent = "第八关:计算小能手(冒险中)";
constexpr const char* kRatings[] = {
    "综合难度:1.3 坑人指数:1.4",  // 1 easy
    "综合难度:1.5 坑人指数:1.4",  // 2 normal
    "综合难度:1.5 坑人指数:1.4",  // 3 hard
};

// The row of the tables above for the difficulty c[1]. The control panel
// only ever sets 1, 2 or 3; anything else reads as normal, the start value,
// rather than past the end of the tables.
int difficulty_row() { return (c[1] >= 1 && c[1] <= 3) ? c[1] - 1 : 1; }

// The screen before the level: banner, title, difficulty, a three-second
// notice.
void prelevel(Console& h) {
  cls();
  logo(h);
  h.write(kTitle);
  h.write("\n");
  h.set_attr(8);
  h.write("当前难度:");
  const int d = difficulty_row();
  h.set_attr(kDifficulties[d].attr);
  h.write(kDifficulties[d].name);
  h.write("\n");
  h.set_attr(13);
  h.write(kRatings[d]);
  h.write("\n");
  h.set_attr(3);
  h.write("游戏将在3秒后开始\n");
  wait(3);
}

}  // namespace

void ch_case2(Console& h) {
  for (;;) {
    // 1.
    cls();
    // 2.
    h.set_attr(8);
    h.write("开始冒险吧!\n");
    colorclear(h);
    // 3. The level line: passed, or current; it is never locked.
    const bool passed = cs[2] >= 1;
    h.set_attr(passed ? 10 : 12);
    h.write(passed ? kTitle : kTitleCurrent);
    h.write("\n\n");
    // 4.
    h.set_attr(13);
    h.write("温馨提示:关卡内按Ctrl+Z可退出关卡,播放剧情时按Ctrl+Z优先跳过剧情!\n");
    // 5.
    h.set_attr(9);
    h.write("如果想游玩关卡,请按下关卡编号-4对应的数字按键\n小贴士:单击按键B即可返回首页!\n\n");
    // 6.
    colorclear(h);
    pause();
    // 7. The keys still held after the wait, in this order; any other key
    // draws the menu again.
    if (key(kKey)) {
      prelevel(h);
      case8(h);
      return;
    }
    if (key('B')) return;
  }
}

}  // namespace qw
