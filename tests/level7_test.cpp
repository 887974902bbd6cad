// Level 7, the boss: the ways out (the overflow win, the slap, the spikes,
// Ctrl+Z, the refusal without the gun) and what leads there: the bullets,
// the lit square, the misfire, the monster, the spike wall and the shots.

#include "levels/maze.h"
#include "shell/game.h"
#include "support/game_test.h"
#include "support/maze_screen.h"
#include "support/maze_test.h"
#include "support/screens.h"

namespace qw {
namespace {

using testing::Cell;
using testing::GameTest;
using testing::MazeScreen;
using testing::route;
using testing::screens_with;

constexpr int kEasy = 1, kNormal = 2, kHard = 3;

const char* const kIntro = "你乘坐电梯来到了下一个矩阵";
const char* const kWinStory =
    "正当你为子弹变成负数而懊恼的时候,你发现因为数据越界,你的子弹数变成了无穷大 "
    "你用尽全力干掉了这个boss,身后的尖刺也追了上来 你赶紧跑进了门里,你掉入了一个大管道内 "
    "这又是哪里?应该怎样才能逃出去呢? 敬请期待:[第二章节:管道追踪]";
const char* const kSlapped = "你被boss一巴掌轰飞了出去\nboss趁机瞬移到了地图外面\n过关失败\n\n按任意键返回首页\n";
const char* const kSpiked = "你被boss召唤的尖刺扎到了\n过关失败\n\n按任意键继续游戏\n";
const char* const kMisfire = "你试图违反规则2使用自己的[能量手枪],结果它炸膛了\n你被炸回了重生点\n\n按任意键继续游戏\n";
const char* const kCaught = "\n你被怪物抓住了\n";
const char* const kRule2 = "规则2:触发boss前,不要试图使用任何武器!";
const char* const kNegative = "原来,黄色子弹里装的是退弹器,把你的子弹退成了负数(提示:按Ctrl+Z可以重开)\n";
const char* const kRule3 = "规则3:不要攻击boss!";

// The routes, piece by piece. The monster moves two cells a turn towards the
// player from the first turn on; the waits (".") and two-key steps ("(DS)")
// let it pass without a catch.

// From the lift to the yellow bullet (13, 18), ending the walk on it.
const char* const kToYellow = "SSS D (DS) DDD (DS) SS . S D . DD (DS) . SS DDDD W DD SS D";
// From the yellow bullet round to (16, 21), where the boss wakes.
const char* const kYellowToBoss = "(AS) SS DDDD";
// From the yellow bullet back to the blue one at (7, 5) ...
const char* const kYellowToBlue = "(AW) W A (AS) AAAA WWW AAA . (AW) WW . W A . AA (AW) AA SSS DDD . D";
// ... and from there round to (16, 21), clear of the other bullets.
const char* const kBlueToBoss = "A . AA . (AW) WW D (DS) D . DD . (DS) SS . S D . DD (DS) . SS DDDD W D (DS) SSSS DDDD";
// From the lift to (16, 21) without a bullet.
const char* const kStraightToBoss = "SSS D (DS) DDD (DS) SS . S D . DD (DS) . SS DDDD W D (DS) SSSS DDDD";
// From (16, 21) down to (23, 24) under the boss, and Ctrl+W: the W takes the
// player to (22, 24), and the boss two rows above is hit.
const char* const kShootFromBelow = "SSSSSSS DDD ^W";
// From (16, 21) to (18, 24), two rows above the boss.
const char* const kAboveTheBoss = "SSSSSSS DDD WWWWW";
// From the lift down column 1 (the flashlight at (5, 1) on the way), along
// row 7 and down column 5 into row 17, far from the boss: the trigger band is
// a cross, so this wakes it.
const char* const kToRow17 = "SSSSSS DDD (DS) SS . SS . SS . SS . S";

class Level7Test : public GameTest {
 protected:
  // Enters level 7 and plays `keys`; true when the level returned by itself,
  // false when it still waits for a key at the end of the route.
  bool play(int difficulty, std::string_view keys, int progress = 6, bool stories = false, bool gun = true) {
    c[1] = difficulty;
    cs[1] = progress;
    c[2] = stories ? 0 : 1;
    shop[0] = gun ? 1 : 0;
    if (gun && maze::intro_due(7)) s.press('X');  // the key under the intro
    route(s, keys);
    return run([&] { case7(s); });
  }

