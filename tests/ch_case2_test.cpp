// The chapter 2 menu: its level line by progress, its keys, and the screen
// before the level on each difficulty.
#include "shell/game.h"
#include "support/game_test.h"

namespace qw {
namespace {

using testing::GameTest;
using testing::u8;

using Runs = std::vector<std::pair<int, std::string>>;

Runs runs(const Screen& screen) {
  Runs out;
  for (const Piece& p : screen.runs()) out.emplace_back(p.attr, p.text);
  return out;
}

Runs menu(int line_attr, const std::string& line) {
  return {
      {8, "开始冒险吧!\n"},
      {line_attr, line + "\n\n"},
      {13, "温馨提示:关卡内按Ctrl+Z可退出关卡,播放剧情时按Ctrl+Z优先跳过剧情!\n"},
      {9, "如果想游玩关卡,请按下关卡编号-4对应的数字按键\n小贴士:单击按键B即可返回首页!\n\n"},
  };
}

using ChCase2Test = GameTest;

TEST_F(ChCase2Test, TheLevelLineIsCurrentUntilPassedWhateverChapter1Says) {
  struct Case {
    int cs2, cs1;
    const char* line;
    int attr;
  } cases[] = {
      {0, 0, "第八关:计算小能手(冒险中)", 12},
      {0, 7, "第八关:计算小能手(冒险中)", 12},
      {1, 0, "第八关:计算小能手", 10},
      {1, 7, "第八关:计算小能手", 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "cs[2] " << k.cs2 << ", cs[1] " << k.cs1);
    Script t;
    ScriptRun r(t);
    cs[2] = k.cs2;
    cs[1] = k.cs1;
    c[3] = 1;  // the chapter 1 name setting has no say here
    t.press('B');
    ASSERT_TRUE(run([&] { ch_case2(t); })) << "B returns";
    EXPECT_EQ(t.clears(), 1);
    EXPECT_EQ(runs(t.screen()), menu(k.attr, k.line)) << t.screen().utf8();
    EXPECT_EQ(t.attr(), 7) << "plain at the wait";
    EXPECT_EQ(cs[2], k.cs2);
  }
  install(&s);
}

TEST_F(ChCase2Test, EveryOtherKeyDrawsTheMenuAgain) {
  s.keys("5678903AW").press('B');
  ASSERT_TRUE(run([&] { ch_case2(s); }));
  ASSERT_EQ(s.clears(), 10);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(runs(s.screens()[i]), menu(12, "第八关:计算小能手(冒险中)")) << i;
  EXPECT_TRUE(s.sleeps().empty()) << "no level was started";
}

TEST_F(ChCase2Test, Key4ShowsTheDifficultyThenFliesAndReturns) {
  struct Case {
    int difficulty, cs1;
    bool with_b;  // B held together with 4
    const char* name;
    int name_attr;
    const char* rating;
  } cases[] = {
      {1, 0, false, "简单模式", 10, "综合难度:1.3 坑人指数:1.4"},
      {2, 3, false, "普通模式", 14, "综合难度:1.5 坑人指数:1.4"},
      {3, 7, false, "困难模式", 12, "综合难度:1.5 坑人指数:1.4"},
      {2, 0, true, "普通模式", 14, "综合难度:1.5 坑人指数:1.4"},  // 4 is tested first
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.difficulty);
    Script t;
    ScriptRun r(t);
    c[1] = k.difficulty;
    cs[1] = k.cs1;
    if (k.with_b)
      t.press({'4', 'B'});
    else
      t.press('4');
    t.press('S');  // the flight's first frame; then he sinks onto the floor
    ASSERT_TRUE(run([&] { ch_case2(t); })) << t.utf8();
    ASSERT_GE(t.screens().size(), 4u);
    const Screen& pre = t.screens()[2];
    EXPECT_EQ(pre.text(), std::string("新·奇纹迷阵录\n第八关:计算小能手\n当前难度:") + k.name + "\n" + k.rating +
                              "\n游戏将在3秒后开始\n")
        << pre.utf8();
    EXPECT_EQ(pre.attr_of("第八关"), 7);
    EXPECT_EQ(pre.attr_of("当前难度:"), 8);
    EXPECT_EQ(pre.attr_of(k.name), k.name_attr);
    EXPECT_EQ(pre.attr_of(k.rating), 13);
    EXPECT_EQ(pre.attr_of("游戏将在3秒后开始"), 3);
    // Three seconds, then the level's story.
    ASSERT_FALSE(t.sleeps().empty());
    EXPECT_EQ(t.sleeps()[0], 3000);
    EXPECT_EQ(t.screens()[3].cleared_at_ms, Script::kReactMs + 3000);
    EXPECT_TRUE(t.screens()[3].has("你来到了一个管道中"));
    // The level ended on the floor and the menu returned without drawing
    // itself again: the next screen is the main menu's.
    EXPECT_TRUE(t.screen().has("累计里程:7")) << t.screen().utf8();
    EXPECT_EQ(t.last_with("开始冒险吧!"), &t.screens()[1]);
  }
  install(&s);
}

}  // namespace
}  // namespace qw
