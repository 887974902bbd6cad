#include "levels/maze.h"

#include "shell/saving.h"
#include "shell/state.h"

namespace qw::maze {

void cell(Console& h, const Glyph& g) {
  if (g.attr >= 0) h.set_attr(g.attr);
  h.write(g.text);
}

void player(Console& h) { cell(h, kPlayer); }

bool intro_due(int level) { return cs[1] == level - 1 && c[2] == 0; }

void story_stop(Console& h, const std::string& text) {
  cls();
  print(tr(text), h);
  h.write("\n");
  h.write(tr(kContinue));
  h.write("\n");
  pause();
}

void end_screen(Console& h, const std::string& story, const char* closing) {
  cls();
  print(tr(story), h);
  h.write("\n");
  h.write(tr(closing));
  h.write("\n");
  pause();
}

bool first_win(Console& h, int level, int coins) {
  if (cs[1] != level - 1) return false;
  cs[1] = level;
  get_coin(h, coins);
  write_save(h, out(coin, level, ac, shop));  // a failure says so under the award
  return true;
}

void win_screen(Console& h, const std::string& story, int level, int coins, const char* closing) {
  cls();
  print(tr(story), h);
  first_win(h, level, coins);
  if (closing) {
    h.write("\n");
    h.write(tr(closing));
    h.write("\n");
  }
  pause();
}

}  // namespace qw::maze
