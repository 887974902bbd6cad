#include "screens/level_menu.h"

#include "shell/prims.h"
#include "shell/state.h"

namespace qw::level_menu {

namespace {
struct Difficulty {
  const char* name;
  int attr;
};
constexpr Difficulty kDifficulty[3] = {{"简单模式", 10}, {"普通模式", 14}, {"困难模式", 12}};
}  // namespace

int difficulty_row() { return c[1] >= 1 && c[1] <= 3 ? c[1] - 1 : 1; }

void head(Console& h) {
  h.set_attr(8);
  h.write(tr("开始冒险吧!\n"));
  colorclear(h);
}

void hints(Console& h, const char* key_rule) {
  h.set_attr(13);
  h.write(tr("温馨提示:关卡内按Ctrl+Z可退出关卡,播放剧情时按Ctrl+Z优先跳过剧情!\n"));
  h.set_attr(9);
  h.write(tr(key_rule));
  h.write(tr("\n小贴士:单击按键B即可返回首页!\n\n"));
}

void prelevel(Console& h, const char* title, const char* const (&ratings)[3], const char* notice) {
  cls();
  logo(h);
  h.write(tr(title));
  h.write("\n");
  h.set_attr(8);
  h.write(tr("当前难度:"));
  const int d = difficulty_row();
  h.set_attr(kDifficulty[d].attr);
  h.write(tr(kDifficulty[d].name));
  h.write("\n");
  h.set_attr(13);
  h.write(tr(ratings[d]));
  h.write("\n");
  h.set_attr(3);
  h.write(tr(notice));
  h.write("\n");
  wait(3);
}

}  // namespace qw::level_menu
