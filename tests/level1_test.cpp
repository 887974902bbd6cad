// Level 1: every way out and every failure on each difficulty, played turn
// by turn from the start; the turns that end nothing; keys held together;
// Ctrl+Z; the intro gate and the first-win reward.
#include "shell/game.h"
#include "support/maze_test.h"

namespace qw {
namespace {

using namespace testing;

constexpr int kRows = 10, kCols = 10;

// The stories, as the level types them.
const char* const kIntro =
    "你重重摔落在地上,你环顾四周,发现自己身处在一个黑暗且潮湿的通道中 "
    "你不禁联想到这几天电视播报的人口失踪案件,警方目前没有找到任何线索 "
    "你根本记不清你是怎么来到这里的,不管如何,你打算先从这里出去 "
    "殊不知,你将会在这个亿--点都不坑的矩阵里找到一个惊天的秘密...... ";
const char* const kWinEasy =
    "你虽然没有带来钥匙,但门看在你很努力的份上,就勉为其难地帮你指引了出口的方向 "
    "你赶紧走出门,却发现自己来到了一个新的迷宫中 原来这是一个巨大的矩阵,你必须通过好几个迷宫才能逃出生天 "
    "恭喜解锁第二关:千万别手欠!";
const char* const kWinKick =
    "你生气极了,觉得自己被门戏弄了,你一脚向门踹去 "
    "哐当一声,可怜的门被你踹飞了出去,在天空中划出了一道完美的曲线...... "
    "你赶紧走出去,却发现自己来到了一个新的迷宫中 原来这是一个巨大的矩阵,你必须通过好几个迷宫才能逃出生天 "
    "恭喜解锁第二关:千万别手欠!";
const char* const kFailNoKey = "你没有带来钥匙,门十分生气, 你还想辩解几句,但门根本不听,把你秒杀了 通关失败";
const char* const kFailCaught =
    "你带着制服了的钥匙来到门前,门却生气地把你秒杀了 原来这把钥匙是门失散多年的哥哥,他以为是你绑架了他 通关失败";
const char* const kClosing = "按任意键返回首页";

const char* const kHintStart = "尝试着使用W,A,S,D控制角色进入大门吧!";
const char* const kHintShown = "你没有钥匙打不开门,钥匙就在地图的某个角落,加油!";
const char* const kHintFledOnce = "钥匙:我先溜了,再见~~~";
const char* const kHintFledTwice = "钥匙:还想抓住我?没门!!!!!";
const char* const kHintCaught = "你把钥匙成功制服了,快去开门吧!";

// Legs of the routes, each the shortest between its two cells.
const std::string kToDoor = "SSSDDDDDSDDSSAAASAAAA";            // (1, 1) -> the door (8, 1)
const std::string kDoorToKey1 = "DDDDWDDDWWWWWW";               // (8, 1) -> (1, 8)
const std::string kThrownToKey1 = "DDDWWWWWW";                  // (7, 5) -> (1, 8), through column 6
const std::string kKey1ToKey2 = "SSSSSSAAAWAAAA";               // (1, 8) -> (6, 1)
const std::string kKey2ToDoor = "DDDDSSAAAA";                   // (6, 1) -> the door
const std::string kKey2ToKey3 = "DDDDSDDDWWWWWWAAAAAA";         // (6, 1) -> (1, 2)
const std::string kKey3ToDoor = "DDDDDDSSSSSSAAASAAAA";         // (1, 2) -> the door
const std::string kShortcut = "SAAAA";                          // (7, 5) -> the door, off row 6 and column 6

struct Way {
  const char* name;
  int difficulty;
  std::string keys;  // a blank is the key for the end screen
  After after;
};

// A first attempt with stories off: progress 0, no coins.
const Way kWays[] = {
    {"EasyDoorWhileTheKeyIsOnTheRun", 1, kToDoor + kDoorToKey1 + kKey1ToKey2 + kKey2ToDoor + ".",
     {first_won(kWinEasy, 10), 1, 10, "1a000"}},
    {"EasyDoorWithTheCaughtKey", 1, kToDoor + kDoorToKey1 + kKey1ToKey2 + kKey2ToKey3 + kKey3ToDoor + ".",
     {failed(kFailCaught, kClosing), 0, 0, "<none>"}},
    {"NormalShortcutBackToTheDoor", 2, kToDoor + kShortcut + ".", {first_won(kWinKick, 10), 1, 10, "1a000"}},
    {"NormalDoorWhileTheKeyIsOnTheRun", 2, kToDoor + kThrownToKey1 + kKey1ToKey2 + kKey2ToDoor + ".",
     {failed(kFailNoKey, kClosing), 0, 0, "<none>"}},
    {"NormalDoorWithTheCaughtKey", 2, kToDoor + kThrownToKey1 + kKey1ToKey2 + kKey2ToKey3 + kKey3ToDoor + ".",
     {failed(kFailCaught, kClosing), 0, 0, "<none>"}},
    {"HardShortcutBackToTheDoor", 3, kToDoor + kShortcut + ".", {first_won(kWinKick, 10), 1, 10, "1a000"}},
    {"HardDoorWhileTheKeyIsOnTheRun", 3, kToDoor + kThrownToKey1 + kKey1ToKey2 + kKey2ToDoor + ".",
     {failed(kFailNoKey, kClosing), 0, 0, "<none>"}},
    {"HardDoorWithTheCaughtKey", 3, kToDoor + kThrownToKey1 + kKey1ToKey2 + kKey2ToKey3 + kKey3ToDoor + ".",
     {failed(kFailCaught, kClosing), 0, 0, "<none>"}},
};

void PrintTo(const Way& row, std::ostream* os) { *os << row.name; }

class Level1Ways : public LevelTest, public ::testing::WithParamInterface<Way> {};

TEST_P(Level1Ways, EndAsTheRouteLeads) {
  c[1] = GetParam().difficulty;
  c[2] = 1;
  expect_end(case1, GetParam().keys, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Routes, Level1Ways, ::testing::ValuesIn(kWays), row_name<Way>);

// Turns that end nothing: where the player stands, the hint and the key.
struct Turn {
  const char* name;
  int difficulty;
  std::string keys;
  Cell player;
  const char* hint;
  Cell key;  // where "钥" is drawn, {-1, -1} for nowhere
};

const Turn kTurns[] = {
    {"FirstScreen", 2, "", {1, 1}, kHintStart, {-1, -1}},
    {"EasyDoorShowsTheKeyAndLeavesThePlayerThere", 1, kToDoor, {8, 1}, kHintShown, {1, 8}},
    {"EasyOffAndBackOntoTheDoorDoesNothing", 1, kToDoor + "DA", {8, 1}, kHintShown, {1, 8}},
    {"NormalDoorThrowsThePlayerBackAndShowsTheKey", 2, kToDoor, {7, 5}, kHintShown, {1, 8}},
    {"NormalShortcutLostInColumn6", 2, kToDoor + "DASAAAA", {8, 1}, kHintShown, {1, 8}},
    {"HardShortcutLostInRow6", 3, kToDoor + "WSSAAAA", {8, 1}, kHintShown, {1, 8}},
    {"TheKeyFleesFromUnderThePlayer", 1, kToDoor + kDoorToKey1, {1, 8}, kHintFledOnce, {6, 1}},
    {"EasyDoorAfterOneFlightDoesNothing", 1, kToDoor + kDoorToKey1 + "SSSSSSAAASAAAA", {8, 1}, kHintFledOnce, {6, 1}},
    {"NormalDoorAfterOneFlightDoesNothing", 2, kToDoor + kThrownToKey1 + "SSSSSSAAASAAAA", {8, 1}, kHintFledOnce,
     {6, 1}},
    {"OneCellShortOfTheKeysSecondPlace", 1, kToDoor + kDoorToKey1 + "SSSSSSAAAWAAA", {6, 2}, kHintFledOnce, {6, 1}},
    {"TheKeyFleesAgain", 1, kToDoor + kDoorToKey1 + kKey1ToKey2, {6, 1}, kHintFledTwice, {1, 2}},
    {"TheKeyIsCaught", 1, kToDoor + kDoorToKey1 + kKey1ToKey2 + kKey2ToKey3, {1, 2}, kHintCaught, {-1, -1}},
    {"TheCaughtKeyLeavesTheMap", 1, kToDoor + kDoorToKey1 + kKey1ToKey2 + kKey2ToKey3 + "A", {1, 1}, kHintCaught,
     {-1, -1}},
    // Keys held together: D, A, S, W in that order, each from where the one
    // before left the player.
    {"DThenSIntoAWall", 2, "(DS)", {1, 2}, kHintStart, {-1, -1}},
    {"DThenSBothMove", 2, "DDDDDD(DS)", {2, 8}, kHintStart, {-1, -1}},
    {"ForthAndBack", 2, "SSS(DA)", {4, 1}, kHintStart, {-1, -1}},
    // At (7, 5) after the throw, D goes first and loses the shortcut in
    // column 6; S then meets the wall at (8, 6), and the door is only a door.
    {"NormalDAndSTogetherLoseTheShortcut", 2, kToDoor + "(DS)ASAAAA", {8, 1}, kHintShown, {1, 8}},
};

void PrintTo(const Turn& row, std::ostream* os) { *os << row.name; }

class Level1Turns : public LevelTest, public ::testing::WithParamInterface<Turn> {};

TEST_P(Level1Turns, LeaveTheLevelGoing) {
  const Turn& t = GetParam();
  c[1] = t.difficulty;
  c[2] = 1;
  route(s, t.keys);
  ASSERT_FALSE(run([&] { case1(s); })) << "the level ended\n" << s.utf8();
  const Screen& screen = s.screen();
  const MazeScreen turn(screen, kRows, kCols);
  EXPECT_EQ(turn.player(), t.player) << screen.utf8();
  EXPECT_EQ(u8(turn.status(0)), u8(t.hint));
  EXPECT_EQ(screen.attr_of(t.hint), 13);
  if (t.key.r < 0) {
    EXPECT_EQ(turn.count("钥"), 0) << screen.utf8();
  } else {
    EXPECT_EQ(turn.count("钥"), 1) << screen.utf8();
    EXPECT_EQ(turn.at(t.key), "钥") << screen.utf8();
    EXPECT_EQ(turn.attr(t.key), 14);
  }
  EXPECT_EQ(cs[1], 0);
  EXPECT_EQ(saved(), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Routes, Level1Turns, ::testing::ValuesIn(kTurns), row_name<Turn>);

using Level1Test = LevelTest;

TEST_F(Level1Test, FirstScreenDrawsTheMapInItsColours) {
  c[2] = 1;
  ASSERT_FALSE(run([&] { case1(s); }));
  const std::vector<std::string> rows = {
      "墙墙墙墙墙墙墙墙墙墙", "墙我              墙", "墙  墙墙墙墙墙墙  墙", "墙  墙墙墙墙墙墙  墙",
      "墙            墙  墙", "墙墙墙墙墙墙      墙", "墙          墙墙  墙", "墙墙墙墙墙        墙",
      "墙门        墙墙墙墙", "墙墙墙墙墙墙墙墙墙墙",
  };
  std::vector<std::string> expected = {kHintStart, ""};
  expected.insert(expected.end(), rows.begin(), rows.end());
  expected.push_back("");
  std::vector<std::string> lines = s.screen().lines();
  ASSERT_EQ(lines.size(), expected.size()) << s.screen().utf8();
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(u8(lines[i]), u8(expected[i])) << "line " << i;
  const MazeScreen first(s.screen(), kRows, kCols);
  EXPECT_EQ(first.attr(0, 0), 10);
  EXPECT_EQ(first.attr(8, 1), 9);
  EXPECT_EQ(first.attr(1, 1), 7);
  EXPECT_EQ(s.attr(), 7) << "the turn waits in plain colour";
}

TEST_F(Level1Test, CaughtKeyHintTakesTwoLines) {
  c[1] = 1;
  c[2] = 1;
  route(s, kToDoor + kDoorToKey1 + kKey1ToKey2 + kKey2ToKey3);
  ASSERT_FALSE(run([&] { case1(s); }));
  const std::vector<std::string> lines = s.screen().lines();
  EXPECT_EQ(u8(lines[0]), u8(kHintCaught));
  EXPECT_EQ(u8(lines[1]), u8("钥匙:嘤嘤嘤,为我花生~"));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(s.attr_of("钥匙:嘤嘤嘤"), 13);
}

// Ctrl+Z leaves at once, whatever the turn: no text, no wait, nothing paid.
TEST_F(Level1Test, CtrlZLeavesAtAnyTurn) {
  expect_leaves(case1, 0, kRows, kCols,
                {
                    {2, "^Z"},                          // the first turn
                    {1, kToDoor + kDoorToKey1 + "^Z"},  // while the key is on the run
                    {2, kToDoor + "SAAA(A^Z)"},         // the turn that would win
                    {1, kToDoor + kDoorToKey1 + kKey1ToKey2 + "DDDDSSAAA(A^Z)"},
                });
}

// The intro only on a first attempt with stories on; the reward only on the
// first win.
const Entry kEntries[] = {
    {"FirstAttempt", 0, 0, 0, true, {first_won(kWinKick, 10), 1, 10, "1a000"}},
    {"FirstAttemptStoriesOff", 0, 1, 0, false, {first_won(kWinKick, 10), 1, 10, "1a000"}},
    {"FirstAttemptWithCoins", 0, 1, 40, false, {first_won(kWinKick, 10), 1, 50, "5a000"}},
    {"Replay", 1, 0, 30, false, {replayed(kWinKick), 1, 30, "<none>"}},
    {"ReplayAtTheEnd", 7, 0, 30, false, {replayed(kWinKick), 7, 30, "<none>"}},
};

class Level1Entries : public LevelTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(Level1Entries, IntroAndReward) {
  expect_entry(case1, GetParam(), kToDoor + kShortcut + ".", "你重重摔落在地上",
               {{13, typed(kIntro)}, {7, "\n按任意键继续游戏\n"}});
}

INSTANTIATE_TEST_SUITE_P(Entries, Level1Entries, ::testing::ValuesIn(kEntries), row_name<Entry>);

TEST_F(Level1Test, EnteringAgainAfterAFailureStartsOver) {
  c[1] = 2;
  c[2] = 1;
  route(s, kToDoor + kThrownToKey1 + kKey1ToKey2 + kKey2ToDoor + ".");
  ASSERT_TRUE(run([&] { case1(s); }));
  expect_end(case1, kToDoor + kShortcut + ".", {first_won(kWinKick, 10), 1, 10, "1a000"});
}

}  // namespace
}  // namespace qw
