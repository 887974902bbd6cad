// The chapter 1 level menu: the seven levels by progress, and the short
// screen before a level starts.
//
// Level N is started with the digit (N + 3) mod 10 once cs[1] >= N - 1. The
// menu writes no state; when the level returns, so does the menu, and the
// player is back on the main menu.
#include "screens/level_menu.h"
#include "shell/game.h"
#include "shell/prims.h"
#include "shell/state.h"

namespace qw {

namespace {

const char* const kStartsIn = "游戏将在3秒后开始";

struct Level {
  int key;              // the digit that starts it
  const char* title;    // passed (and on the pre-level screen)
  const char* current;  // the first level not yet passed
  const char* locked;   // further on, while c[3] hides the names
  void (*play)(Console&);
  const char* line[3];  // the difficulty line on easy, normal and hard
  const char* notice;   // the line under it, before the three seconds
};

const Level kLevels[7] = {
    {'4', "第一关:初探矩阵", "第一关:初探矩阵(冒险中)", "第一关:初探矩阵", case1,
     {"综合难度:1.0 坑人指数:0.5", "综合难度:1.0 坑人指数:0.6", "综合难度:1.0 坑人指数:0.6"}, kStartsIn},
    {'5', "第二关:千万别手欠!", "第二关:千万别手欠!(冒险中)", "第二关:暂未解锁", case2,
     {"综合难度:1.1 坑人指数:0.6", "综合难度:1.1 坑人指数:0.7", "综合难度:1.1 坑人指数:0.8"}, kStartsIn},
    {'6', "第三关:我的密码!", "第三关:我的密码!(冒险中)", "第三关:暂未解锁", case3,
     {"综合难度:1.0 坑人指数:0.9", "综合难度:1.0 坑人指数:1.0", "综合难度:1.1 坑人指数:1.0"}, kStartsIn},
    {'7', "第四关:两面夹击", "第四关:两面夹击(冒险中)", "第四关:暂未解锁", case4,
     {"综合难度:1.0 坑人指数:0.9", "综合难度:1.1 坑人指数:1.0", "综合难度:1.2 坑人指数:1.0"}, kStartsIn},
    {'8', "第五关:天黑请闭眼", "第五关:天黑请闭眼(冒险中)", "第五关:暂未解锁", case5,
     {"综合难度:1.1 坑人指数:0.9", "综合难度:1.1 坑人指数:0.9", "综合难度:1.2 坑人指数:1.0"}, kStartsIn},
    {'9', "第六关:防不胜防!", "第六关:防不胜防!(冒险中)", "第六关:暂未解锁", case6,
     {"综合难度:1.1 坑人指数:1.1", "综合难度:1.2 坑人指数:1.2", "综合难度:1.2 坑人指数:1.2"}, kStartsIn},
    {'0', "第七关:千万别手欠2(boss!)", "第七关:千万别手欠2(boss挑战中!)", "第七关:暂未解锁", case7,
     {"综合难度:????? 坑人指数:?????", "综合难度:????? 坑人指数:?????", "综合难度:????? 坑人指数:?????"},
     "游戏将在3秒后开始\n提示:如果你的Windows版本在win10以下,全屏游戏体验更佳!"},
};

// The seven level lines: passed green, current red, locked grey.
void level_lines(Console& h) {
  const int p = cs[1];
  for (int n = 1; n <= 7; ++n) {
    const Level& l = kLevels[n - 1];
    if (p >= n) {
      h.set_attr(10);
      h.write(tr(l.title));
    } else if (p == n - 1) {
      h.set_attr(12);
      h.write(tr(l.current));
    } else {
      h.set_attr(8);
      h.write(tr(c[3] == 0 ? l.locked : l.title));
    }
    h.write("\n");
  }
}

}  // namespace

void ch_case1(Console& h) {
  for (;;) {
    cls();
    h.whole(Leaves::key('B'));
    level_menu::head(h);
    level_lines(h);
    h.set_attr(8);
    h.write(c[3] == 0 ? tr("挑战关卡I:暂未制作,敬请期待!") : tr("挑战关卡I:拼手速大战!(敬请期待)"));
    h.write("\n\n");
    level_menu::hints(h, "如果想游玩关卡,请按下关卡编号+3对应的数字按键");
    colorclear(h);
    pause();

    // The keys 4 to 9 and 0 in level order, then B; the first one held that
    // counts is taken. A locked level's key chooses nothing.
    for (int n = 1; n <= 7; ++n) {
      const Level& l = kLevels[n - 1];
      if (key(l.key) && (n == 1 || cs[1] >= n - 1)) {
        level_menu::prelevel(h, l.title, l.line, l.notice);
        l.play(h);
        return;
      }
    }
    if (key('B')) return;
  }
}

}  // namespace qw
