// Level 5, the dark maze: every way out and every failure on each
// difficulty, the lit square, the flashlight and the key, the monster's
// waking, step, leap and catch, the shot and its light, the gun ending, and
// the monster's writes when it steps off the grid.
#include "levels/level5.h"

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

// Routes through the level's own map.
// Down column 1 through the false wall onto the flashlight at (8, 1).
const std::string kToFlashlight = "SSSSSSS";
// From the flashlight to the key it puts at (1, 10).
const std::string kToKey = "WWDDWWDWDDDWWDDD";
// From the key to the door, round column 10's lower cells.
const std::string kToDoor = "AAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDDWW";
const std::string kDoorRoute = kToFlashlight + kToKey + kToDoor;
// From the start to (4, 10), then down onto (5, 10): the monster wakes.
const std::string kWake = "DDDDDDSSDSDDS";
// Hard: from (5, 10) east with the monster after the player, which digs
// through row 2, the wall under the door included.
const std::string kHardDoorRoute = kWake + "WWDWDWDDDSDWDDDSDDSDDSDDSDDWDW";
// Ctrl+S steps onto (6, 10): the monster is two below and is hit.
const std::string kGunRoute = kWake + "^S.";
// Up to row 1 with the monster swinging between rows 0 and 2 of column 14;
// Ctrl+W hits it in row 0, so its light reaches above the grid.
const std::string kGunTopRoute = kWake + "WWDWDWDD^W.";
// East along row 8 until the monster has stepped to column 30; Ctrl+D hits it
// there, so its light reaches past the grid's last cell.
const std::string kGunEastRoute = kWake + "DSDSDDSDDSDDSSDDSDDSDDSDDSDDSD^D.";

const std::string kDoorStory = "在你的不懈努力下,终于找到了这个矩阵的出口";
const std::string kCaught = "你被怪物抓住了\n过关失败\n\n按下任意键返回首页\n";
const std::string kGunStory = "你用能量弹枪发射的能量光束炸毁了整个矩阵,怪物也随之被打飞";
const std::string kChased = "你发现了一只怪物,怪物也发现了你...";
const std::string kHasFlashlight = "你拾取了道具:手电筒x1,你可以看到更大范围内的物品了...";
const std::string kHasKey = "你拾取了道具:钥匙x1";
const std::string kGunHint = "看来你也不是第一次玩了,既然你已经买下了枪械,就快去和怪物决一死战吧!";

// The maze, one letter per cell: # wall, D door, F flashlight, K key,
// M monster, * light, @ the player, ? dark, . floor.
const testing::Legend kLegend = {{"墙", '#'}, {"门", 'D'}, {"电", 'F'}, {"钥", 'K'}, {"怪", 'M'},
                                 {"光", '*'}, {"我", '@'}, {"??", '?'}, {"  ", '.'}};

// The maze a screen draws, and every maze drawn so far.
MazeScreen maze(const Screen& screen) { return MazeScreen(screen, 10, 30, kLegend); }
std::vector<MazeScreen> turns(const Script& s) { return testing::mazes(s, 10, 30, kLegend); }

// Whether exactly the cells of the square reaching `half` from the player
// (cut to the grid) are lit.
bool lit_square(const MazeScreen& v, int half) {
  auto [pr, pc] = v.player();
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 30; ++c) {
      bool inside = r >= pr - half && r <= pr + half && c >= pc - half && c <= pc + half;
      if ((v.at(r, c) != "??") != inside) return false;
    }
  return true;
}

class Level5Test : public GameTest {
 protected:
  Level5Test() { c[2] = 1; }  // stories off unless a test wants the intro

  // Plays `keys` and stops at the next turn's wait; the turns drawn.
  std::vector<MazeScreen> survive(const std::string& keys) {
    route(s, keys);
    EXPECT_FALSE(run([&] { case5(s); })) << "the level ended\n" << s.utf8();
    return turns(s);
  }
};

enum class End { door, gun, caught, left };

