// Chapter 1 from start to end, as a new player plays it: the fresh code at
// the login, every level from the main menu on normal difficulty, the coins
// the levels pay, the energy gun bought with them, level 7's win, and the
// main menu of a completed chapter with its code in userdata.txt.
//
// qw::main() never returns, so the whole chapter is one script. The console
// notes the game state each time the main menu waits for a key; the test
// compares those notes with what each stage should have left, in order, so a
// failure names the first stage that went wrong.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/game.h"
#include "support/game_test.h"
#include "support/maze_test.h"
#ifdef QIWEN_TERM_MODEL
#include "term/model/mirror.h"
#endif

namespace qw {
namespace {

using namespace testing;

const char kMenu[] = "请选择想要游玩的章节:";

// The scripted console, noting something each time the main menu waits.
class MenuWatch : public Script {
 public:
  std::function<void()> on_menu;

  void wait_key() override {
    if (on_menu && screen().has(kMenu)) on_menu();
    Script::wait_key();
  }
};

// What the game state is when the main menu waits, in one readable line.
std::string state(int progress, int coins, int gun, const std::string& achievements, const std::string& saved) {
  return "progress " + std::to_string(progress) + ", coins " + std::to_string(coins) + ", gun " +
         std::to_string(gun) + ", achievements " + achievements + ", userdata.txt " + saved;
}

// The routes, from the level tests, on normal difficulty (the difficulty
// every start begins with). "." is a key no level reads: here the key after
// an intro or an end screen.

// Level 1: to the door, thrown back, and the shortcut back onto it.
const std::string kLevel1 = "SSSDDDDDSDDSSAAASAAAA SAAAA .";
// Level 2: down through the hollow walls, /tp to the door, right into the hole.
const std::string kLevel2 = "SSSSSSSS. T. D.";
// Level 3: seven presses of D at (1, 3) open the way, then to the monster
// and its stone; the code is the typed line "137".
const std::string kLevel3 = "DDDDDDDDD DDDSSAAAASSSDSSSAASA .";
// Level 4: the television, 2 for 墨哥, and K while he stands beside it.
const std::string kLevel4 = "DDE2AK .";
// Level 5, the gun ending: the monster woken and shot with Ctrl+S. It pays
// 10 coins, gun or not, and unlocks the achievement, but passes nothing.
const std::string kLevel5Gun = "DDDDDDSSDSDDS ^S. .";
// Level 5, the door: the flashlight, the key, the door.
const std::string kLevel5Door =
    "SSSSSSS WWDDWWDWDDDWWDDD AAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDDWW .";
// Level 6: up into the top wall, the top door, down the right side to the
// lift; the key after the ride.
const std::string kLevel6 = "DDDD W D DD SS A S .";
// Level 7: onto the yellow bullet, round to the boss, and the overflow shot
// from two rows below it.
const std::string kLevel7 =
    "SSS D (DS) DDD (DS) SS . S D . DD (DS) . SS DDDD W DD SS D"  // the yellow bullet
    " (AS) SS DDDD"                                                 // the boss wakes
    " SSSSSSS DDD ^W"                                               // the shot
    " .";

// One stage: the keys from one wait of the main menu to the next, and the
// state the menu should then find. The menu keys: 1 the chapter 1 menu, in it
// 4 to 9 and 0 for levels 1 to 7; S the shop, in it 1 for the gun; 0 saves.
//
// Stories stay on, as on every start: each first attempt opens with its
// intro and the intro's key is part of the stage ("1 4 ." enters level 1 and
// closes its intro). That is what a new player meets, and it checks that
// every intro comes while its level is unpassed, and only then.
struct Stage {
  std::string_view name;
  std::string keys;
  std::string after;
};

constexpr std::string_view kLevel7Stage = "level 7";

std::vector<Stage> stages() {
  return {
      {"login with the fresh code", "", state(0, 0, 0, "000", "<none>")},
      {"level 1", "1 4 . " + kLevel1, state(1, 10, 0, "000", "1a000")},
      {"level 2", "1 5 . " + kLevel2, state(2, 20, 0, "000", "2b000")},
      {"level 3", "1 6 . " + kLevel3, state(3, 30, 0, "000", "3c000")},
      // The television's quote unlocks the first achievement.
      {"level 4", "1 7 . " + kLevel4, state(4, 40, 0, "100", "4d100")},
      // No progress, so nothing is saved: the file keeps level 4's code.
      {"level 5 by the gun ending", "1 8 . " + kLevel5Gun, state(4, 50, 0, "101", "4d100")},
      {"level 5 by the door", "1 8 . " + kLevel5Door, state(5, 60, 0, "101", "6e500")},
      {"level 6", "1 9 . " + kLevel6, state(6, 70, 0, "101", "7f500")},
      // Without the gun level 7 turns the player away, with no key to press.
      {"level 7 without the gun", "1 0", state(6, 70, 0, "101", "7f500")},
      // The purchase lives in memory until the next code is written.
      {"the gun from the shop", "S 1 .", state(6, 10, 1, "101", "7f500")},
      {kLevel7Stage, "1 0 . " + kLevel7, state(7, 30, 1, "101", "3g510")},
      {"the save key", "0", state(7, 30, 1, "101", "3g510")},
  };
}

// Screens [from, to) of a run, readable.
std::string screens(const Script& s, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < s.screens().size(); ++i)
    out += "---- screen " + std::to_string(i) + "\n" + s.screens()[i].utf8() + "\n";
  return out;
}

class Chapter1Test : public GameTest {
 protected:
  Chapter1Test() { install(&t); }
  ~Chapter1Test() override { install(&s); }

