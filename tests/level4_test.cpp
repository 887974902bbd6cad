// Level 4, the closing spike walls: every way out and every death on each
// difficulty, the time the walls leave, the digits of easy, 墨哥 on normal,
// the pass of hard, the status lines, the achievement and the picture.
#include <string>
#include <vector>

#include "shell/game.h"
#include "support/game_test.h"
#include "support/maze_screen.h"
#include "support/maze_test.h"

namespace qw {
namespace {

using testing::Cell;
using testing::GameTest;
using testing::MazeScreen;
using testing::route;
using testing::u8;

constexpr int kEasy = 1, kNormal = 2, kHard = 3;

const std::string kWinEasy = "你赶紧抓住机会向大门跑去,你进入了一片黑暗中......";
const std::string kWinNormal =
    "你开始和发表离谱言论的墨哥争论,但他坚持不听\n你气愤地输入了/kill指令\n"
    "趁着墨哥倒下,尖刺都在为他悲伤,你趁机溜了出去,\n进入了一片黑暗中......";
const std::string kWinHard = "你发现了一面可以穿过去的刺墙,你用尽全身力气向它撞去\n你进入了一片黑暗中......";
const std::string kDead = "你被尖刺扎成了刺猬,通关失败\n按任意键返回首页\n";
const std::string kQuote = "电视里正在播放一段知名哲学家墨哥的名言:一加一等于三\n(提示:得数是一条关键线索)";
const std::string kUnlocked = "恭喜解锁成就:[数学天才!]";
const std::string kTvFound = "你发现了一台电视,按E键和电视交互";
const std::string kWallsStopped = "慢慢靠近的墙壁似乎停下了......";
const std::string kMogePlaced = "听了墨哥的离谱发言,你十分生气,1+1=2才对!你掏出手机打算投诉";
const std::string kMogeMet = "你掏出手机,却发现电视里的墨哥凭空出现了!";

// The room, one letter per cell: # wall, D door, T television, M 墨, @ the
// player, ^ spikes, . floor.
const testing::Legend kLegend = {{"墙", '#'}, {"门", 'D'}, {"电", 'T'}, {"墨", 'M'},
                                 {"我", '@'}, {"刺", '^'}, {"  ", '.'}};

// The room a screen draws, and every room drawn so far.
MazeScreen maze(const Screen& screen) { return MazeScreen(screen, 15, 15, kLegend); }
std::vector<MazeScreen> turns(const Script& s) { return testing::mazes(s, 15, 15, kLegend); }

bool spikes(const std::string& row) { return row == std::string(15, '^'); }
// The lowest spike row of the top wall (-1 when there is none).
int top(const MazeScreen& v) {
  int r = 0;
  while (r < 15 && spikes(v.picture()[r])) ++r;
  return r - 1;
}

class Level4Test : public GameTest {
 protected:
  Level4Test() { c[2] = 1; }  // stories off unless a test wants the intro