TEST_F(Level5Test, EveryWayOutAndEveryFailure) {
  struct Case {
    const char* what;
    int difficulty, progress, gun;
    std::string keys;
    End end;
  } cases[] = {
      {"easy: flashlight, key, door", kEasy, 4, 0, kDoorRoute, End::door},
      {"normal: the same way, down column 1", kNormal, 4, 0, kDoorRoute, End::door},
      {"hard: the monster digs the way to the door", kHard, 4, 0, kHardDoorRoute, End::door},
      {"easy replay: the door pays nothing", kEasy, 5, 0, kDoorRoute, End::door},
      {"hard replay", kHard, 6, 1, kHardDoorRoute, End::door},
      {"easy: a shot without owning the gun", kEasy, 4, 0, kGunRoute, End::gun},
      {"hard: a shot with the gun", kHard, 4, 1, kGunRoute, End::gun},
      {"easy: a shot whose light reaches above the grid", kEasy, 4, 0, kGunTopRoute, End::gun},
      {"normal: a shot at the monster in column 30", kNormal, 4, 0, kGunEastRoute, End::gun},
      {"a passed level pays the shot all the same", kNormal, 7, 1, kGunRoute, End::gun},
      {"Ctrl+Z in the turn the light shows does not leave", kEasy, 4, 0, kWake + "^S^Z", End::gun},
      {"easy: onto the cell where the monster lands", kEasy, 4, 0, kWake + "S", End::caught},
      {"normal: caught two cells away", kNormal, 4, 0, kWake + "W.", End::caught},
      {"hard: onto the cell where the monster lands", kHard, 4, 0, kWake + "S", End::caught},
      {"Ctrl+Z at once", kEasy, 4, 0, "^Z", End::left},
      {"Ctrl+Z with the monster after him", kHard, 4, 0, kWake + ".^Z", End::left},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Script t;
    ScriptRun installed(t);
    reset_state();
    std::filesystem::remove(kSaveFile);
    c[1] = k.difficulty, c[2] = 1, cs[1] = k.progress, shop[0] = k.gun;
    route(t, k.keys);
    if (k.end != End::left) route(t, ".");  // the end screen's wait
    EXPECT_TRUE(run([&] { case5(t); })) << t.utf8();
    EXPECT_EQ(t.presses_left(), 0u) << "the level ended before the route did\n" << t.utf8();
    const bool first = k.progress == 4;
    switch (k.end) {
      case End::door:
        EXPECT_TRUE(t.screen().has(kDoorStory)) << t.screen().utf8();
        EXPECT_EQ(cs[1], first ? 5 : k.progress);
        EXPECT_EQ(coin, first ? 10 : 0);
        // 10 coins, progress 5, no achievement, the gun as owned.
        EXPECT_EQ(saved(), first ? std::string("1e0") + (k.gun ? "1" : "0") + "0" : "<none>");
        EXPECT_EQ(ac[2], 0) << "the door unlocks nothing";
        break;
      case End::gun:
        EXPECT_TRUE(t.screen().has(kGunStory)) << t.screen().utf8();
        EXPECT_EQ(coin, 10);
        EXPECT_EQ(ac[2], 1);
        EXPECT_EQ(cs[1], k.progress) << "no progress";
        EXPECT_EQ(saved(), "<none>") << "no save code";
        break;
      case End::caught:
        EXPECT_EQ(t.text(), kCaught);
        EXPECT_EQ(cs[1], k.progress);
        EXPECT_EQ(coin, 0);
        EXPECT_EQ(saved(), "<none>");
        break;
      case End::left: {
        EXPECT_TRUE(maze(t.screen()).found()) << "Ctrl+Z leaves from the turn's picture, without a word";
        EXPECT_EQ(cs[1], k.progress);
        break;
      }
    }
  }
  install(&s);
}

