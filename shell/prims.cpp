#include "shell/prims.h"

#include "platform/gbk_char.h"

namespace qw {

void colorclear(Console& h) { h.set_attr(7); }

void pause() { con().wait_key(); }

void wait(double seconds) { con().sleep_ms(static_cast<long>(1000 * seconds)); }

void cls() { con().clear(); }

void qd(Console& w) { w.message_box(tr("敬请期待"), tr("该功能暂未实现,敬请期待!")); }

bool key(int vk) { return con().held(vk); }

namespace {
bool chord(int letter) { return key(kVkControl) && key(letter); }
}  // namespace

bool Ctrl_E() { return chord(0x45); }
bool exit() { return chord(0x5A); }
bool GUN_W() { return chord(0x57); }
bool GUN_A() { return chord(0x41); }
bool GUN_S() { return chord(0x53); }
bool GUN_D() { return chord(0x44); }

void print(std::string text, Console& h) {
  // A blank is the typewriter's line break, so the English catalogue joins
  // the words of a typed text by the ideographic space (joins_words): it is
  // typed as one plain blank, in the time of its two bytes, its trail byte
  // showing nothing.
  bool trail = false;  // this byte is the trail of a two-byte character
  bool blank = false;  // ... of the ideographic space, shown already
  h.set_attr(13);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (trail) {
      trail = false;
      if (!blank) h.write(std::string_view(&ch, 1));
    } else if (ch == ' ') {
      h.write("\n");
    } else if (ch == '*') {
      wait(2);
    } else {
      trail = gbk::is_lead(static_cast<unsigned char>(ch)) && i + 1 < text.size() &&
              gbk::is_trail(static_cast<unsigned char>(text[i + 1]));
      blank = trail && joins_words(text, i);
      h.write(blank ? std::string_view(" ") : std::string_view(&ch, 1));
    }
    wait(0.03);
    if (exit()) {
      h.set_attr(7);
      return;
    }
  }
  h.set_attr(7);
  h.write("\n");
}

void logo(Console& h) {
  static const struct {
    const char* text;
    int attr;
  } pieces[] = {{"新", 14}, {"·", 7}, {"奇", 4}, {"纹", 6}, {"迷", 2}, {"阵", 1}, {"录", 5}};
  for (const auto& p : pieces) {
    h.set_attr(p.attr);
    h.write(tr(p.text));
  }
  h.write("\n");
  h.set_attr(7);
}

void cinclear() {
  con().clear_error();
  con().discard_line();
}

}  // namespace qw