  // Plays `keys`, then one press for the end screen when `ends` (none after
  // Ctrl+Z). True when the level returned with every press used: it ended
  // exactly on the route's last turn.
  bool play(const std::string& keys, bool ends = true) {
    route(s, keys);
    if (ends) route(s, ".");
    return run([&] { case4(s); }) && s.presses_left() == 0;
  }
  // Plays `keys` and stops at the next turn's wait: true when the level was
  // still going there.
  bool survive(const std::string& keys) {
    route(s, keys);
    return !run([&] { case4(s); });
  }
};

TEST_F(Level4Test, EveryWayOutAndEveryDeath) {
  struct Case {
    const char* what;
    int difficulty;
    std::string keys;
    const std::string* ending;  // nullptr: left with Ctrl+Z
  } cases[] = {
      {"easy: 1, 1, 3 stop the walls, then left along row 7 to the door", kEasy, "113AAAAAAAA", &kWinEasy},
      {"easy: watching the television first still leaves time", kEasy, "DDE113AAAAAAAAAA", &kWinEasy},
      {"easy: a 3 too early counts for nothing but still leaves time", kEasy, "3113AAAAAAAA", &kWinEasy},
      {"easy: seven presses pass, the eighth turn's spikes kill", kEasy, ".......", &kDead},
      {"easy: 1, 1 alone do not stop the walls", kEasy, "11.....", &kDead},
      {"easy: into the stopped top wall", kEasy, "113WWWWW", &kDead},
      {"easy: K and 2 do nothing", kEasy, "DDE2AK.", &kDead},
      {"normal: six presses, one per turn", kNormal, "DDE2AK", &kWinNormal},
      {"normal: the same with keys held together", kNormal, "D(DE)2(AK)", &kWinNormal},
      {"normal: 2 while standing on (7, 10) meets 墨哥 at once", kNormal, "DDEA2K", &kWinNormal},
      {"normal: one turn late", kNormal, "DDE2A.", &kDead},
      {"normal: six presses and the spikes arrive", kNormal, "......", &kDead},
      {"normal: the digits of easy do nothing", kNormal, "113AAA", &kDead},
      {"normal: 2 before the television does nothing", kNormal, "D2DEA.", &kDead},
      {"hard: waiting in column 11 for the spikes", kHard, "DD.....", &kWinHard},
      {"hard: walking up into the spikes in column 11", kHard, "DDWWW", &kWinHard},
      {"hard: walking down into the spikes in column 11", kHard, "DDSSS", &kWinHard},
      {"hard: the spikes anywhere else", kHard, ".......", &kDead},
      {"hard: walking down into them in column 9", kHard, "SSSS", &kDead},
      {"hard: the digits of easy do nothing", kHard, "113AAAA", &kDead},
      {"Ctrl+Z at once", kNormal, "^Z", nullptr},
      {"Ctrl+Z after a move", kHard, "D^Z", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Script t;
    ScriptRun installed(t);
    reset_state();
    c[1] = k.difficulty, c[2] = 1, cs[1] = 3;
    route(t, k.keys);
    if (k.ending) route(t, ".");
    EXPECT_TRUE(run([&] { case4(t); })) << t.utf8();
    EXPECT_EQ(t.presses_left(), 0u) << "the level ended before the route did\n" << t.utf8();
    if (k.ending == nullptr) {
      EXPECT_TRUE(maze(t.screen()).found()) << "Ctrl+Z leaves from the turn's picture, without a word";
      EXPECT_EQ(cs[1], 3);
      continue;
    }
    EXPECT_NE(t.last_with(*k.ending), nullptr) << t.utf8();
    if (k.ending == &kDead) {
      EXPECT_EQ(t.text(), kDead) << "the failure is printed alone";
      EXPECT_EQ(t.attr_of(kDead), 14);
      EXPECT_EQ(cs[1], 3);
      EXPECT_EQ(coin, 0);
    } else {
      EXPECT_EQ(cs[1], 4);
      EXPECT_EQ(coin, 10);
    }
  }
  install(&s);
}

TEST_F(Level4Test, FirstWinPaysAndSavesOnceAndAReplayPaysNothing) {
  cs[1] = 3, c[1] = kEasy;
  ASSERT_TRUE(play("DDE113AAAAAAAAAA"));
  EXPECT_EQ(cs[1], 4);
  EXPECT_EQ(coin, 10);
  EXPECT_EQ(ac[0], 1);
  EXPECT_EQ(saved(), "1d100") << "10 coins, progress 4, the achievement carried along";
  const std::string closing = "\n恭喜获得:[金币]x10\n\n按任意键返回首页\n";
  EXPECT_TRUE(s.text().ends_with(closing)) << u8(s.text());
  EXPECT_EQ(s.attr_of("按任意键返回首页"), 6) << "the closing line stays in the award colour";

  // Again, now passed: the story, no award, nothing written.
  std::filesystem::remove(kSaveFile);
  route(s, "113AAAAAAAA.");
  ASSERT_TRUE(run([&] { case4(s); }));
  EXPECT_EQ(s.presses_left(), 0u);
  EXPECT_EQ(cs[1], 4);
  EXPECT_EQ(coin, 10);
  EXPECT_EQ(saved(), "<none>");
  EXPECT_TRUE(s.text().ends_with("......\n\n按任意键返回首页\n")) << u8(s.text());
  EXPECT_FALSE(s.screen().has("金币"));
}

TEST_F(Level4Test, IntroByDifficultyOnlyBeforeTheFirstWinWithStoriesOn) {
  const std::string six = "作为数学天才的你一下子就计算出你还有走6步的时间逃离这里";
  const std::string five = "作为数学天才的你一下子就计算出你还有走5步的时间逃离这里";
  struct Case {
    int difficulty, progress, stories;
    const std::string* line;  // nullptr: no intro
  } cases[] = {
      {kEasy, 3, 0, &six},    {kNormal, 3, 0, &five}, {kHard, 3, 0, &five},
      {kEasy, 4, 0, nullptr}, {kEasy, 2, 0, nullptr}, {kNormal, 3, 1, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.difficulty << " " << k.progress << " " << k.stories);
    Script t;
    ScriptRun installed(t);
    reset_state();
    c[1] = k.difficulty, cs[1] = k.progress, c[2] = k.stories;
    EXPECT_FALSE(run([&] { case4(t); }));
    const Screen& first = t.screens()[1];
    if (k.line) {
      EXPECT_TRUE(first.has("你发现自己居然回到了自己的房间里\n你还没高兴0.145秒钟")) << first.utf8();
      EXPECT_TRUE(first.has(*k.line)) << first.utf8();
      EXPECT_TRUE(first.text().ends_with("尽快离开这里吧!\n\n按任意键继续游戏\n")) << first.utf8();
      EXPECT_EQ(turns(t).size(), 0u) << "the intro waits for a key before the room";
    } else {
      EXPECT_FALSE(t.last_with("你发现自己居然回到了自己的房间里")) << t.utf8();
      EXPECT_EQ(turns(t).size(), 1u);
    }
  }
  install(&s);
}

// The walls move by one row from each side after every turn until easy's
// digit count reaches 3; counting the spike rows shows where they stand.
TEST_F(Level4Test, SpikesCloseEveryTurnUntilTheDigitsAreTyped) {
  struct Case {
    int difficulty;
    std::string keys;
    int top;  // the top wall's row on the turn after the keys
    bool stopped_line;
  } cases[] = {
      {kEasy, "", 0, false},       {kNormal, "", 1, false},     {kHard, "", 0, false},
      {kEasy, "...", 3, false},    {kNormal, "...", 4, false},  {kEasy, "11", 2, false},
      {kEasy, "113", 2, true},     {kEasy, "113...", 2, true},  {kEasy, "1113", 3, true},
      {kEasy, "3113", 3, true},    {kEasy, "1313", 3, true},    {kEasy, "1(13)", 1, true},
      {kEasy, "1131113", 2, true}, {kNormal, "113", 4, false},  {kHard, "113", 3, false},
      {kEasy, "(11)3", 2, false},  // two 1 held together are one
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.difficulty << " " << k.keys);
    Script t;
    ScriptRun installed(t);
    reset_state();
    c[1] = k.difficulty, c[2] = 1;
    route(t, k.keys);
    ASSERT_FALSE(run([&] { case4(t); })) << "still playing\n" << t.utf8();
    const MazeScreen v = maze(t.screen());
    ASSERT_TRUE(v.found()) << t.screen().utf8();
    EXPECT_EQ(top(v), k.top) << t.screen().utf8();
    // The walls stand symmetrically: as many spike rows below as above.
    for (int r = 0; r < 15; ++r) EXPECT_EQ(spikes(v.picture()[r]), r <= k.top || r >= 14 - k.top) << r;
    EXPECT_EQ(v.status()[0] == kWallsStopped, k.stopped_line) << u8(v.status()[0]);
  }
  install(&s);
}

TEST_F(Level4Test, StatusLineIsTheFirstThatApplies) {
  struct Case {
    int difficulty;
    std::string keys;
    const std::string* line;  // nullptr: an empty line
  } cases[] = {
      {kNormal, "", nullptr},
      {kNormal, "D", nullptr},
      {kNormal, "DD", &kTvFound},
      {kNormal, "DDA", &kTvFound},  // found stays found
      {kNormal, "EDD", &kTvFound},  // E before finding it does nothing
      {kNormal, "DDAE", &kQuote},   // after finding it, E works anywhere
      {kNormal, "DDE2", &kMogePlaced},
      {kNormal, "DDE2A", &kMogeMet},
      {kNormal, "DDEA2", &kMogeMet},   // 2 on (7, 10): placed and met in one turn
      {kNormal, "D(DE)2AD", &kMogeMet},  // met stays met off his cell
      {kNormal, "D(DE)(2A)D2", &kMogePlaced},  // 2 again off his cell: placed again
      {kNormal, "DD(E2)", &kQuote},  // 2 is tested before the E that switches the set on
      {kHard, "DDE2", &kQuote},
      {kEasy, "DDE2", &kQuote},
      {kEasy, "DDE11", &kQuote},
      {kEasy, "DDE113", &kWallsStopped},
      {kEasy, "113D", &kWallsStopped},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.difficulty << " " << k.keys);
    Script t;
    ScriptRun installed(t);
    reset_state();
    c[1] = k.difficulty, c[2] = 1, ac[0] = 1;
    route(t, k.keys);
    ASSERT_FALSE(run([&] { case4(t); })) << t.utf8();
    const std::string text = t.text();
    if (k.line == nullptr) {
      EXPECT_EQ(text.substr(0, 1), "\n") << t.screen().utf8();
    } else {
      EXPECT_EQ(text.substr(0, k.line->size() + 1), *k.line + "\n") << t.screen().utf8();
      EXPECT_EQ(t.attr_of(*k.line), 10);
    }
  }
  install(&s);
}

TEST_F(Level4Test, MogeAppearsBesideTheTelevisionOnceCalled) {
  c[1] = kNormal;
  ASSERT_TRUE(survive("DDE2"));
  std::vector<MazeScreen> v = turns(s);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[3].picture()[7].substr(9, 3), "..@") << "no 墨 before 2";
  EXPECT_EQ(v[4].picture()[7].substr(9, 3), ".M@");
  EXPECT_EQ(v[4].attr(7, 10), 2);
}

