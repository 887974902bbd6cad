// Level 2: every way out and every failure on each difficulty, played turn
// by turn from the start; the task rules on turns that end nothing; hard's
// /kill counters; Ctrl+Z; the intro gate and the first-win reward.
#include "shell/game.h"
#include "support/maze_test.h"

namespace qw {
namespace {

using namespace testing;

constexpr int kRows = 12, kCols = 12;

using Level2Test = LevelTest;

const char* const kIntro =
    "你的头上出现了一个提示:千万别手欠! 你瞬间回想起在一款名为奇纹迷阵录v2.5.0的游戏里的惨痛经历...... "
    "好在你积攒了足够的经验,继续努力吧!";
const char* const kWallHurts =
    "因为第一次的成功,你得意极了,以为自己学会了穿墙术 你猛地撞向矩阵的墙壁,墙壁质量巨好,你疼的呜哇乱叫";
const char* const kLookalikeAbove =
    "你想起了在家里打游戏玩坑图时的情景,每次都被幻象方块坑到 你试图穿越方块,你成功了, 你在地图的另一个地方出现......";
const char* const kPaintedWall =
    "你自以为发现了一面假墙,你十分兴奋,一头撞了上去 你的头上鼓起了一个大包,你仔细一看, "
    "发现这面墙上只是涂了一层荧光涂料......";
const char* const kAntiCheat =
    "你试图开指令过关,没想到作者开了防作弊系统 看来这个办法是行不通了,你只能另寻他路...... 作者:哈哈,没想到吧!";
const char* const kTeleport =
    "因为一直被坑,你非常气恼,打算开指令过关,没想到真成功了 你输入了/tp指令来到了门前 "
    "但新的规则却给了你1000点暴击......";
const char* const kHollowWalls =
    "你发现了有几堵墙的颜色不正常! 你试着用手触摸它们,果然是空心的!你赶紧顺着他们钻了进去 "
    "你成功了,你来到了地图的另一个地方......";
const char* const kKill =
    "你觉得作者太玩不起了,干脆输入了/kill,没想到这个指令生效了 你赶紧在门前面设置了重生点,你被瞬间传送到门前 "
    "但新的规则却给了你1000点暴击......";
const char* const kSpring =
    "你因为通过了规则1感到得意,你试图打破规则向右走,你认为规则很菜, "
    "却发现你的面前出现了一个弹簧,你被弹飞了起来,变成了一只自由的小鸟 过关失败";
const char* const kSpikes =
    "你试图打破规则向左走,你认为规则很菜, 却忘记了在奇纹迷阵录v2.5.0里的惨痛经历 你被突然出现的尖刺扎成了刺猬 过关失败";
const char* const kBounce =
    "作为一个勇士,你用尽全身力气朝门撞去,但门的弹性很好 你以牛顿不能理解的角度在矩阵中托马斯回旋 过关失败";
const char* const kDoorWin =
    "作为一个细心的小盆友,你发现规则的颜色不对! 你用尽全身力气朝门撞去,果然, "
    "门以牛顿不能理解的角度在矩阵中托马斯回旋 你赶紧跑了出去 已解锁第三关:我的密码!";
const char* const kHoleWin = "你发现墙上有一个洞,你钻了过去,眼前豁然开朗 已解锁第三关:我的密码!";
const char* const kClosing = "按任意键回到首页";

const char* const kTask1 = "任务1:不要向左走!";
const char* const kTask2 = "任务2:不要向右走!(提示:和MC指令有关)";
const char* const kTask3 = "任务3:不要进门!";

// Task 1 -> task 2, and the story's key: easy up through the look-alike wall,
// normal and hard down column 1 through the hollow walls.
const std::string kUp = "W.";
const std::string kDown = "SSSSSSSS.";
// Task 2 -> task 3 at (9, 10): /tp on easy and normal, /kill on hard.
const std::string kTp = "T.";
const std::string kKillKeys = "(KIL)L.";

// The hard win: the story and its closing line, a key, then the reward.
Runs hard_door_win() {
  return {{13, typed(kDoorWin)}, {7, "\n\n通关成功,按任意键回到首页\n\n"}, {6, "恭喜获得:[金币]x10\n"}};
}

struct Way {
  const char* name;
  int difficulty;
  std::string keys;
  After after;
};
void PrintTo(const Way& row, std::ostream* os) { *os << row.name; }

// A first attempt with stories off: progress 1, no coins.
const Way kWays[] = {
    {"EasyHole", 1, kUp + kTp + "D.", {first_won(kHoleWin, 10), 2, 10, "1b000"}},
    {"EasySpikes", 1, "A.", {failed(kSpikes, kClosing), 1, 0, "<none>"}},
    {"EasySpring", 1, kUp + "D.", {failed(kSpring, kClosing), 1, 0, "<none>"}},
    {"EasyBounce", 1, kUp + kTp + "S.", {failed(kBounce, kClosing), 1, 0, "<none>"}},
    {"NormalHole", 2, kDown + kTp + "D.", {first_won(kHoleWin, 10), 2, 10, "1b000"}},
    {"NormalSpikes", 2, "A.", {failed(kSpikes, kClosing), 1, 0, "<none>"}},
    {"NormalSpring", 2, kDown + "D.", {failed(kSpring, kClosing), 1, 0, "<none>"}},
    {"NormalBounce", 2, kDown + kTp + "S.", {failed(kBounce, kClosing), 1, 0, "<none>"}},
    {"HardDoor", 3, kDown + kKillKeys + "S..", {hard_door_win(), 2, 10, "1b000"}},
    {"HardSpikes", 3, "A.", {failed(kSpikes, kClosing), 1, 0, "<none>"}},
    {"HardSpring", 3, kDown + "D.", {failed(kSpring, kClosing), 1, 0, "<none>"}},
    {"HardSpringAgainstTheWall", 3, kDown + "WD.", {failed(kSpring, kClosing), 1, 0, "<none>"}},
};

class Level2Ways : public LevelTest, public ::testing::WithParamInterface<Way> {};

TEST_P(Level2Ways, EndAsTheRouteLeads) {
  c[1] = GetParam().difficulty;
  c[2] = 1;
  cs[1] = 1;
  expect_end(case2, GetParam().keys, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Routes, Level2Ways, ::testing::ValuesIn(kWays), row_name<Way>);

TEST_F(Level2Test, HardWinPaysOnlyAfterTheFirstKey) {
  c[1] = 3;
  c[2] = 1;
  cs[1] = 1;
  route(s, kDown + kKillKeys + "S");  // no key for the closing line
  ASSERT_FALSE(run([&] { case2(s); }));
  EXPECT_EQ(show(s.screen()), show({{13, typed(kDoorWin)}, {7, "\n\n通关成功,按任意键回到首页\n"}}));
  EXPECT_EQ(cs[1], 1);
}

// Turns that end nothing: the task line and its colour, where the player
// stands, and the stories met on the way.
struct Turn {
  const char* name;
  int difficulty;
  std::string keys;
  const char* task;
  Cell player;
  std::vector<const char*> stories;  // in order
};
void PrintTo(const Turn& row, std::ostream* os) { *os << row.name; }

const Turn kTurns[] = {
    {"NormalPaintedWallAbove", 2, "W.", kTask1, {1, 1}, {kPaintedWall}},
    {"EasyLookalikeWallAbove", 1, kUp, kTask2, {9, 1}, {kLookalikeAbove}},
    {"EasyTheWayBackIsWalledUp", 1, kUp + "W", kTask2, {9, 1}, {kLookalikeAbove}},
    {"EasyColumn1IsWalled", 1, "S", kTask1, {1, 1}, {}},
    {"NormalHollowWalls", 2, kDown, kTask2, {9, 1}, {kHollowWalls}},
    {"Task2AHurtsWithoutMoving", 2, kDown + "A.", kTask2, {9, 1}, {kHollowWalls, kWallHurts}},
    {"Task2SAgainstAWallHurts", 2, kDown + "S.", kTask2, {9, 1}, {kHollowWalls, kWallHurts}},
    {"Task2SOntoFloorDoesNothing", 2, kDown + "WWWWWWWWS", kTask2, {1, 1}, {kHollowWalls}},
    {"Task2WAtTheStartIsStillPainted", 2, kDown + "WWWWWWWWW.", kTask2, {1, 1}, {kHollowWalls, kPaintedWall}},
    {"NormalTp", 2, kDown + kTp, kTask3, {9, 10}, {kHollowWalls, kTeleport}},
    {"NormalTpIntoAWall", 2, kDown + "W" + kTp, kTask3, {8, 10}, {kHollowWalls, kTeleport}},
    {"NormalOutOfTheWallAgain", 2, kDown + "W" + kTp + "W", kTask3, {7, 10}, {kHollowWalls, kTeleport}},
    {"Task1DStepsRight", 2, "D", kTask1, {1, 2}, {}},
    {"Task3WalksLeft", 2, kDown + kTp + "AA", kTask3, {9, 8}, {kHollowWalls, kTeleport}},
    {"Task3DStepsRight", 2, kDown + kTp + "AAD", kTask3, {9, 9}, {kHollowWalls, kTeleport}},
    {"TInTask1DoesNothing", 2, "T", kTask1, {1, 1}, {}},
    {"HardTpIsRefused", 3, kDown + kTp, kTask2, {9, 1}, {kHollowWalls, kAntiCheat}},
    {"HardKill", 3, kDown + kKillKeys, kTask3, {9, 10}, {kHollowWalls, kKill}},
    {"HardDFrom9And10IsBlocked", 3, kDown + kKillKeys + "D", kTask3, {9, 10}, {kHollowWalls, kKill}},
};

class Level2Turns : public LevelTest, public ::testing::WithParamInterface<Turn> {};

TEST_P(Level2Turns, LeaveTheLevelGoing) {
  const Turn& t = GetParam();
  c[1] = t.difficulty;
  c[2] = 1;
  cs[1] = 1;
  route(s, t.keys);
  ASSERT_FALSE(run([&] { case2(s); })) << "the level ended\n" << s.utf8();
  const Screen& screen = s.screen();
  const MazeScreen turn(screen, kRows, kCols);
  EXPECT_EQ(u8(turn.status(0)), u8(t.task));
  EXPECT_EQ(screen.attr_of(t.task), t.task == kTask3 && t.difficulty == 3 ? 4 : 13);
  EXPECT_EQ(turn.player(), t.player) << screen.utf8();
  std::vector<std::string> seen, expected;
  for (const Screen& sc : s.screens())
    if (!sc.pieces.empty() && !is_turn(sc, kRows, kCols)) seen.push_back(u8(sc.text()));
  for (const char* story : t.stories) expected.push_back(u8(typed(story) + "\n\n按任意键继续游戏\n"));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(cs[1], 1);
  EXPECT_EQ(saved(), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Routes, Level2Turns, ::testing::ValuesIn(kTurns), row_name<Turn>);

TEST_F(Level2Test, MapAndDifficultyChanges) {
  const struct {
    int difficulty;
    std::string row2, row6, row8, row9;
  } cases[] = {
      {1, "墙墙墙墙墙墙墙墙墙墙  墙", "墙墙墙墙墙墙墙墙墙墙  墙", "墙  墙墙墙墙墙墙墙墙墙墙", "墙                    樯"},
      {2, "墙墙墙墙墙墙墙墙墙墙  墙", "墙墙墙墙墙墙墙墙墙墙  墙", "墙  墙墙墙墙墙墙墙墙墙墙", "墙                    樯"},
      {3, "墙墙墙墙墙墙墙墙墙墙  墙", "墙墙墙墙墙墙墙墙墙墙  墙", "墙  墙墙墙墙墙墙墙墙墙墙", "墙                    墙"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.difficulty);
    Fresh f;
    c[1] = k.difficulty;
    c[2] = 1;
    ASSERT_FALSE(run([&] { case2(f.s); }));
    const std::vector<std::string> lines = f.s.screen().lines();
    ASSERT_EQ(lines.size(), 2u + kRows + 1);
    EXPECT_EQ(u8(lines[0]), u8(kTask1));
    EXPECT_EQ(u8(lines[2]), u8("墙樯墙墙墙墙墙墙墙墙墙墙"));
    EXPECT_EQ(u8(lines[3]), u8("墙我                  墙"));
    EXPECT_EQ(u8(lines[2 + 2]), u8(k.row2));
    EXPECT_EQ(u8(lines[2 + 6]), u8(k.row6));
    EXPECT_EQ(u8(lines[2 + 8]), u8(k.row8));
    EXPECT_EQ(u8(lines[2 + 9]), u8(k.row9));
    EXPECT_EQ(u8(lines[2 + 10]), u8("墙墙墙墙墙墙墙墙墙墙门墙"));
    // The hollow walls are darker than the rest (easy has plain walls
    // there); the look-alike walls have the colour of a wall.
    const int hollow = k.difficulty == 1 ? 10 : 2;
    const MazeScreen first(f.s.screen(), kRows, kCols);
    EXPECT_EQ(first.attr(2, 1), hollow);
    EXPECT_EQ(first.attr(6, 1), hollow);
    EXPECT_EQ(first.attr(2, 2), 10);
    EXPECT_EQ(first.attr(0, 1), 10);
    EXPECT_EQ(first.attr(9, 11), 10);
    EXPECT_EQ(first.attr(10, 10), 9);
  }
}

// Every cell of the first frame, glyph and colour, as the map has it with
// each difficulty's changes.
TEST_F(Level2Test, TheFirstFrameCellByCell) {
  const std::vector<MazeScreen::Paint> paints = {
      {"墙", 10, '#'}, {"墙", 2, 'h'}, {"樯", 10, 'L'}, {"门", 9, 'D'}, {"我", 7, '@'}, {"  ", -1, '.'}};
  const std::vector<std::string> normal = {
      "#L##########", "#@.........#", "#h########.#", "#..........#", "#.##########", "#..........#",
      "#h########.#", "#..........#", "#.##########", "#..........L", "##########D#", "############",
  };
  std::vector<std::string> easy = normal, hard = normal;
  easy[2] = easy[6] = "##########.#";  // the hollow walls are plain walls
  hard[9] = "#..........#";             // the look-alike at (9, 11) is a wall
  expect_first_frames(case2, kRows, kCols, paints, {{1, easy}, {2, normal}, {3, hard}});
}

// Hard: /kill is K once, I once and L twice, each counted once a turn it is
// held and only in task 2; any letter more closes the way for good.
TEST_F(Level2Test, HardKillCounters) {
  const struct {
    std::string keys;
    bool opens;
  } cases[] = {
      {kDown + "KILL.", true},
      {kDown + "LKLI.", true},
      {kDown + "(KIL)L.", true},
      {kDown + "(KL)(IL).", true},
      {kDown + kTp + "KILL.", true},  // the refused /tp changes nothing
      {kDown + "KKILL", false},
      {kDown + "LLLKI", false},
      {"K" + kDown + "ILL", false},   // the K of task 1 does not count
      {"K" + kDown + "ILLK.", true},
      {"SSSSSSS(SK).ILL", false},     // the turn task 2 begins in counts nothing
      {"SSSSSSS(SK).ILLK.", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.keys);
    Fresh f;
    c[1] = 3;
    c[2] = 1;
    cs[1] = 1;
    route(f.s, k.keys);
    ASSERT_FALSE(run([&] { case2(f.s); }));
    const MazeScreen turn(f.s.screen(), kRows, kCols);
    EXPECT_EQ(u8(turn.status(0)), u8(k.opens ? kTask3 : kTask2));
    EXPECT_EQ(f.s.last_with("干脆输入了/kill") != nullptr, k.opens);
    EXPECT_EQ(turn.player(), (k.opens ? Cell{9, 10} : Cell{9, 1}));
  }
}

// Ctrl+Z leaves at once, after the keys and before the events.
TEST_F(Level2Test, CtrlZLeavesAtAnyTurn) {
  expect_leaves(case2, 1, kRows, kCols,
                {
                    {2, "^Z"},
                    {2, kDown + "^Z"},
                    {1, kUp + "(T^Z)"},         // before /tp
                    {2, "SSSSSSS(S^Z)"},        // before the hollow walls' story
                    {3, kDown + "(KI)L(L^Z)"},  // before /kill
                    {1, kUp + kTp + "A(D^Z)"},  // a plain move is made, then he leaves
                });
}

// A key that ends the level does so before Ctrl+Z is looked at; the
// Ctrl+Z still held then cuts the story short.
TEST_F(Level2Test, AKeyThatEndsTheLevelGoesBeforeCtrlZ) {
  c[2] = 1;
  cs[1] = 1;
  route(s, kDown + "(D^Z).");
  ASSERT_TRUE(run([&] { case2(s); })) << s.utf8();
  EXPECT_EQ(s.presses_left(), 0u);
  // The spring's screen: its story cut after one byte, half a character that
  // never shows, then the closing line.
  EXPECT_EQ(show(s.screen()), show({{7, "\n按任意键回到首页\n"}}));
}

const Entry kEntries[] = {
    {"FirstAttempt", 1, 0, 0, true, {first_won(kHoleWin, 10), 2, 10, "1b000"}},
    {"FirstAttemptStoriesOff", 1, 1, 0, false, {first_won(kHoleWin, 10), 2, 10, "1b000"}},
    {"Replay", 2, 0, 0, false, {replayed(kHoleWin), 2, 0, "<none>"}},
    {"ReplayAtTheEnd", 7, 0, 0, false, {replayed(kHoleWin), 7, 0, "<none>"}},
};

class Level2Entries : public LevelTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(Level2Entries, IntroAndReward) {
  c[1] = 1;
  expect_entry(case2, GetParam(), kUp + kTp + "D.", "你的头上出现了一个提示",
               {{13, typed(kIntro)}, {7, "\n\n按任意键继续游戏\n"}});
}

INSTANTIATE_TEST_SUITE_P(Entries, Level2Entries, ::testing::ValuesIn(kEntries), row_name<Entry>);

TEST_F(Level2Test, HardReplayWaitsTwiceAndPaysNothing) {
  c[1] = 3;
  c[2] = 1;
  cs[1] = 2;
  coin = 30;
  expect_end(case2, kDown + kKillKeys + "S..",
             {{{13, typed(kDoorWin)}, {7, "\n\n通关成功,按任意键回到首页\n"}}, 2, 30, "<none>"});
}

}  // namespace
}  // namespace qw