TEST_F(Level5Test, IntroOnlyBeforeTheFirstWinWithStoriesOn) {
  for (auto [progress, stories, shown] : {std::tuple{4, 0, true}, {5, 0, false}, {3, 0, false}, {4, 1, false}}) {
    SCOPED_TRACE(::testing::Message() << progress << " " << stories);
    Script t;
    ScriptRun installed(t);
    reset_state();
    cs[1] = progress, c[2] = stories;
    EXPECT_FALSE(run([&] { case5(t); }));
    const Screen* intro = t.last_with("你来到了一个黑暗的空间");
    EXPECT_EQ(intro != nullptr, shown);
    if (intro) {
      EXPECT_EQ(testing::show(*intro),
                testing::show({{13, testing::typed("你来到了一个黑暗的空间,你根本看不清前面有什么东西, "
                                                   "回去的路也被阻断了,你只能在黑暗中继续探索 "
                                                   "你只能看到以自己为中心一定范围内的路况 你只能尽可能快地离开了...")},
                               {7, "\n\n按任意键继续游戏\n"}}));
      EXPECT_EQ(turns(t).size(), 0u) << "the intro waits for a key before the maze";
    } else {
      EXPECT_EQ(turns(t).size(), 1u);
    }
  }
  install(&s);
}

TEST_F(Level5Test, TheFirstTurnShowsThreeByThreeAroundTheStart) {
  std::vector<MazeScreen> v = survive("");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_TRUE(v[0].status().empty()) << "nothing above the maze yet";
  EXPECT_TRUE(lit_square(v[0], 1));
  EXPECT_EQ(v[0].picture()[0].substr(0, 3), "###");
  EXPECT_EQ(v[0].picture()[1].substr(0, 3), "#@.");
  EXPECT_EQ(v[0].picture()[2].substr(0, 3), "#.#");
  EXPECT_EQ(v[0].attr(5, 5), 8) << "the dark";
  EXPECT_EQ(v[0].attr(0, 0), 10) << "a wall";
  EXPECT_EQ(v[0].attr(1, 1), 7) << "the player";
}

TEST_F(Level5Test, TheLitSquareGrowsWithTheFlashlightAndTheChase) {
  struct Case {
    int difficulty;
    std::string keys;
    int half;
    const std::string* status;  // nullptr: no status line
    int status_attr;
  } cases[] = {
      {kEasy, "SSSSSS", 1, nullptr, -1},
      {kEasy, kToFlashlight, 3, &kHasFlashlight, 13},
      {kNormal, kToFlashlight + "WW", 3, &kHasFlashlight, 13},
      {kEasy, kToFlashlight + kToKey, 3, &kHasKey, 6},  // the key keeps the flashlight's square
      {kEasy, kToFlashlight + kToKey + "AAA", 3, &kHasKey, 6},
      {kEasy, kWake, 5, &kChased, 13},
      {kNormal, kToFlashlight + kToKey + "AAASSDSDDS", 5, &kChased, 13},  // the chase wins over the key
      {kHard, kToFlashlight, 1, nullptr, -1},  // no flashlight on hard
      {kHard, kWake, 5, &kChased, 13},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.difficulty << " " << k.keys);
    Script t;
    ScriptRun installed(t);
    reset_state();
    c[1] = k.difficulty, c[2] = 1;
    route(t, k.keys);
    ASSERT_FALSE(run([&] { case5(t); })) << t.utf8();
    const MazeScreen v = maze(t.screen());
    ASSERT_TRUE(v.found()) << t.screen().utf8();
    EXPECT_TRUE(lit_square(v, k.half)) << t.screen().utf8();
    if (k.status == nullptr) {
      EXPECT_TRUE(v.status().empty()) << t.screen().utf8();
    } else {
      ASSERT_FALSE(v.status().empty());
      EXPECT_EQ(v.status()[0], *k.status);
      EXPECT_EQ(t.attr_of(*k.status), k.status_attr);
    }
  }
  install(&s);
}