TEST_F(Level4Test, AchievementLineOnlyWhileItWasLocked) {
  for (int had : {0, 1}) {
    SCOPED_TRACE(had);
    Script t;
    ScriptRun installed(t);
    reset_state();
    c[1] = kEasy, c[2] = 1, ac[0] = had;
    route(t, "DDE..");  // three turns show the quote
    EXPECT_FALSE(run([&] { case4(t); }));
    std::vector<MazeScreen> v = turns(t);
    ASSERT_EQ(v.size(), 6u);
    int unlock_lines = 0;
    for (std::size_t i = 3; i < 6; ++i) {
      ASSERT_GE(v[i].status().size(), 2u);
      EXPECT_EQ(v[i].status()[0] + "\n" + v[i].status()[1], kQuote);
      if (v[i].status().size() == 3 && v[i].status()[2] == kUnlocked) ++unlock_lines;
    }
    if (!had) {
      const Screen* shown = t.last_with(kUnlocked);
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->attr_of(kUnlocked), 10) << "in the quote's colour";
    }
    EXPECT_EQ(unlock_lines, had ? 0 : 1);
    EXPECT_EQ(ac[0], 1);
  }
  install(&s);
}

TEST_F(Level4Test, WatchingThenDyingKeepsTheAchievementInMemoryOnly) {
  cs[1] = 3, c[1] = kNormal;
  ASSERT_TRUE(play("DDE..."));
  EXPECT_EQ(s.text(), kDead);
  EXPECT_EQ(ac[0], 1);
  EXPECT_EQ(cs[1], 3);
  EXPECT_EQ(saved(), "<none>");
}

