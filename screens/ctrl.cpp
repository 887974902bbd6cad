// The control panel: difficulty and a new save code on page 1, story and
// level-name display on page 2. The settings in c hold until the program
// ends; they are not part of the save code.
#include <string>

#include "shell/game.h"
#include "shell/prims.h"
#include "shell/state.h"

namespace qw {

namespace {

void piece(Console& h, int attr, const std::string& text) {
  h.set_attr(attr);
  h.write(text);
}

// The difficulty lines; the chosen one carries the marker.
struct Difficulty {
  int attr;
  const char* text;
};
const Difficulty kDifficulties[3] = {{10, "1.简单模式"}, {14, "2.普通模式"}, {12, "3.困难模式"}};

void draw_page1(Console& h) {
  piece(h, 8, tr("控制台(第1页)\n"));
  for (int i = 0; i < 3; ++i) {
    const Difficulty& d = kDifficulties[i];
    piece(h, d.attr, std::string(i == 0 ? "" : "\n") + tr(d.text) + (c[1] == i + 1 ? tr("(已选择)") : ""));
  }
  piece(h, 5, tr("\n4.噩梦模式(未开发)\n"));
  piece(h, 8, tr("按下对应数字调整难度\n\n"));
  piece(h, 13, tr("温馨提示:如果想重新输入存档码,请按下字符T\n\n"));
  piece(h, 9, tr("D->下一页\n单击B返回首页\n"));
}

void draw_page2(Console& h) {
  piece(h, 8, tr("控制台(第2页)\n"));
  piece(h, 10, tr("游戏剧情设置:剧情显示调节(0/1)\n"));
  piece(h, 12, std::string(c[2] == 0 ? tr("目前状态:显示剧情") : tr("目前状态:不显示剧情")) + "\n");
  piece(h, 10, tr("游戏设置:关卡名显示调节(y/n)\n"));
  piece(h, 12, std::string(c[3] == 0 ? tr("目前状态:只显示已通过的关卡") : tr("目前状态:显示所有关卡")) + "\n\n");
  piece(h, 9, tr("A<-上一页\n单击B返回首页\n"));
}

// What a key of the panel does.
enum class Act { kSet, kPage, kLeave, kLogin };
struct Key {
  int vk;
  Act act;
  int* setting = nullptr;  // kSet: this setting takes `value`
  int value = 0;           // kSet: the value; kPage: the page
};

// Each page's keys in the order they are tested.
const Key kPage1Keys[] = {
    {0x31, Act::kSet, &c[1], 1}, {0x32, Act::kSet, &c[1], 2}, {0x33, Act::kSet, &c[1], 3},
    {0x44, Act::kPage, nullptr, 2}, {0x42, Act::kLeave}, {0x54, Act::kLogin},
};
const Key kPage2Keys[] = {
    {0x30, Act::kSet, &c[2], 0}, {0x31, Act::kSet, &c[2], 1}, {0x59, Act::kSet, &c[3], 1},
    {0x4E, Act::kSet, &c[3], 0}, {0x41, Act::kPage, nullptr, 1}, {0x42, Act::kLeave},
};

// The first of the keys found held, or nullptr.
template <std::size_t N>
const Key* first_held(const Key (&keys)[N]) {
  for (const Key& k : keys)
    if (key(k.vk)) return &k;
  return nullptr;
}

}  // namespace

// Each pass draws the page and waits; the first of the page's keys found
// held acts and the rest are not tested.
void ctrl(Console& h, Console& w) {
  int page = 1;
  for (;;) {
    cls();
    h.whole(Leaves::key('B'));
    if (page == 1)
      draw_page1(h);
    else
      draw_page2(h);
    colorclear(h);
    pause();
    const Key* k = page == 1 ? first_held(kPage1Keys) : first_held(kPage2Keys);
    if (!k) {
      if (page == 1) qd(w);  // 4 too: the nightmare mode isn't built
      continue;
    }
    switch (k->act) {
      case Act::kSet:
        *k->setting = k->value;
        break;
      case Act::kPage:
        page = k->value;
        break;
      case Act::kLeave:
        return;
      case Act::kLogin:
        read(h);  // a bad code ends the game there
        return;
    }
  }
}

}  // namespace qw
