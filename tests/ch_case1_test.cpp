// The chapter 1 level menu: its lines and colours by progress and c[3],
// which keys start which level, the screen before a level, and the way back
// to the main menu.
#include "shell/game.h"
#include "support/maze_test.h"

namespace qw {
namespace {

using namespace testing;

using ChCase1Test = GameTest;

const char* const kTitle[7] = {
    "第一关:初探矩阵", "第二关:千万别手欠!", "第三关:我的密码!", "第四关:两面夹击",
    "第五关:天黑请闭眼", "第六关:防不胜防!", "第七关:千万别手欠2(boss!)",
};
const char* const kLocked[7] = {
    "", "第二关:暂未解锁", "第三关:暂未解锁", "第四关:暂未解锁", "第五关:暂未解锁", "第六关:暂未解锁", "第七关:暂未解锁",
};

// The menu as written: the seven level lines given, the rest fixed.
Runs menu(const std::vector<Piece>& levels, bool names) {
  Runs r = {{8, "开始冒险吧!\n"}};
  for (const Piece& p : levels) r.push_back({p.attr, p.text + "\n"});
  r.push_back({8, std::string(names ? "挑战关卡I:拼手速大战!(敬请期待)" : "挑战关卡I:暂未制作,敬请期待!") + "\n\n"});
  r.push_back({13, "温馨提示:关卡内按Ctrl+Z可退出关卡,播放剧情时按Ctrl+Z优先跳过剧情!\n"});
  r.push_back({9, "如果想游玩关卡,请按下关卡编号+3对应的数字按键\n小贴士:单击按键B即可返回首页!\n\n"});
  return r;
}

TEST_F(ChCase1Test, LinesByProgressAndNames) {
  const Piece passed[7] = {{10, kTitle[0]}, {10, kTitle[1]}, {10, kTitle[2]}, {10, kTitle[3]},
                           {10, kTitle[4]}, {10, kTitle[5]}, {10, kTitle[6]}};
  const struct {
    int progress, names;
    std::vector<Piece> levels;
  } cases[] = {
      {0, 0, {{12, "第一关:初探矩阵(冒险中)"}, {8, kLocked[1]}, {8, kLocked[2]}, {8, kLocked[3]}, {8, kLocked[4]},
              {8, kLocked[5]}, {8, kLocked[6]}}},
      {0, 1, {{12, "第一关:初探矩阵(冒险中)"}, {8, kTitle[1]}, {8, kTitle[2]}, {8, kTitle[3]}, {8, kTitle[4]},
              {8, kTitle[5]}, {8, kTitle[6]}}},
      {2, 0, {passed[0], passed[1], {12, "第三关:我的密码!(冒险中)"}, {8, kLocked[3]}, {8, kLocked[4]},
              {8, kLocked[5]}, {8, kLocked[6]}}},
      {3, 0, {passed[0], passed[1], passed[2], {12, "第四关:两面夹击(冒险中)"}, {8, kLocked[4]}, {8, kLocked[5]},
              {8, kLocked[6]}}},
      {6, 0, {passed[0], passed[1], passed[2], passed[3], passed[4], passed[5], {12, "第七关:千万别手欠2(boss挑战中!)"}}},
      {6, 1, {passed[0], passed[1], passed[2], passed[3], passed[4], passed[5], {12, "第七关:千万别手欠2(boss挑战中!)"}}},
      {7, 0, {passed, passed + 7}},
      {7, 1, {passed, passed + 7}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << "progress " << k.progress << ", names " << k.names);
    Fresh f;
    cs[1] = k.progress;
    c[3] = k.names;
    f.s.press('B');
    ASSERT_TRUE(run([&] { ch_case1(f.s); }));
    ASSERT_EQ(f.s.clears(), 1);
    EXPECT_EQ(show(f.s.screen()), show(menu(k.levels, k.names != 0)));
    EXPECT_EQ(f.s.attr(), 7) << "the menu waits in plain colour";
  }
}

// What a press on the menu leads to: the screen before level N, or the menu
// again (then B leaves it).
struct MenuKey {
  const char* name;
  int progress;
  std::string keys;
  int level;  // 0: the menu is drawn again
};
void PrintTo(const MenuKey& row, std::ostream* os) { *os << row.name; }

const MenuKey kPresses[] = {
    {"Key4StartsLevel1", 0, "4", 1},
    {"Key5LockedAtTheStart", 0, "5", 0},
    {"Key6Locked", 0, "6", 0},
    {"Key7Locked", 0, "7", 0},
    {"Key8Locked", 0, "8", 0},
    {"Key9Locked", 0, "9", 0},
    {"Key0Locked", 0, "0", 0},
    {"OtherKey", 0, "X", 0},
    {"LockedKeyWithKey4", 0, "(54)", 1},
    {"Key4BeforeB", 0, "(B4)", 1},
    {"CurrentLevel", 3, "7", 4},
    {"OneLevelTooFar", 3, "8", 0},
    {"PassedLevel", 3, "5", 2},
    {"FirstOfTwoPlayable", 3, "(76)", 3},
    {"Key0AtProgress6", 6, "0", 7},
    {"Key4AtTheEnd", 7, "4", 1},
    {"Key5AtTheEnd", 7, "5", 2},
    {"Key6AtTheEnd", 7, "6", 3},
    {"Key7AtTheEnd", 7, "7", 4},
    {"Key8AtTheEnd", 7, "8", 5},
    {"Key9AtTheEnd", 7, "9", 6},
    {"Key0AtTheEnd", 7, "0", 7},
};

class ChCase1Presses : public GameTest, public ::testing::WithParamInterface<MenuKey> {};

TEST_P(ChCase1Presses, LeadWhereTheProgressAllows) {
  const MenuKey& p = GetParam();
  cs[1] = p.progress;
  c[2] = 1;
  route(s, p.keys);
  if (p.level == 0) s.press('B');
  // A level runs after its screen and may want keys of its own: only the
  // screens up to it count here.
  run([&] { ch_case1(s); });
  ASSERT_GE(s.screens().size(), 3u) << s.utf8();
  const Screen& next = s.screens()[2];
  if (p.level == 0) {
    EXPECT_EQ(s.presses_left(), 0u);
    EXPECT_EQ(show(next), show(s.screens()[1])) << "the menu again";
    EXPECT_EQ(s.clears(), 2);
  } else {
    EXPECT_TRUE(next.has("当前难度:")) << next.utf8();
    EXPECT_EQ(u8(next.lines()[1]), u8(kTitle[p.level - 1]));
  }
  EXPECT_EQ(cs[1], p.progress);
}

INSTANTIATE_TEST_SUITE_P(Keys, ChCase1Presses, ::testing::ValuesIn(kPresses), row_name<MenuKey>);

TEST_F(ChCase1Test, KeyReleasedBeforeTheTestIsMissed) {
  s.press('4', 0);
  s.press('B');
  ASSERT_TRUE(run([&] { ch_case1(s); }));
  EXPECT_EQ(s.clears(), 2) << "the menu twice, no level";
  EXPECT_EQ(show(s.screens()[2]), show(s.screens()[1]));
}

TEST_F(ChCase1Test, BLeavesAtOnce) {
  s.press('B');
  ASSERT_TRUE(run([&] { ch_case1(s); }));
  EXPECT_EQ(s.clears(), 1);
  EXPECT_EQ(s.slept_ms(), 0);
}

// The screen before a level, for every level and difficulty.
struct Prelude {
  int level, difficulty;
  const char* line;
};

TEST_F(ChCase1Test, ScreenBeforeALevel) {
  const char* const kStarts = "游戏将在3秒后开始";
  const Prelude cases[] = {
      {1, 1, "综合难度:1.0 坑人指数:0.5"}, {1, 2, "综合难度:1.0 坑人指数:0.6"}, {1, 3, "综合难度:1.0 坑人指数:0.6"},
      {2, 1, "综合难度:1.1 坑人指数:0.6"}, {2, 2, "综合难度:1.1 坑人指数:0.7"}, {2, 3, "综合难度:1.1 坑人指数:0.8"},
      {3, 1, "综合难度:1.0 坑人指数:0.9"}, {3, 2, "综合难度:1.0 坑人指数:1.0"}, {3, 3, "综合难度:1.1 坑人指数:1.0"},
      {4, 1, "综合难度:1.0 坑人指数:0.9"}, {4, 2, "综合难度:1.1 坑人指数:1.0"}, {4, 3, "综合难度:1.2 坑人指数:1.0"},
      {5, 1, "综合难度:1.1 坑人指数:0.9"}, {5, 2, "综合难度:1.1 坑人指数:0.9"}, {5, 3, "综合难度:1.2 坑人指数:1.0"},
      {6, 1, "综合难度:1.1 坑人指数:1.1"}, {6, 2, "综合难度:1.2 坑人指数:1.2"}, {6, 3, "综合难度:1.2 坑人指数:1.2"},
      {7, 1, "综合难度:????? 坑人指数:?????"}, {7, 2, "综合难度:????? 坑人指数:?????"},
      {7, 3, "综合难度:????? 坑人指数:?????"},
  };
  const Piece kName[3] = {{10, "简单模式"}, {14, "普通模式"}, {12, "困难模式"}};
  for (const Prelude& k : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << k.level << ", difficulty " << k.difficulty);
    Fresh f;
    cs[1] = 7;
    c[1] = k.difficulty;
    c[2] = 1;
    f.s.press('0' + (k.level + 3) % 10);
    run([&] { ch_case1(f.s); });
    ASSERT_GE(f.s.screens().size(), 3u);
    const Screen& pre = f.s.screens()[2];
    Runs all = pre.runs();
    ASSERT_GT(all.size(), 7u) << pre.utf8();
    std::string banner;
    for (int i = 0; i < 7; ++i) banner += all[i].text;
    EXPECT_EQ(u8(banner), u8("新·奇纹迷阵录\n"));
    const std::string notice =
        k.level == 7 ? std::string(kStarts) + "\n提示:如果你的Windows版本在win10以下,全屏游戏体验更佳!" : kStarts;
    const Piece& name = kName[k.difficulty - 1];
    EXPECT_EQ(show(Runs(all.begin() + 7, all.end())),
              show({{7, std::string(kTitle[k.level - 1]) + "\n"},
                    {8, "当前难度:"},
                    {name.attr, name.text + "\n"},
                    {13, std::string(k.line) + "\n"},
                    {3, notice + "\n"}}));
    ASSERT_FALSE(f.s.sleeps().empty());
    EXPECT_EQ(f.s.sleeps().front(), 3000) << "three seconds before the level";
  }
}

// After the level, whatever its end, the menu returns at once: the next
// screen is the main menu's.
TEST_F(ChCase1Test, LevelReturnsToTheMainMenu) {
  c[2] = 1;
  route(s, "4^Z");  // level 1, left with Ctrl+Z
  ASSERT_TRUE(run([&] { ch_case1(s); })) << s.utf8();
  EXPECT_EQ(s.presses_left(), 0u);
  ASSERT_GE(s.screens().size(), 4u) << s.utf8();  // before, menu, pre-level, the level's
  EXPECT_EQ(s.screens()[1].attr_of("开始冒险吧!"), 8);
  EXPECT_TRUE(s.screens()[2].has("当前难度:"));
  EXPECT_GE(s.screens()[3].cleared_at_ms, s.screens()[2].cleared_at_ms + 3000) << "the level starts after the wait";
  EXPECT_TRUE(s.screen().has("尝试着使用W,A,S,D控制角色进入大门吧!")) << "the level's last screen is the last";
}

TEST_F(ChCase1Test, FailedLevelReturnsToTheMainMenu) {
  cs[1] = 1;
  c[2] = 1;
  route(s, "5A.");  // level 2: A in task 1 fails at once
  ASSERT_TRUE(run([&] { ch_case1(s); })) << s.utf8();
  EXPECT_EQ(s.presses_left(), 0u);
  EXPECT_TRUE(s.screen().has("过关失败"));
  EXPECT_EQ(cs[1], 1);
}

}  // namespace
}  // namespace qw
