// The chapter 2 level menu: the one level of the chapter, its key, and the
// screen shown before it starts.
//
// Laid out like the chapter 1 menu, with one level that is never locked and
// a key that is the level's number minus 4. Reads cs[2] and c[1], writes
// nothing; it returns to the main menu on B or once the level has returned.
#include "screens/level_menu.h"
#include "shell/game.h"
#include "shell/prims.h"
#include "shell/state.h"

namespace qw {

namespace {

// Level 8, the chapter's only level, and its difficulty line by c[1].
constexpr int kKey = '4';  // level 8 - 4
constexpr const char* kTitle = "第八关:计算小能手";
constexpr const char* kTitleCurrent = "第八关:计算小能手(冒险中)";
constexpr const char* kRatings[] = {
    "综合难度:1.3 坑人指数:1.4",  // 1 easy
    "综合难度:1.5 坑人指数:1.4",  // 2 normal
    "综合难度:1.5 坑人指数:1.4",  // 3 hard
};

}  // namespace

void ch_case2(Console& h) {
  for (;;) {
    // 1.
    cls();
    h.whole(Leaves::key('B'));
    // 2.
    level_menu::head(h);
    // 3. The level line: passed, or current; it is never locked.
    const bool passed = cs[2] >= 1;
    h.set_attr(passed ? 10 : 12);
    h.write(tr(passed ? kTitle : kTitleCurrent));
    h.write("\n\n");
    // 4, 5.
    level_menu::hints(h, "如果想游玩关卡,请按下关卡编号-4对应的数字按键");
    // 6.
    colorclear(h);
    pause();
    // 7. The keys still held after the wait, in this order; any other key
    // draws the menu again.
    if (key(kKey)) {
      level_menu::prelevel(h, kTitle, kRatings, "游戏将在3秒后开始");
      case8(h);
      return;
    }
    if (key('B')) return;
  }
}

}  // namespace qw