TEST_F(Level4Test, TheRoomAsDrawn) {
  c[1] = kEasy;
  ASSERT_TRUE(survive(""));
  const MazeScreen v = maze(s.screen());
  ASSERT_TRUE(v.found());
  const std::vector<std::string> room = {
      "^^^^^^^^^^^^^^^", "#.............#", "#.............#", "#.............#", "#.............#",
      "#.............#", "#.............#", "#D.......@.T..#", "#.............#", "#.............#",
      "#.............#", "#.............#", "#.............#", "#.............#", "^^^^^^^^^^^^^^^",
  };
  EXPECT_EQ(v.picture(), room);
  EXPECT_EQ(v.status(), std::vector<std::string>{""});
  EXPECT_EQ(v.attr(1, 0), 13) << "this level's walls are pink";
  EXPECT_EQ(v.attr(7, 1), 9) << "the door";
  EXPECT_EQ(v.attr(7, 11), 10) << "the television";
  EXPECT_EQ(v.attr(0, 0), 8) << "the spikes";
  EXPECT_EQ(v.attr(7, 9), 7) << "the player";
  EXPECT_EQ(s.attr(), 8) << "no colorclear after the room: the spikes' colour stays";
}

TEST_F(Level4Test, DStopsAtColumnThirteen) {
  c[1] = kEasy;
  ASSERT_TRUE(survive("113DDDDDD"));
  const MazeScreen v = maze(s.screen());
  ASSERT_TRUE(v.found());
  EXPECT_EQ(v.player(), (Cell{7, 13})) << s.screen().utf8();
  // The television's cell is walked over like any other and stays.
  EXPECT_EQ(v.picture()[7], "#D.........T.@#");
}

TEST_F(Level4Test, SpikesCoverThePlayer) {
  // Hard, in column 11 when the spikes arrive: the winning turn's room shows
  // row 7 as spikes, and no player.
  c[1] = kHard;
  ASSERT_TRUE(play("DD....."));
  std::vector<MazeScreen> v = turns(s);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_TRUE(spikes(v.back().picture()[7]));
  EXPECT_EQ(v.back().count("我"), 0);
  EXPECT_EQ(v[6].player(), (Cell{7, 11}));
}

}  // namespace
}  // namespace qw
