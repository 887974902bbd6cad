// The main menu: its lines and colours by state, the keys in their order, a
// key still held when a screen returns, the save key, the farewell.
#include "shell/game.h"
#include "shell_support.h"
#include "support/game_test.h"

namespace qw {
namespace {

using testing::GameTest;
using testing::screen_with;
using testing::show;
using testing::SiteEnv;

const char kSite[] = "http://127.0.0.1:9";
const char kMenu[] = "请选择想要游玩的章节:";

class MenuTest : public GameTest {
 protected:
  // Logs in with `code`, answers the network question with 0 and runs the
  // menu until the script runs out.
  void play(const std::string& code) {
    s.line(code).line("0");
    ASSERT_FALSE(run([] { qw::main(); }));
  }
  const Screen& menu() {
    const Screen* m = s.last_with(kMenu);
    if (!m) throw std::runtime_error("no menu drawn:\n" + s.utf8());
    return *m;
  }
};

TEST_F(MenuTest, FreshGameEveryLineAndColour) {
  play("00000");
  EXPECT_EQ(show(menu()), show(testing::with_banner({
                              {8, "请选择想要游玩的章节:\n"},
                              {12, "第一章节:矩阵探秘(冒险中)\n"},
                              {8, "第二章节:暂未解锁(0/7)\n"},
                              {8, "第三章节:暂未解锁(0/16)\n"},
                              {7, "成就列表:按下数字9查看\n"},
                              {6, "按字母S进入阿砾的良心商店!\n\n"},
                              {9, "想要查看游戏动态?按Ctrl+Z查看公告或按G进入官网!\n"},
                              {14, "冷知识:按下Ctrl+E即可进入控制台!\n"},
                              {13, "按数字0对游戏进度进行存档\n温馨提示:存档码输错了怎么办?进入控制台进行调整!\n\n"},
                              {14, "当前版本:v1.1-pre1 \n"},
                          })));
  EXPECT_EQ(s.attr(), 7) << "the wait for a key is plain";
  EXPECT_FALSE(s.cursor_visible());
}

TEST_F(MenuTest, ChapterLinesByProgress) {
  struct Case {
    const char* code;
    Piece first, second, third;
  } cases[] = {
      {"0c000", {12, "第一章节:矩阵探秘(冒险中)"}, {8, "第二章节:暂未解锁(3/7)"}, {8, "第三章节:暂未解锁(3/16)"}},
      {"0f00a", {12, "第一章节:矩阵探秘(冒险中)"}, {8, "第二章节:暂未解锁(6/7)"}, {8, "第三章节:暂未解锁(7/16)"}},
      {"0g000", {10, "第一章节:矩阵探秘(已通关)"}, {12, "第二章节:管道追踪(冒险中)"}, {8, "第三章节:暂未解锁(7/16)"}},
      {"0g00a", {10, "第一章节:矩阵探秘(已通关)"}, {10, "第二章节:管道追踪(已通关)"}, {8, "第三章节:暂未解锁(8/16)"}},
      {"0g00g", {10, "第一章节:矩阵探秘(已通关)"}, {10, "第二章节:管道追踪(已通关)"}, {8, "第三章节:暂未解锁(14/16)"}},
  };
  for (const Case& k : cases) {
    reset_state();
    Script t;
    ScriptRun r(t);
    t.line(k.code).line("0");
    ASSERT_FALSE(run([] { qw::main(); }));
    const std::vector<std::string> lines = t.screen().lines();
    ASSERT_GE(lines.size(), 5u) << t.utf8();
    for (auto [i, want] : {std::pair{2, k.first}, {3, k.second}, {4, k.third}}) {
      EXPECT_EQ(testing::u8(lines[i]), testing::u8(want.text)) << k.code;
      EXPECT_EQ(t.attr_of(want.text), want.attr) << k.code << " " << testing::u8(want.text);
    }
  }
  install(&s);
}

TEST_F(MenuTest, NewsLine) {
  SiteEnv env(kSite);
  s.serve(std::string(kSite) + "/nvx/data.txt", "3\n");
  s.line("00000").line("1");
  ASSERT_FALSE(run([] { qw::main(); }));
  const std::vector<Piece> runs = menu().runs();
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(show({runs.end() - 2, runs.end()}),
            show({{14, "当前版本:v1.1-pre1 "}, {12, "最新版本:v1.1.1(请前往官网更新)\n\n"}}));
}

TEST_F(MenuTest, SaveKeyWritesAndShowsTheCode) {
  s.press('0');
  play("6c510");
  EXPECT_EQ(saved(), "6c510");
  const Screen* first = s.last_with("修改已生效");
  ASSERT_NE(first, nullptr) << s.utf8();
  EXPECT_TRUE(first->has(kMenu)) << "shown under the menu";
  EXPECT_EQ(first->attr_of("./file/userdata.txt修改已生效:6c510\n"), 4);
  EXPECT_EQ(s.sleeps(), std::vector<long>{1000});
  EXPECT_NE(&menu(), first) << "the menu is drawn again after the second";
}

TEST_F(MenuTest, SaveKeySaysSoWhenTheFileCannotBeWritten) {
  std::filesystem::create_directory(kSaveFile);  // no file can be put in its place
  s.press('0');
  play("6c510");
  EXPECT_TRUE(std::filesystem::is_directory(kSaveFile));
  EXPECT_EQ(s.last_with("修改已生效"), nullptr) << "no success reported";
  const std::string failed = "存档失败,无法写入userdata.txt,请记下存档码:6c510\n";
  const Screen* shown = s.last_with(failed);
  ASSERT_NE(shown, nullptr) << s.utf8();
  EXPECT_EQ(shown->attr_of(failed), 12);
  EXPECT_EQ(s.sleeps(), std::vector<long>{1000});
}

TEST_F(MenuTest, EveryHeldKeyActsInOrder) {
  SiteEnv env(kSite);
  // All of them held through the pass; each screen is closed by a key of its
  // own that opens nothing in the menu.
  s.hold({'0', '9', kVkControl, 'E', 'Z', 'G', 'S'}, 0, 3000);
  s.press('X');  // closes the achievement list
  s.press('B');  // leaves the control panel
  s.press('X');  // leaves the notice board
  s.press('X');  // leaves the shop
  play("00000");
  const int saved_at = screen_with(s, "修改已生效");
  const int list = screen_with(s, "成就列表(3)");
  const int panel = screen_with(s, "控制台(第1页)");
  const int board = screen_with(s, "按任意键返回首页", panel);
  const int shop = screen_with(s, "阿砾的良心商店-童叟无欺");
  EXPECT_GE(saved_at, 0) << s.utf8();
  EXPECT_LT(saved_at, list);
  EXPECT_LT(list, panel);
  EXPECT_LT(panel, board);
  EXPECT_LT(board, shop);
  EXPECT_EQ(screen_with(s, kMenu, saved_at + 1), shop + 1) << "one pass: the menu comes again only after the shop";
  EXPECT_EQ(s.opened(), std::vector<std::string>{std::string(kSite) + "/nvx/down.html"});
  EXPECT_EQ(saved(), "00000");
}

TEST_F(MenuTest, TheKeyThatClosesAScreenActsInTheSamePass) {
  struct Case {
    int closing;
    const char* opens;  // shown on the screen after the list; nullptr: a chapter menu
  } cases[] = {{'S', "阿砾的良心商店-童叟无欺"}, {'1', nullptr}, {'2', nullptr}};
  for (const Case& k : cases) {
    reset_state();
    Script t;
    ScriptRun r(t);
    t.line("00000").line("0");
    t.press('9').press(k.closing);
    ASSERT_FALSE(run([] { qw::main(); }));
    const int list = screen_with(t, "成就列表(3)");
    ASSERT_GE(list, 0) << t.utf8();
    const int next_menu = screen_with(t, kMenu, list);
    // The chapter menus are drawn by their own code; here only that one
    // opened before the menu came back: a clear, and no menu on it.
    ASSERT_LT(list + 1, static_cast<int>(t.screens().size())) << k.closing;
    EXPECT_FALSE(t.screens()[list + 1].has(kMenu)) << k.closing << "\n" << t.utf8();
    if (k.opens) {
      const int opened = screen_with(t, k.opens, list);
      EXPECT_GT(opened, list) << k.closing;
      EXPECT_TRUE(next_menu < 0 || opened < next_menu) << k.closing;
    }
  }
  install(&s);
}

TEST_F(MenuTest, DownloadPageOnlyWithASite) {
  {
    SiteEnv env(kSite);
    s.press('G');
    play("00000");
    EXPECT_EQ(s.opened(), std::vector<std::string>{std::string(kSite) + "/nvx/down.html"});
  }
  reset_state();
  Script t;
  ScriptRun r(t);
  SiteEnv env("");
  t.line("00000").line("0").press('G');
  ASSERT_FALSE(run([] { qw::main(); }));
  EXPECT_TRUE(t.opened().empty());
  install(&s);
}

TEST_F(MenuTest, ReseedsEveryPass) {
  s.epoch_s_ = 1234;
  s.press('0');  // the save waits a second: the second pass seeds a second later
  play("00000");
  const int drawn = qw::rand();
  qw::srand(1235);
  EXPECT_EQ(drawn, qw::rand());
}

TEST_F(MenuTest, StartsFromZeroProgressAndHidesTheCursorOnce) {
  cs[0] = 4;
  // Ctrl+E, T: the code is entered again; the cursor stays visible after it.
  s.line("00000").line("0").line("0a000").line("0");
  s.ctrl('E').press('T');
  ASSERT_FALSE(run([] { qw::main(); }));
  EXPECT_EQ(cs[0], 0);
  EXPECT_EQ(cs[1], 1);
  EXPECT_EQ(screen_with(s, "初始存档码", 2), screen_with(s, "控制台(第1页)") + 1);
  EXPECT_TRUE(s.cursor_visible());
}

TEST_F(MenuTest, FarewellNamesTheCurrentCode) {
  // 60 coins buy the gun in the shop; the code on the way out has it.
  s.press('S').press('1').press('B');
  play("60000");
  EXPECT_EQ(s.farewell(), "游戏已结束,当前存档码:00010\n");
  EXPECT_EQ(saved(), "<none>") << "a purchase is not saved by itself";
}

TEST_F(MenuTest, APurchaseIsSavedByTheNextSave) {
  s.press('S').press('1').press('B').press('0');
  play("60000");
  EXPECT_EQ(saved(), "00010");
}

}  // namespace
}  // namespace qw