TEST_F(Level5Test, TheFlashlightPutsTheKeyAtOneTen) {
  c[1] = kEasy;
  std::vector<MazeScreen> v = survive(kToFlashlight + kToKey.substr(0, kToKey.size() - 1));
  // One cell short of the flashlight, in the false wall; then on it.
  const MazeScreen& in_the_wall = v[kToFlashlight.size() - 1];
  EXPECT_EQ(in_the_wall.player(), (Cell{7, 1}));
  EXPECT_EQ(in_the_wall.at(8, 1), "电");
  EXPECT_EQ(in_the_wall.attr(8, 1), 12);
  const MazeScreen& on_flashlight = v[kToFlashlight.size()];
  EXPECT_EQ(on_flashlight.player(), (Cell{8, 1}));
  EXPECT_EQ(on_flashlight.at(7, 1), "墙") << "the false wall looks like any wall";
  EXPECT_EQ(on_flashlight.attr(7, 1), 10);
  // One cell short of the key.
  EXPECT_EQ(v.back().player(), (Cell{1, 9}));
  EXPECT_EQ(v.back().at(1, 10), "钥");
  EXPECT_EQ(v.back().attr(1, 10), 6);
}

TEST_F(Level5Test, TheKeyLineSpansTwoLinesAndTheWallUnderTheDoorOpens) {
  c[1] = kEasy;
  std::vector<MazeScreen> v = survive(kToFlashlight + kToKey + "AAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDDW");
  ASSERT_GE(v.back().status().size(), 2u);
  EXPECT_EQ(v.back().status()[0], kHasKey);
  EXPECT_EQ(v.back().status()[1], "快去寻找通关的大门吧!");
  EXPECT_EQ(v.back().player(), (Cell{2, 28}));
  EXPECT_EQ(v.back().at(1, 28), "门");
  EXPECT_EQ(v.back().attr(1, 28), 9);
  EXPECT_EQ(v.back().at(3, 28), "  ");
}

TEST_F(Level5Test, OnHardTheKeyOpensNothing) {
  c[1] = kHard;
  // On the way east along row 2, the key long taken, the monster two cells
  // behind: the wall under the door still stands.
  std::vector<MazeScreen> v = survive(kHardDoorRoute.substr(0, 36));
  EXPECT_EQ(v.back().player(), (Cell{2, 24}));
  EXPECT_EQ(v.back().first("怪"), (Cell{2, 26}));
  EXPECT_EQ(v.back().picture()[2].substr(26, 4), "M###");
}

TEST_F(Level5Test, NormalWallsUpEightTwoFromEightThree) {
  for (int difficulty : {kEasy, kNormal, kHard}) {
    SCOPED_TRACE(difficulty);
    Script t;
    ScriptRun installed(t);
    reset_state();
    c[1] = difficulty, c[2] = 1;
    route(t, "SSSDDSSDSS" "AA");  // along row 8 toward the flashlight
    ASSERT_FALSE(run([&] { case5(t); }));
    const MazeScreen v = maze(t.screen());
    ASSERT_TRUE(v.found());
    if (difficulty == kNormal) {
      EXPECT_EQ(v.player(), (Cell{8, 3}));
      EXPECT_EQ(v.at(8, 2), "墙");
    } else {
      EXPECT_EQ(v.player(), (Cell{8, 2}));
    }
  }
  install(&s);
}

TEST_F(Level5Test, HardKeyWakesTheMonsterInTheSameTurn) {
  c[1] = kHard;
  std::vector<MazeScreen> v = survive(kWake + ".");
  ASSERT_EQ(v.size(), kWake.size() + 2);
  const MazeScreen& before = v[kWake.size() - 1];  // on (4, 10), the key below
  EXPECT_EQ(before.at(5, 10), "钥");
  EXPECT_TRUE(before.status().empty());
  EXPECT_TRUE(lit_square(before, 1));
  const MazeScreen& woken = v[kWake.size()];  // the turn after taking the key
  ASSERT_EQ(woken.status().size(), 1u) << "the monster's line, not the key's";
  EXPECT_EQ(woken.status()[0], kChased);
  EXPECT_TRUE(lit_square(woken, 5));
  EXPECT_EQ(woken.player(), (Cell{5, 10}));
  EXPECT_EQ(woken.first("怪"), (Cell{8, 10})) << "its first step comes in this turn";
  EXPECT_EQ(v.back().first("怪"), (Cell{6, 10}));
}

