// Start-up and the main menu: the login once, then the menu for ever.
#include <string>

#include "shell/game.h"
#include "shell/prims.h"
#include "shell/saving.h"
#include "shell/state.h"

namespace qw {

namespace {

const char kDownloadPage[] = "/nvx/down.html";

// What the shell's screen shows when the player ends the game with Ctrl+C:
// the code he needs for the next start.
std::string farewell_line() { return tr("游戏已结束,当前存档码:") + out(coin, cs[1], ac, shop) + "\n"; }

void line(Console& h, int attr, const std::string& text) {
  h.set_attr(attr);
  h.write(text);
}

void draw(Console& h) {
  cls();
  // Every key the menu acts on opens another screen: each may act while the
  // size line shows, so a small window never locks the game at its top.
  h.whole(Leaves::any_but(""));
  logo(h);
  line(h, 8, tr("请选择想要游玩的章节:\n"));
  if (cs[1] <= 6)
    line(h, 12, tr("第一章节:矩阵探秘(冒险中)\n"));
  else
    line(h, 10, tr("第一章节:矩阵探秘(已通关)\n"));
  if (cs[1] <= 6)
    line(h, 8, tr("第二章节:暂未解锁(") + std::to_string(cs[1]) + "/7)\n");
  else if (cs[2] <= 0)
    line(h, 12, tr("第二章节:管道追踪(冒险中)\n"));
  else
    line(h, 10, tr("第二章节:管道追踪(已通关)\n"));
  line(h, 8, tr("第三章节:暂未解锁(") + std::to_string(cs[1] + cs[2]) + "/16)\n");
  line(h, 7, tr("成就列表:按下数字9查看\n"));
  line(h, 6, tr("按字母S进入阿砾的良心商店!\n\n"));
  line(h, 9, tr("想要查看游戏动态?按Ctrl+Z查看公告或按G进入官网!\n"));
  line(h, 14, tr("冷知识:按下Ctrl+E即可进入控制台!\n"));
  line(h, 13, tr("按数字0对游戏进度进行存档\n温馨提示:存档码输错了怎么办?进入控制台进行调整!\n\n"));
  line(h, 14, tr("当前版本:v1.1-pre1 "));
  if (news == 1) line(h, 12, tr("最新版本:v1.1.1(请前往官网更新)\n"));
  h.write("\n");
}

// The 0 key: writes the current code into the save file and shows it. When
// the file can't be written the player is told so, and still sees the code
// to copy by hand.
void save(Console& h) {
  const std::string code = out(coin, cs[1], ac, shop);
  if (write_save(h, code)) line(h, 4, tr("./file/userdata.txt修改已生效:") + code + "\n");
  h.set_attr(7);
  wait(1);
}

// One pass: draw, wait for a key, then every key of the list that is held
// at its test acts. A screen opened here returns to the remaining tests, so
// the key that closed it, still held, can open the next one.
void pass(Console& h) {
  qw::srand(static_cast<unsigned>(h.time_s()));
  draw(h);
  h.set_attr(7);
  pause();
  if (key(0x30)) save(h);
  if (key(0x39)) {
    cls();
    atimet(h);
  }
  if (Ctrl_E()) {
    cls();
    ctrl(h, h);
  }
  if (exit()) {
    cls();
    notice(h);
  }
  if (key(0x31)) {
    cls();
    ch_case1(h);
  }
  if (key(0x32)) {
    cls();
    ch_case2(h);
  }
  if (key(0x47)) {
    const std::string base = h.site(site());
    if (!base.empty() && !tell_refused_site(h, base)) h.open_url(base + kDownloadPage);
  }
  if (key(0x53)) {
    cls();
    shop_list(h);
  }
}

}  // namespace

[[noreturn]] void main() {
  Console& h = con();
  cs[0] = cs[1] = cs[2] = 0;
  // From the first prompt on: a Ctrl+C there names the code as it stands.
  h.set_farewell(farewell_line);
  read(h);
  h.show_cursor(false);  // once: after a re-entered code the cursor stays visible
  for (;;) pass(h);
}

}  // namespace qw