  void fresh() {
    reset_state();
    s = Script();
  }

  static MazeScreen frame(const Screen& sc) { return MazeScreen(sc, 25, 30); }
  MazeScreen frame() const { return frame(s.screen()); }
  // The screen `back` clears before the last one.
  const Screen& before_last(std::size_t back = 1) const { return s.screens()[s.screens().size() - 1 - back]; }
};

// --- Ways out ------------------------------------------------------------------

enum class Out { kWin, kSlapped, kSpiked, kLeft, kRefused };

struct Way {
  const char* id;
  int difficulty;
  int progress;
  std::string keys;
  Out out;
  bool gun = true;
};

const Way kWays[] = {
    {"NormalOverflowFirstWin", kNormal, 6, std::string(kToYellow) + kYellowToBoss + kShootFromBelow, Out::kWin},
    {"EasyOverflow", kEasy, 6, std::string(kToYellow) + kYellowToBoss + kShootFromBelow, Out::kWin},
    // On hard the monster keeps chasing: its catches after the trigger cost
    // two seconds each and nothing more.
    {"HardOverflow", kHard, 6, std::string(kToYellow) + kYellowToBoss + kShootFromBelow, Out::kWin},
    {"OverflowReplay", kNormal, 7, std::string(kToYellow) + kYellowToBoss + kShootFromBelow, Out::kWin},
    // The same shot spoiled by a blue bullet picked up after the yellow one.
    {"SpoiledByABlueAfterTheYellow", kNormal, 6, std::string(kToYellow) + kYellowToBlue + kBlueToBoss + kShootFromBelow,
     Out::kSlapped},
    {"OrdinaryShotFromAbove", kNormal, 6, std::string(kStraightToBoss) + kAboveTheBoss + "^S", Out::kSlapped},
    // Standing still at (18, 24) while the spike wall passes, then the shot:
    // the player lands on (23, 23), already swept, and the spikes come first.
    {"SweptBeforeTheOrdinaryShot", kNormal, 6, std::string(kStraightToBoss) + kAboveTheBoss + "............ ^S",
     Out::kSpiked},
    {"StepOntoASweptCell", kNormal, 6, std::string(kToRow17) + "....... W", Out::kSpiked},
    {"CtrlZ", kNormal, 6, "SSS ^Z", Out::kLeft},
    {"CtrlZAfterTheTrigger", kHard, 6, std::string(kToRow17) + ". ^Z", Out::kLeft},
    {"NoGun", kNormal, 6, "", Out::kRefused, false},
};

void PrintTo(const Way& w, std::ostream* os) { *os << w.id; }

class Level7Way : public Level7Test, public ::testing::WithParamInterface<Way> {};

TEST_P(Level7Way, EndsAsItShould) {
  const Way& w = GetParam();
  const bool first = w.progress == 6;
  // Every ending but Ctrl+Z and the refusal waits for a last key.
  const bool last_key = w.out != Out::kLeft && w.out != Out::kRefused;
  ASSERT_TRUE(play(w.difficulty, w.keys + (last_key ? " ." : ""), w.progress, /*stories=*/true, w.gun)) << s.utf8();
  EXPECT_EQ(s.presses_left(), 0u) << "every key of the route was taken";
  if (w.out != Out::kRefused) {
    EXPECT_EQ(s.screens()[1].has(kIntro), first) << "the intro only before the first win";
  }

  const bool paid = w.out == Out::kWin && first;
  EXPECT_EQ(cs[1], paid ? 7 : w.progress);
  EXPECT_EQ(coin, paid ? 20 : 0);
  // 20 coins, chapter 1 complete ("g"), no achievements, the gun.
  EXPECT_EQ(saved(), paid ? "2g010" : "<none>");

  switch (w.out) {
    case Out::kWin:
      EXPECT_EQ(testing::show(s.screen()),
                testing::show(paid ? testing::first_won(kWinStory, 20, "") : testing::replayed(kWinStory, "")));
      EXPECT_TRUE(frame(before_last()).find("光").size() >= 700) << "the frame before the win is all light";
      break;
    case Out::kSlapped:
      EXPECT_TRUE(s.screen().has(kSlapped)) << s.screen().utf8();
      EXPECT_EQ(screens_with(s, "过关失败"), 1);
      break;
    case Out::kSpiked:
      EXPECT_TRUE(s.screen().has(kSpiked)) << s.screen().utf8();
      EXPECT_EQ(screens_with(s, "过关失败"), 1);
      break;
    case Out::kLeft:
      EXPECT_TRUE(frame().found()) << "left from a turn's picture, without a word";
      break;
    case Out::kRefused:
      EXPECT_EQ(s.waits(), 0) << "no key is awaited";
      EXPECT_EQ(s.sleeps(), std::vector<long>{2000});
      EXPECT_EQ(s.clears(), 1);
      EXPECT_EQ(s.text(), "新·奇纹迷阵录\n温馨提示:\n通过此关需要商品[能量弹枪],请先前往商店购买\n"
                          "作者的提醒:这关都叫做boss关了,你以为你赤手空拳可以打败boss吗?上一边去!\n");
      EXPECT_EQ(s.attr_of("温馨提示:"), 8);
      EXPECT_EQ(s.attr_of("通过此关"), 12);
      EXPECT_EQ(s.attr_of("作者的提醒"), 13);
      EXPECT_EQ(s.attr(), 7);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, Level7Way, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& i) { return std::string(i.param.id); });

TEST_F(Level7Test, TheIntroAsTyped) {
  EXPECT_FALSE(play(kNormal, "", 6, /*stories=*/true));
  ASSERT_GE(s.screens().size(), 2u);
  EXPECT_EQ(testing::show(s.screens()[1]),
            testing::show({{13, testing::typed("你乘坐电梯来到了下一个矩阵 这个矩阵比其他的都大了很多,明显不对劲! "
                                               "你拿起随身携带的装备 看来,今天肯定要打一场硬仗了...... "
                                               "温馨提示:此关为boss关,会融合前面所有关卡的特性,请做好准备")},
                           {7, "\n\n按任意键开始挑战!\n"}}));
}

// --- The first shot: the overflow and its spoiled twin, side by side ------------

TEST_F(Level7Test, TheFirstShotOverflowsOnlyFromTheYellowBulletsExactCount) {
  struct Shot {
    const char* name;
    std::string keys;
    bool overflow;
    Cell player;  // where the frame after the shot shows him
  } shots[] = {
      {"yellow, from two rows below", std::string(kToYellow) + kYellowToBoss + kShootFromBelow, true, {22, 24}},
      // Ctrl+S from (18, 24): the S moves first, the shot flies one row.
      {"yellow, from two rows above", std::string(kToYellow) + kYellowToBoss + kAboveTheBoss + "^S", true, {19, 24}},
      {"yellow then blue, from two rows below",
       std::string(kToYellow) + kYellowToBlue + kBlueToBoss + kShootFromBelow, false, {23, 23}},
  };
  for (const Shot& k : shots) {
    SCOPED_TRACE(k.name);
    fresh();
    ASSERT_TRUE(play(kNormal, k.keys + " ."));
    const Screen& after = before_last();
    const MazeScreen f = frame(after);
    EXPECT_EQ(f.player(), k.player);
    if (k.overflow) {
      EXPECT_TRUE(after.has("剩余弹药:9223372036854775807\n"));
      EXPECT_EQ(after.attr_of(kRule2), 10) << "the count is no longer negative";
      EXPECT_FALSE(after.has(kNegative));
      EXPECT_EQ(after.attr_of(kRule3), 10);
      EXPECT_EQ(f.find("怪", 4), (std::vector<Cell>{{20, 24}}));
      EXPECT_EQ(f.count_not("光"), 2) << "all light but the player and the boss";
      EXPECT_EQ(f.find("光", 9).size(), 748u);
    } else {
      EXPECT_TRUE(after.has("剩余弹药:-2147483646\n")) << "one blue and one shot after the yellow";
      EXPECT_EQ(after.attr_of(kNegative), 11);
      EXPECT_EQ(after.attr_of(kRule3), 12) << "rule 3 turns red";
      EXPECT_EQ(f.find("怪", 4), (std::vector<Cell>{{1, 1}})) << "the boss moved to (1, 1)";
      for (Cell p : {Cell{22, 22}, Cell{22, 23}, Cell{22, 24}, Cell{23, 24}}) {
        EXPECT_EQ(f.at(p.r, p.c), "墙") << p;
        EXPECT_EQ(f.attr(p.r, p.c), 10) << p;
      }
    }
    // Two seconds after that frame, the ending.
    EXPECT_EQ(s.screen().cleared_at_ms - after.cleared_at_ms, 2000);
    EXPECT_EQ(s.screen().has(testing::typed(kWinStory)), k.overflow);
    EXPECT_EQ(s.screen().has(kSlapped), !k.overflow);
  }
}

// The ordinary shot's frame against the frame before it, right of the spike
// wall (which sweeps the columns up to 10 meanwhile), cell by cell: the boss
// gone from (20, 24), the player from (23, 24) to (23, 23), four walls round
// him, and nothing else changed.
TEST_F(Level7Test, TheOrdinaryFirstShotWallsThePlayerInAndChangesNothingElse) {
  const std::vector<MazeScreen::Paint> paints = {
      {"墙", 10, '#'}, {"墙", 9, 'b'}, {"门", 9, 'D'},  {"电", 12, 'e'}, {"弹", 1, 'u'},
      {"弹", 6, 'y'},  {"怪", 4, 'B'}, {"我", 7, '@'}, {"光", 9, ','}, {"  ", -1, '.'}};
  ASSERT_TRUE(play(kNormal, std::string(kToYellow) + kYellowToBlue + kBlueToBoss + kShootFromBelow + " ."));
  auto right_of_the_spikes = [&](const Screen& sc) {
    std::vector<std::string> rows = frame(sc).painted(paints);
    for (std::string& r : rows) r = r.substr(11);
    return rows;
  };
  std::vector<std::string> want = right_of_the_spikes(before_last(2));
  auto put = [&](int r, int col, char what) { want[r][col - 11] = what; };
  ASSERT_EQ(want[20][24 - 11], 'B');
  ASSERT_EQ(want[23][24 - 11], '@');
  put(20, 24, '.');
  put(23, 23, '@');
  for (auto [r, col] : {std::pair{22, 22}, {22, 23}, {22, 24}, {23, 24}}) put(r, col, '#');
  EXPECT_EQ(right_of_the_spikes(before_last()), want);
}

TEST_F(Level7Test, TheAmmunitionCountsBlueBulletsAndTheYellowOneReplacesIt) {
  EXPECT_FALSE(play(kNormal, ""));
  EXPECT_TRUE(s.screen().has("剩余弹药:0\n"));
  EXPECT_EQ(s.attr_of("剩余弹药:0"), 13);
  EXPECT_EQ(s.attr_of("规则1:不要捡黄色的子弹!"), 10);
  EXPECT_EQ(s.attr_of(kRule2), 10);
  EXPECT_FALSE(s.screen().has(kRule3)) << "no rule 3 before the boss wakes";

  fresh();
  EXPECT_FALSE(play(kNormal, "SSSSSS DDDD"));  // onto the blue bullet at (7, 5)
  EXPECT_TRUE(s.screen().has("剩余弹药:1\n"));
  EXPECT_EQ(frame().at(7, 5), "我");

  fresh();
  EXPECT_FALSE(play(kNormal, std::string(kToYellow) + " A"));
  EXPECT_TRUE(before_last().has("剩余弹药:-2147483646\n")) << "set on the turn that starts on the yellow bullet";
  EXPECT_EQ(before_last().attr_of(kNegative), 11);
  EXPECT_FALSE(before_last().has(kRule2));
  EXPECT_TRUE(s.screen().has("剩余弹药:-2147483646\n"));
  EXPECT_EQ(frame().at(13, 18), "弹") << "the yellow bullet stays";
  EXPECT_EQ(frame().attr(13, 18), 6);
}

// --- The lit square ------------------------------------------------------------

// The whole map as the first frame that lights it all shows it: the frame
// after the boss wakes, reached down column 1 (the flashlight taken) and
// column 5 (the blue bullet at (7, 5) only passed in a chord's two steps,
// so it stays). Every other cell, glyph and colour, is the map's.
TEST_F(Level7Test, TheWholeMapCellByCellOnceTheBossWakes) {
  const std::vector<MazeScreen::Paint> paints = {
      {"墙", 10, '#'}, {"墙", 9, 'b'}, {"门", 9, 'D'},  {"电", 12, 'e'}, {"弹", 1, 'u'},
      {"弹", 6, 'y'},  {"怪", 4, 'B'}, {"我", 7, '@'}, {"  ", -1, '.'}};
  const std::vector<std::string> want = {
      "bDb###########################", "b.b...#...#...#...#...#...#.##", "b.b.#.#.#.#.#.#.#.#.#.#.#.#.##",
      "b.b.#...#.#.#...#.#.#...#.#..#", "#...#####.#.#####.#.#####.##.#", "#.#.....#.#.....#.#.....#....#",
      "#.#####.#.#####.#.#####.####.#", "#....u#.#.....#.#.....#.#....#", "#####.#.#####.#.#####.#.#.####",
      "#...#.#.....#.#.....#.#.#.#..#", "#.###.#####.#.#####.#.#.#.#.##", "#.#......u#.#.....#.#.#...#.##",
      "#.#.#...#.#.....#.#.#.....#.##", "#.#u#.#.#.#####.#.y.###.#.#.##", "#.#.#.#.#.....#.#.#.......#.##",
      "#.#.#.#.#####.#.#.#####......#", "#.#.#.#.....#.#.#.....#......#", "#.#.#@#####.#.#.#####.#......#",
      "#.#.#.....#.#.#.....#.#......#", "#.#.#####.#.#.#####.#.#......#", "#.#.....#.#.#.....#.#.#.B....#",
      "#.#####.#.#.#####.#.#.#......#", "#.....#.#.#.....#.#.#.#......#", "#.....#.....#.#.#.#.#........#",
      "##############################",
  };
  EXPECT_FALSE(play(kNormal, kToRow17));
  EXPECT_EQ(frame().painted(paints), want);
}

TEST_F(Level7Test, TheLiftsWallsBlockTheWayOut) {
  // The lift (columns 0-2 of rows 0-3) is walled in blue (3) with its door
  // (9) in the top wall; the player leaves it only downwards.
  const struct {
    const char* name;
    const char* keys;
    Cell then;
  } cases[] = {
      {"D from the start, into the lift's right wall", "D", {1, 1}},
      {"D from (3, 1), into the lift's right wall", "SS D", {3, 1}},
      {"out under it, then D along row 4", "SSS D", {4, 2}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    EXPECT_FALSE(play(kNormal, k.keys));
    EXPECT_EQ(frame().player(), k.then);
  }
}

TEST_F(Level7Test, TheLitSquareGrowsWithTheFlashlightAndLightsTheWholeMapOnceTheBossWakes) {
  struct Case {
    const char* name;
    const char* keys;
    int lit;  // cells not shown as "??"
  } cases[] = {
      {"at the start, cut by the map's edges", "", 4 * 4},
      {"5 x 5 inside the map", "SSS D (DS) DD", 5 * 5},
      {"the flashlight's turn, cut by the left edge", "SSSS", 7 * 5},
      {"7 x 7 with the flashlight", "SSSSSS DDD", 7 * 7},
      {"the boss awake", kToRow17, 25 * 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    EXPECT_FALSE(play(kNormal, k.keys));
    EXPECT_EQ(frame().count_not("??"), k.lit);
    EXPECT_EQ(frame().find("??", 8).size(), static_cast<std::size_t>(750 - k.lit));
  }
}

TEST_F(Level7Test, TheFlashlightsTurnEndsBeforeTheMonsterSteps) {
  // With the step skipped in the flashlight's turn the monster stands right
  // of the player at (7, 5) three turns later; had it stepped, it would
  // stand at (7, 3), on his other side.
  EXPECT_FALSE(play(kNormal, "SSSSSS DDD"));
  MazeScreen f = frame();
  EXPECT_EQ(f.player(), (Cell{7, 4}));
  EXPECT_EQ(f.find("怪", 7), (std::vector<Cell>{{7, 5}})) << "drawn over the blue bullet";
}

// --- The misfire -----------------------------------------------------------------

TEST_F(Level7Test, AChordBeforeTheBossWakesMisfiresInTheNextTurn) {
  struct Case {
    const char* name;
    long hold_ms;
    int misfires;
  } cases[] = {
      // A tap is still down when the next frame is drawn, a moment later.
      {"tapped", Script::kTapMs, 1},
      // Held for five seconds it is still down when the key that ends the
      // misfire's screen comes (2 s + 1.95 s of typing later), and misfires
      // again in the turn after.
      {"held for five seconds", 5000, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    route(s, "SSS");
    s.press({kVkControl, 'D'}, k.hold_ms);
    route(s, ". .");
    EXPECT_FALSE(play(kNormal, ""));
    EXPECT_EQ(screens_with(s, kMisfire), k.misfires);
    EXPECT_EQ(s.presses_left(), 0u);

    // The chord's D moved the player before the misfire (its frame is the
    // one just before the first misfire screen), and the misfire came two
    // seconds after that frame was drawn.
    const auto& sc = s.screens();
    auto first = std::find_if(sc.begin(), sc.end(), [](const Screen& x) { return x.has(kMisfire); });
    ASSERT_NE(first, sc.end());
    const Screen& chord_frame = *(first - 1);
    EXPECT_EQ(frame(chord_frame).player(), (Cell{4, 2}));
    EXPECT_EQ(first->cleared_at_ms - chord_frame.cleared_at_ms, 2000);

    // Blown back to the start; no shot was counted.
    EXPECT_EQ(frame().player(), (Cell{1, 1}));
    EXPECT_TRUE(s.screen().has("剩余弹药:0\n"));
  }
}

// --- The monster ---------------------------------------------------------------

TEST_F(Level7Test, TheMonstersCatchBeforeTheTriggerThrowsThePlayerBack) {
  // Along row 5 the monster comes the other way and meets the player at
  // (5, 7) in the tenth turn.
  EXPECT_FALSE(play(kNormal, "SSS DD S DDDD"));
  const Screen& caught = before_last();
  EXPECT_TRUE(caught.has(kCaught));
  EXPECT_EQ(caught.attr_of("你被怪物抓住了"), 4);
  EXPECT_EQ(s.screen().cleared_at_ms - caught.cleared_at_ms - Script::kReactMs, 2000) << "two seconds after the catch";
  EXPECT_EQ(frame().player(), (Cell{3, 1}));
  EXPECT_TRUE(frame().find("怪").empty()) << "the monster is off to the bottom row, in the dark";
}

TEST_F(Level7Test, OnHardTheMonsterStaysAfterTheTriggerAndItsCatchOnlyCostsTime) {
  const std::string keys = std::string(kToYellow) + kYellowToBoss + "S";
  EXPECT_FALSE(play(kHard, keys));
  EXPECT_TRUE(before_last().has(kCaught));
  EXPECT_EQ(frame().player(), (Cell{17, 21})) << "not thrown back once the spike wall has started";
  EXPECT_TRUE(s.screen().has(kRule3));

  // On normal the same walk meets nobody: the monster left when the boss
  // woke, and is never drawn again although it keeps stepping.
  fresh();
  EXPECT_FALSE(play(kNormal, keys + " ....."));
  EXPECT_EQ(screens_with(s, kCaught), 0);
  const auto& sc = s.screens();
  auto woke = std::find_if(sc.begin(), sc.end(), [](const Screen& x) { return x.has(kRule3); });
  ASSERT_NE(woke, sc.end());
  for (auto it = woke; it != sc.end(); ++it) EXPECT_TRUE(frame(*it).find("怪", 7).empty());
}

// --- The spike wall --------------------------------------------------------------

TEST_F(Level7Test, TheSpikeWallSweepsAColumnPerTurnAndSkipsAPlayerStandingStill) {
  // The boss wakes in the turn that reaches (17, 5); the frame after shows
  // the whole map. The wall sweeps column 0 in the second turn after the
  // trigger and column k in the (k + 2)-th: its newest column shows spikes,
  // the ones behind it light.
  EXPECT_FALSE(play(kNormal, std::string(kToRow17) + "......."));
  const auto& sc = s.screens();
  const std::size_t f0 = sc.size() - 8;  // the frame of the first turn after the trigger
  EXPECT_TRUE(sc[f0].has(kRule3));
  EXPECT_FALSE(sc[f0 - 1].has(kRule3));
  EXPECT_TRUE(frame(sc[f0]).find("刺").empty());
  for (int k = 0; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const MazeScreen f = frame(sc[f0 + 1 + k]);
    for (int r = 0; r < 25; ++r) {
      if (r == 17 && k == 5) continue;  // the player stands there
      EXPECT_EQ(f.at(r, k), "刺") << r;
      EXPECT_EQ(f.attr(r, k), 8) << r;
      for (int behind = 0; behind < k; ++behind) {
        if (r == 17 && behind == 5) continue;
        EXPECT_EQ(f.at(r, behind), "光") << r << ", " << behind;
      }
    }
    EXPECT_EQ(f.attr(0, 0), k == 0 ? 8 : 9);
    EXPECT_NE(f.at(3, k + 1), "刺") << "one column a turn";
  }
  const MazeScreen last = frame();
  EXPECT_EQ(last.player(), (Cell{17, 5})) << "the wall has passed him";
  EXPECT_EQ(last.at(16, 5), "光");
  EXPECT_EQ(last.at(18, 5), "光");
  EXPECT_FALSE(s.screen().has("过关失败"));
  // One step onto a swept cell ends the level (the ways out: StepOntoASweptCell).
}

// --- The shots ---------------------------------------------------------------------

TEST_F(Level7Test, TheBossCannotBeHitFromItsOwnCell) {
  // The boss does not block: a chord whose letter walks the player onto the
  // boss leaves him at distance 0, and no shot is fired.
  const struct {
    const char* name;
    const char* keys;  // from (16, 21), where the boss wakes
  } approaches[] = {
      {"Ctrl+S from above", "SSSSSSS DDD WWWW ^S"},
      {"Ctrl+W from below", "SSSSSSS DDD WW ^W"},
      {"Ctrl+D from the left", "SSSSSSS DD WWW ^D"},
      {"Ctrl+A from the right", "SSSSSSS DDDD WWW ^A"},
  };
  for (const auto& k : approaches) {
    SCOPED_TRACE(k.name);
    fresh();
    ASSERT_TRUE(play(kNormal, std::string(kStraightToBoss) + k.keys + " ^Z"));
    const MazeScreen f = frame();
    EXPECT_EQ(f.player(), (Cell{20, 24}));
    EXPECT_TRUE(f.find("怪").empty()) << "the player is drawn over the boss";
    EXPECT_EQ(s.attr_of(kRule3), 10) << "not struck";
    EXPECT_TRUE(s.screen().has("剩余弹药:0\n")) << "no shot counted";
    EXPECT_EQ(screens_with(s, "过关失败"), 0);
  }
}

TEST_F(Level7Test, AShotReachesTwoCellsAfterTheChordsOwnStep) {
  // An ordinary shot: a hit shows in the next frame as rule 3 in red with
  // the player walled in at (23, 23).
  const struct {
    const char* name;
    const char* keys;  // from (16, 21), where the boss wakes
    bool hit;
    Cell then;  // where the frame after the chord shows the player
  } shots[] = {
      {"Ctrl+S from three rows above: one step, then two rows", "SSSSSSS DDD WWWWWW ^S", true, {23, 23}},
      {"Ctrl+S from four rows above: three rows after the step", "SSSSSSS DDD WWWWWWW ^S", false, {17, 24}},
      {"Ctrl+A from three columns right: two after the step", "SSSSSSS DDDDDD WWW ^A", true, {23, 23}},
      {"Ctrl+A from four columns right", "SSSSSSS DDDDDDD WWW ^A", false, {20, 27}},
      {"Ctrl+D from (20, 21): the wall at (20, 22) stops the step", "SSSS ^D", false, {20, 21}},
  };
  for (const auto& k : shots) {
    SCOPED_TRACE(k.name);
    fresh();
    EXPECT_FALSE(play(kNormal, std::string(kStraightToBoss) + k.keys));
    const Screen& after = k.hit ? before_last() : s.screen();
    EXPECT_EQ(after.attr_of(kRule3), k.hit ? 12 : 10);
    EXPECT_EQ(after.has("剩余弹药:-1\n"), k.hit);
    EXPECT_EQ(frame(after).player(), k.then);
  }
}

}  // namespace
}  // namespace qw