TEST_F(Level5Test, OnlyColumnTenFromRowFiveWakesTheMonster) {
  c[1] = kEasy;
  // (4, 10) is one row short: the monster sleeps on.
  std::vector<MazeScreen> v = survive(kWake.substr(0, kWake.size() - 1) + "...");
  EXPECT_EQ(v.back().player(), (Cell{4, 10}));
  EXPECT_TRUE(v.back().status().empty());
  EXPECT_TRUE(lit_square(v.back(), 1));
}

TEST_F(Level5Test, TheMonsterLeapsOverAPlayerRightNextToIt) {
  c[1] = kEasy;
  std::vector<MazeScreen> v = survive(kWake + "....");
  const std::size_t w = kWake.size();
  // It swings between rows 6 and 4 of column 10 over the player in row 5,
  // clearing the cells it passes.
  const Cell at[] = {{8, 10}, {6, 10}, {4, 10}, {6, 10}, {4, 10}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[w + i].first("怪"), at[i]);
    EXPECT_EQ(v[w + i].player(), (Cell{5, 10}));
    EXPECT_EQ(v[w + i].count("怪"), 1);
  }
  EXPECT_EQ(v.back().at(6, 10), "  ");
  EXPECT_EQ(v.back().at(7, 10), "  ");
  EXPECT_EQ(v.back().at(8, 10), "  ") << "its first cell is floor now";
}

TEST_F(Level5Test, APlayerSteppingOntoTheMonsterSendsItTwoRight) {
  c[1] = kEasy;
  std::vector<MazeScreen> v = survive(kWake + ".S");  // the monster at (6, 10), then onto it
  EXPECT_EQ(v.back().player(), (Cell{6, 10}));
  EXPECT_EQ(v.back().first("怪"), (Cell{6, 12}));
  EXPECT_EQ(v.back().at(6, 11), "  ") << "it digs through the wall it passes";
}

TEST_F(Level5Test, TheShotLightsTheEightCellsAroundTheMonsterThenTheMazeBlowsUp) {
  c[1] = kEasy;
  route(s, kGunRoute + ".");
  ASSERT_TRUE(run([&] { case5(s); }));
  std::vector<MazeScreen> v = turns(s);
  const MazeScreen& lit = v.back();  // the turn after the shot
  EXPECT_EQ(lit.player(), (Cell{6, 10}));
  EXPECT_EQ(lit.first("怪"), (Cell{8, 10})) << "hit, it moves no more";
  EXPECT_EQ(lit.count("光"), 8);
  for (int r = 7; r <= 9; ++r)
    for (int c = 9; c <= 11; ++c)
      if (r != 8 || c != 10) {
        EXPECT_EQ(lit.at(r, c), "光") << r << "," << c;
      }
  EXPECT_EQ(lit.attr(7, 9), 11);
  EXPECT_EQ(lit.attr(8, 10), 7) << "the monster";

  // The ending: ten lines of thirty 炸, a second, the story, the award.
  const Screen* boom = s.last_with("炸炸炸");
  ASSERT_NE(boom, nullptr);
  std::string ten;
  for (int r = 0; r < 10; ++r) {
    for (int col = 0; col < 30; ++col) ten += "炸";
    ten += "\n";
  }
  EXPECT_EQ(boom->text(), ten);
  EXPECT_EQ(boom->attr_of("炸"), 11);
  int seconds = 0;
  for (long ms : s.sleeps()) seconds += ms == 1000;
  EXPECT_EQ(seconds, 2) << "one after the light's turn, one on the blast";
  EXPECT_TRUE(s.text().starts_with(
      "你用能量弹枪发射的能量光束炸毁了整个矩阵,怪物也随之被打飞\n"
      "恭喜该名二周目玩家获得成就:['钞'能力的力量!]\n已对玩家发送金币奖励\n\n恭喜获得:[金币]x10\n"))
      << s.screen().utf8();
}

