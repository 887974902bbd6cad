// The achievement list: three achievements, each unlocked or locked.
#include "shell/game.h"
#include "shell/prims.h"
#include "shell/state.h"

namespace qw {

namespace {

struct Achievement {
  const char* title;
  const char* unlocked;
  const char* locked;
};

// In the order of the flags in ac.
const Achievement kList[3] = {
    {"成就1:[数学天才!]",
     "获得难度:简单\n获得条件:在第四关内使用电视收听墨哥的发言\n描述:谁教你这么计算的???",
     "获得难度:简单\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!"},
    {"成就2:[极限拉扯I]",
     "获得难度:中等\n获得条件:在第五关触发机制怪并在追逐中成功抵达终点\n描述:都说怪物很厉害,原来不过如此!",
     "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!"},
    {"成就3:['钞'能力的力量!]",
     "获得难度:中等\n获得条件:通关1-6在商店购买到[能量弹枪]后,回头打败1-5的怪物\n描述:怪物:难道这就是钞能力的火力吗...",
     "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去自行探索吧!"},
};

}  // namespace

// The main menu clears the screen before the list and redraws itself after
// it; the list clears nothing.
void atimet(Console& h) {
  h.set_attr(9);
  h.write(tr("成就列表(3)\n"));
  for (int i = 0; i < 3; ++i) {
    const bool unlocked = ac[i] == 1;  // any other value, 2 included, is locked
    h.set_attr(unlocked ? 10 : 8);
    h.write(std::string(tr(kList[i].title)) + "\n");
    h.set_attr(7);
    h.write(std::string(tr(unlocked ? kList[i].unlocked : kList[i].locked)) + "\n");
  }
  h.write(tr("\n按任意键返回首页\n"));
  pause();
}

}  // namespace qw
