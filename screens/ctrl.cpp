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
  piece(h, 8, "控制台(第1页)\n");
  for (int i = 0; i < 3; ++i) {
    const Difficulty& d = kDifficulties[i];
    piece(h, d.attr, std::string(i == 0 ? "" : "\n") + d.text + (c[1] == i + 1 ? "(已选择)" : ""));
  }
  piece(h, 5, "\n4.噩梦模式(未开发)\n");
  piece(h, 8, "按下对应数字调整难度\n\n");
  piece(h, 13, "温馨提示:如果想重新输入存档码,请按下字符T\n\n");
  piece(h, 9, "D->下一页\n单击B返回首页\n");
}

void draw_page2(Console& h) {
  piece(h, 8, "控制台(第2页)\n");
  piece(h, 10, "游戏剧情设置:剧情显示调节(0/1)\n");
  piece(h, 12, std::string(c[2] == 0 ? "目前状态:显示剧情" : "目前状态:不显示剧情") + "\n");
  piece(h, 10, "游戏设置:关卡名显示调节(y/n)\n");
  piece(h, 12, std::string(c[3] == 0 ? "目前状态:只显示已通过的关卡" : "目前状态:显示所有关卡") + "\n\n");
  piece(h, 9, "A<-上一页\n单击B返回首页\n");
}

}  // namespace

// Each pass draws the page and waits; the first of the page's keys found
// held acts and the rest are not tested.
void ctrl(Console& h, Console& w) {
  int page = 1;
  for (;;) {
    cls();
    if (page == 1)
      draw_page1(h);
    else
      draw_page2(h);
    colorclear(h);
    pause();
    if (page == 1) {
      if (key(0x31))
        c[1] = 1;
      else if (key(0x32))
        c[1] = 2;
      else if (key(0x33))
        c[1] = 3;
      else if (key(0x44))
        page = 2;
      else if (key(0x42))
        return;
      else if (key(0x54)) {
        read(h);  // a bad code ends the game there
        return;
      } else
        qd(w);  // 4 too: the nightmare mode isn't built
    } else {
      if (key(0x30))
        c[2] = 0;
      else if (key(0x31))
        c[2] = 1;
      else if (key(0x59))
        c[3] = 1;
      else if (key(0x4E))
        c[3] = 0;
      else if (key(0x41))
        page = 1;
      else if (key(0x42))
        return;
    }
  }
}

}  // namespace qw