TEST_F(Level5Test, TheGunEndingPaysOnEveryVisit) {
  cs[1] = 4, c[1] = kNormal;
  for (int visit = 1; visit <= 3; ++visit) {
    route(s, kGunRoute + ".");
    ASSERT_TRUE(run([&] { case5(s); }));
    EXPECT_EQ(coin, 10 * visit);
    EXPECT_EQ(ac[2], 1);
    EXPECT_EQ(cs[1], 4);
  }
  EXPECT_EQ(s.presses_left(), 0u);
  EXPECT_EQ(saved(), "<none>");
}

TEST_F(Level5Test, TheGunHintShowsOnEveryTurnForItsOwner) {
  for (int gun : {0, 1}) {
    SCOPED_TRACE(gun);
    Script t;
    ScriptRun installed(t);
    reset_state();
    c[1] = kEasy, c[2] = 1, shop[0] = gun;
    route(t, kToFlashlight + "W");
    ASSERT_FALSE(run([&] { case5(t); }));
    std::vector<MazeScreen> v = turns(t);
    ASSERT_EQ(v.size(), kToFlashlight.size() + 2);
    for (std::size_t i = 0; i < v.size(); ++i) {
      SCOPED_TRACE(i);
      const bool flashlight = i > kToFlashlight.size() - 1;
      std::vector<std::string> expect;
      if (flashlight) expect.push_back(kHasFlashlight);
      if (gun) expect.push_back(kGunHint);
      EXPECT_EQ(v[i].status(), expect);
    }
    if (gun) {
      EXPECT_EQ(t.attr_of(kGunHint), 11);
    }
  }
  install(&s);
}

// --- Small maps for what the level's own map cannot set up ----------------------

// The door at (6, 10) right above the sleeping monster's (7, 10) and (8, 10):
// stepping onto the door with Ctrl+S also hits the monster.
constexpr level5::Map kDoorByTheMonster = level5::digits({
    "111111111111111111111111111111",
    "100000000001111111111111111111",
    "111111111101111111111111111111",
    "111111111101111111111111111111",
    "111111111101111111111111111111",
    "111111111101111111111111111111",
    "111111111121111111111111111111",
    "111111111101111111111111111111",
    "111111111151111111111111111111",
    "111111111111111111111111111111",
});

TEST_F(Level5Test, TheDoorWinsOverAShotInTheSameTurn) {
  cs[1] = 4, c[1] = kEasy;
  route(s, "DDDDDDDDDSSSS^S.");
  ASSERT_TRUE(run([&] { level5::play(s, kDoorByTheMonster); }));
  EXPECT_EQ(s.presses_left(), 0u);
  EXPECT_TRUE(s.screen().has(kDoorStory)) << s.screen().utf8();
  EXPECT_EQ(s.last_with("炸"), nullptr);
  EXPECT_EQ(cs[1], 5);
  EXPECT_EQ(coin, 10);
  EXPECT_EQ(ac[2], 0);
}

// An open room whose bottom row can be walked in: with the player in row 9 the
// monster's step from row 8 goes below the grid.
constexpr level5::Map kOpenFloor = level5::digits({
    "111111111111111111111111111111",
    "100000000000000000000000000001",
    "100000000000000000000000000001",
    "100000000000000000000000000001",
    "100000000000000000000000000001",
    "100000000000000000000000000001",
    "100000000000000000000000000001",
    "100000000000000000000000000001",
    "100000000050000000000000000001",
    "100000000000000000000000000001",
});