  // A menu wait: the state then and the menu's screen.
  struct Seen {
    std::string state;
    std::size_t screen;
  };

  MenuWatch t;
};

TEST_F(Chapter1Test, FromTheFreshCodeToTheBossAndBackToTheMainMenu) {
  const std::vector<Stage> all = stages();
  t.line("00000").line("0");  // the fresh code, no network
  t.line("137");              // level 3's code
  for (const Stage& st : all) route(t, st.keys);

  std::vector<Seen> seen;
  t.on_menu = [&] {
    std::string ach;
    for (int a : ac) ach += std::to_string(a);
    seen.push_back({state(cs[1], coin, shop[0], ach, saved()), t.screens().size() - 1});
  };
  ASSERT_FALSE(run([] { qw::main(); })) << "main() returned";

  std::size_t from = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].name);
    ASSERT_LT(i, seen.size()) << "the main menu did not come back after this stage; the last screens:\n"
                              << screens(t, std::max<std::size_t>(t.screens().size(), 3) - 3, t.screens().size());
    ASSERT_EQ(seen[i].state, all[i].after)
        << "the stage's last screens:\n"
        << screens(t, std::max(from + 2, seen[i].screen) - 2, seen[i].screen + 1);
    from = seen[i].screen + 1;
  }
  EXPECT_EQ(seen.size(), all.size()) << "keys were left over for the main menu";
  EXPECT_EQ(t.presses_left(), 0u);

  // Every intro came once while its level was unpassed (level 5's twice,
  // once for each attempt), and level 7's not on the visit without the gun.
  const struct {
    const char* level;
    const char* intro;
    int times;
  } intros[] = {
      {"level 1", "你重重摔落在地上", 1},       {"level 2", "你的头上出现了一个提示", 1},
      {"level 3", "密码游戏,都玩过吧?", 1},     {"level 4", "你发现自己居然回到了自己的房间里", 1},
      {"level 5", "你来到了一个黑暗的空间", 2}, {"level 6", "你从黑暗里冲了出来", 1},
      {"level 7", "你乘坐电梯来到了下一个矩阵", 1},
  };
  for (const auto& k : intros) {
    int n = 0;
    for (const Screen& sc : t.screens()) n += sc.has(k.intro);
    EXPECT_EQ(n, k.times) << k.level << "'s intro";
  }

  // The main menu right after level 7's first win, and the last screen: the
  // same menu after the save key.
  const auto level7 = std::find_if(all.begin(), all.end(), [](const Stage& st) { return st.name == kLevel7Stage; });
  ASSERT_NE(level7, all.end());
  const Screen& won = t.screens()[seen[level7 - all.begin()].screen];
  for (const Screen* menu : {&won, &t.screen()}) {
    SCOPED_TRACE(menu == &won ? "the menu after level 7" : "the last screen");
    ASSERT_TRUE(menu->has(kMenu)) << menu->utf8();
    EXPECT_TRUE(menu->has("\n第一章节:矩阵探秘(已通关)\n第二章节:管道追踪(冒险中)\n")) << menu->utf8();
    EXPECT_EQ(menu->attr_of("第一章节:矩阵探秘(已通关)"), 10);
    EXPECT_EQ(menu->attr_of("第二章节:管道追踪(冒险中)"), 12);
    EXPECT_TRUE(menu->has("第三章节:暂未解锁(7/16)\n")) << menu->utf8();
  }
  const Screen& saving = t.screens()[t.screens().size() - 2];
  EXPECT_TRUE(saving.has("./file/userdata.txt修改已生效:3g510\n")) << saving.utf8();

  const std::string code = saved();
  ASSERT_EQ(code.size(), 5u) << code;
  EXPECT_EQ(code[1], 'g') << "chapter 1 complete";
  EXPECT_EQ(code, "3g510") << "30 coins, chapter 1 complete, achievements 1 and 3, the gun, chapter 2 not begun";
}

#ifdef QIWEN_TERM_MODEL
// The same chapter drawn through the terminal output on a 40 x 100 terminal
// that shows "·" and its kind one cell wide (false) or two (true): every
// frame, sent as what changed since the one before, leaves the terminal
// showing what the frame drawn whole on a blank screen shows.
class Chapter1OnATerminal : public GameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Chapter1OnATerminal, EveryFrameShowsAsTheWholeFrameDrawnOnABlankScreen) {
  term::Mirror t(40, 100, GetParam());
  install(&t);
  t.line("00000").line("0").line("137");
  for (const Stage& st : stages()) route(t, st.keys);
  EXPECT_FALSE(run([] { qw::main(); }));
  install(&s);
  EXPECT_EQ(t.mismatch(), "");
  EXPECT_EQ(t.presses_left(), 0u) << "the chapter was played to its end";
  EXPECT_GT(t.frame_bytes().size(), 1000u) << "every wait and sleep sent its frame";
}

INSTANTIATE_TEST_SUITE_P(AmbiguousWidth, Chapter1OnATerminal, ::testing::Bool());
#endif

}  // namespace
}  // namespace qw