TEST_F(Level5Test, AShotNeedsTheChordOfItsDirectionAndOneOrTwoCellsAfterTheMove) {
  // The sleeping monster at (8, 10) in an open room: the shot looks neither
  // at the monster's state nor at the shop.
  // Along the top row, then down to row 8 at column n.
  auto to = [](int n) { return std::string(n - 1, 'D') + std::string(7, 'S'); };
  struct Case {
    const char* what;
    std::string keys;
    bool hit;
  } cases[] = {
      {"Ctrl+D steps to two cells away", to(7) + "^D", true},
      {"Ctrl+D steps to three cells away", to(6) + "^D", false},
      {"Ctrl+D steps to one cell away", to(8) + "^D", true},
      {"Ctrl+D steps onto the monster", to(9) + "^D", false},
      {"Ctrl+A steps to two cells away", to(13) + "^A", true},
      {"Ctrl+A steps to three cells away", to(14) + "^A", false},
      {"the chord of the other direction", to(8) + "^A", false},
      {"D without Ctrl", to(8) + "D", false},
      {"Ctrl with a key that is no direction", to(8) + "^.", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Script t;
    ScriptRun installed(t);
    reset_state();
    c[1] = kEasy, c[2] = 1;
    route(t, k.keys + "..");  // a hit: the light's turn, then the ending's wait
    EXPECT_EQ(run([&] { level5::play(t, kOpenFloor); }), k.hit);
    EXPECT_EQ(t.last_with(kGunStory) != nullptr, k.hit) << t.utf8();
  }
  install(&s);
}

// The shot on its own: the player at (5, 10) after his move, the monster
// where the case puts it, the chord held.
TEST_F(Level5Test, AShotHitsOneOrTwoCellsAwayInTheLineOfItsChord) {
  struct Case {
    const char* what;
    Cell monster;
    int chord;  // the letter held with Ctrl
    bool hit;
  } cases[] = {
      {"Ctrl+W, two rows above", {3, 10}, 'W', true},
      {"Ctrl+W, one row above", {4, 10}, 'W', true},
      {"Ctrl+W, three rows above", {2, 10}, 'W', false},
      {"Ctrl+W, two rows above one column right", {3, 11}, 'W', false},
      {"Ctrl+W, two rows above one column left", {3, 9}, 'W', false},
      {"Ctrl+W, two rows below", {7, 10}, 'W', false},
      {"Ctrl+S, two rows below", {7, 10}, 'S', true},
      {"Ctrl+S, three rows below", {8, 10}, 'S', false},
      {"Ctrl+D, two columns right", {5, 12}, 'D', true},
      {"Ctrl+A, two columns left", {5, 8}, 'A', true},
      {"Ctrl+A, three columns left", {5, 7}, 'A', false},
      // Distance 0 fires in no direction.
      {"on the monster's cell, Ctrl+W", {5, 10}, 'W', false},
      {"on the monster's cell, Ctrl+A", {5, 10}, 'A', false},
      {"on the monster's cell, Ctrl+S", {5, 10}, 'S', false},
      {"on the monster's cell, Ctrl+D", {5, 10}, 'D', false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Script t;
    ScriptRun installed(t);
    t.hold({kVkControl, k.chord}, 0, 10);
    EXPECT_EQ(level5::hit(5, 10, k.monster.r, k.monster.c), k.hit);
  }
  install(&s);
}

TEST_F(Level5Test, AMonsterBelowTheGridWritesNothingAndComesBack) {
  c[1] = kEasy;
  // Wake it on (5, 10), then down column 11 into row 9.
  route(s, "DDDDDDDDDSSSS" "DSSSS" "...");
  ASSERT_FALSE(run([&] { level5::play(s, kOpenFloor); }));
  std::vector<MazeScreen> v = turns(s);
  ASSERT_EQ(v.size(), 22u);
  // Turn by turn from the player's arrival in row 9: the monster is off the
  // grid (row 10), back on (8, 10), off again, back again.
  for (std::size_t i = 18; i < 22; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].player(), (Cell{9, 11}));
    if (i % 2 == 0) {
      EXPECT_EQ(v[i].count("怪"), 0) << "no trace of it anywhere";
    } else {
      EXPECT_EQ(v[i].first("怪"), (Cell{8, 10}));
      EXPECT_EQ(v[i].count("怪"), 1);
    }
    EXPECT_EQ(v[i].picture()[9].substr(6, 11), ".....@.....") << "row 9 as it was";
  }
}

// The monster's step and the shot's light on their own, in a grid with guard
// cells on both sides: a write past either end of the 300 cells shows there
// (and in the sanitizer build as an error).
struct Guarded {
  std::int32_t before[64];
  level5::Grid g;
  std::int32_t after[64];

  explicit Guarded(const level5::Map& m) : g(m.cell) {
    for (auto& x : before) x = -7;
    for (auto& x : after) x = -7;
  }
  bool intact() const {
    for (auto x : before)
      if (x != -7) return false;
    for (auto x : after)
      if (x != -7) return false;
    return true;
  }
  // The cells that differ from `m`, as "row,column=code" by flat index.
  std::string changes(const level5::Map& m) const {
    std::string out;
    for (int i = 0; i < 300; ++i)
      if (g.v[i] != m.cell[i / 30][i % 30])
        out += std::to_string(i / 30) + "," + std::to_string(i % 30) + "=" + std::to_string(g.v[i]) + " ";
    return out;
  }
};

TEST(Level5Monster, StepsByTheFlatIndexAndNeverWritesOutsideTheGrid) {
  struct Case {
    const char* what;
    int mr, mc, pr, pc;
    int to_r, to_c;
    bool caught;
    std::string changes;
  } cases[] = {
      {"up two, over the player next to it", 8, 10, 7, 10, 6, 10, false, "6,10=5 7,10=0 8,10=0 "},
      {"up two onto the player", 8, 10, 6, 10, 6, 10, true, "6,10=5 7,10=0 8,10=0 "},
      {"left along the row", 8, 10, 8, 3, 8, 8, false, "8,8=5 8,9=0 8,10=0 "},
      {"right when on the player's cell", 8, 10, 8, 10, 8, 12, false, "8,10=0 8,11=0 8,12=5 "},
      {"down below row 9: nothing is written there", 8, 10, 9, 10, 10, 10, false, "8,10=0 9,10=0 "},
      {"and back up from row 10", 10, 10, 9, 10, 8, 10, false, "8,10=5 9,10=0 "},
      {"right to column 30: the next row's first cell", 4, 28, 4, 29, 4, 30, false, "4,28=0 4,29=0 5,0=5 "},
      {"and back from column 30", 4, 30, 4, 29, 4, 28, false, "4,28=5 4,29=0 5,0=0 "},
      {"up to row 0", 2, 14, 1, 14, 0, 14, false, "0,14=5 1,14=0 2,14=0 "},
  };
  // Every cell a wall but the monster's first cell, so every write shows.
  level5::Map walls{};
  for (auto& row : walls.cell)
    for (auto& x : row) x = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    level5::Map m = walls;
    if (level5::Grid::inside(k.mr, k.mc)) m.cell[k.mr][k.mc] = 5;
    if (k.mc == 30) m.cell[k.mr + 1][0] = 5;
    Guarded w(m);
    int mr = k.mr, mc = k.mc;
    EXPECT_EQ(level5::chase(w.g, mr, mc, k.pr, k.pc), k.caught);
    EXPECT_EQ(mr, k.to_r);
    EXPECT_EQ(mc, k.to_c) << "the position is kept as stepped, not clamped";
    EXPECT_EQ(w.changes(m), k.changes);
    EXPECT_TRUE(w.intact());
  }
}

TEST(Level5Monster, TheLightSkipsCellsOutsideTheGrid) {
  struct Case {
    int mr, mc;
    std::string changes;
  } cases[] = {
      {5, 5, "4,4=7 4,5=7 4,6=7 5,4=7 5,6=7 6,4=7 6,5=7 6,6=7 "},
      {0, 14, "0,13=7 0,15=7 1,13=7 1,14=7 1,15=7 "},
      {8, 30, "7,29=7 8,0=7 8,1=7 8,29=7 9,1=7 9,29=7 "},  // (9, 30) and (9, 31) fall past the end
      {10, 10, "9,9=7 9,10=7 9,11=7 "},
      {0, 0, "0,1=7 0,29=7 1,0=7 1,1=7 "},  // (0, -1) is index -1; (1, -1) is (0, 29)
  };
  level5::Map floor{};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.mr << "," << k.mc);
    Guarded w(floor);
    level5::light(w.g, k.mr, k.mc);
    EXPECT_EQ(w.changes(floor), k.changes);
    EXPECT_TRUE(w.intact());
  }
}

}  // namespace
}  // namespace qw
