// Level 3: every way out and every failure on each difficulty, played turn
// by turn from the start with the random generator seeded; the D count; the
// code entry and its line; Ctrl+Z; the intro gate and the first-win reward.
#include <filesystem>
#include <optional>

#include "shell/game.h"
#include "support/maze_test.h"

namespace qw {
namespace {

using namespace testing;

constexpr int kRows = 12, kCols = 12;
constexpr unsigned kSeed = 1;

using Level3Test = LevelTest;

const char* const kIntro =
    "密码游戏,都玩过吧? 特别是那种靠推理获取信息的游戏? 你钻过那个洞后,眼前豁然开朗,眼前有一扇巨大的密码门 "
    "上面显示:请输入3位密码 继续探索这里,试着找找关于密码的线索吧!";
const char* const kCandy =
    "你发现了一颗糖果,你觉得应该挺好吃的, 你把糖果放进嘴里,甜滋滋的,你高兴极了, 唱着《七里香》继续前进";
const char* const kPoison =
    "你发现了一颗糖果,你高兴极了, 觉得多吃这些糖果能让你变成超人 你一口吞下了糖果,不久就腹痛难忍,口吐白沫 "
    "你在闭上眼睛的最后一刻喊道:nm的这糖果有毒!!!";
const char* const kDoor =
    "你来到门前,发现这个门的颜色有点不对! 你刚想离开,门自动打开了,里面漆黑一片 出于好奇,你往里面看去, "
    "你在门内发现了一具s体 你刚想跑,一股巨大的吸力把你吸了进去";
const char* const kStone =
    "你来到突然出现的石头前,原来它才是真正的大门! 你用手触碰上面的符文,一个显示屏凭空出现 请输入密码";
const char* const kMonster =
    "你来到突然出现的怪物前,怪物一口把你吞了,你来到了一个密室里! 密室里有一块石头,你用手触碰上面的符文, "
    "一个显示屏凭空出现:请输入密码!";
const char* const kWrongCode =
    "你输完密码,却只听见一阵刺耳的警报声: 密码错误!密码错误! 地上突然裂开一个口子,你尖叫着掉了下去";
const char* const kRightCode =
    "你输完密码,石头上突然出现一条裂痕,你掉了下去 再次睁开眼时,你发现自己身处一个温馨的房间 "
    "难道......你已经回到家了吗?";
const char* const kFailClosing = "过关失败,按任意键返回主页";
const char* const kWinClosing = "按任意键返回首页";

const char* const kNote = "你在起点处发现一张纸条:你只有1次机会输入密码";
const char* const kThreeFlowers = "你在地上发现了三朵小花,十分漂亮";

// The two draws of an entry with this seed: the flowers N1, then N2.
struct Draws {
  int n1, n2;
};
Draws draws(unsigned seed) {
  qw::srand(seed);
  const int n1 = qw::rand() % 9 + 1;
  const int n2 = qw::rand() % 9 + 1;
  return {n1, n2};
}

// Routes. In a route "#" stands for N2 presses of D and "%" for N2 - 1.
const std::string kEasyToCandy = "SS.";                        // and the candy's story
const std::string kCandyToStone = "SDDSSDSDDSSAAAASA";         // (3, 1) -> (10, 1), around (8, 4)
const std::string kCandyToPoison = "SDDSSDSS";                 // (3, 1) -> (8, 4)
const std::string kEasyToFlowers = "DDSSSSDDDSDDDD";           // (1, 1) -> (6, 10) through (2, 3)
const std::string kOpen = "DDDDDDDDD";                         // to (1, 3), then seven presses
const std::string kOpenHard = "DD#";
const std::string kOpenedToExit = "DDDSSAAAASSSDSSSAASA";      // (1, 4) -> (10, 1)
const std::string kOpenedToFlowers = "DDDSSAAAASSDDDSDDDD";    // (1, 4) -> (6, 10)
const std::string kFlowersToDoor = "WWWWW";                    // (6, 10) -> (1, 10)

std::string expand(const std::string& keys, Draws d) {
  std::string out;
  for (char ch : keys) {
    if (ch == '#')
      out += std::string(d.n2, 'D');
    else if (ch == '%')
      out += std::string(d.n2 - 1, 'D');
    else
      out += ch;
  }
  return out;
}

// The hard code for these draws.
std::string hard_code(Draws d) { return std::to_string(100 + 10 * d.n2 + d.n1); }

struct Way {
  const char* name;
  int difficulty;
  std::string keys;
  std::optional<std::string> code;  // typed at the exit, "\n" between lines; "=" is the hard code
  After after;
};
void PrintTo(const Way& row, std::ostream* os) { *os << row.name; }

const Runs kWon = first_won(kRightCode, 10, kWinClosing);
const Runs kWrong = failed(kWrongCode, kFailClosing);

// A first attempt with stories off: progress 2, no coins.
const Way kWays[] = {
    {"EasyStone137", 1, kEasyToCandy + kCandyToStone + ".", "137", {kWon, 3, 10, "1c000"}},
    {"EasyStone731", 1, kEasyToCandy + kCandyToStone + ".", "731", {kWon, 3, 10, "1c000"}},
    {"EasyStoneWrongCode", 1, kEasyToCandy + kCandyToStone + ".", "123", {kWrong, 2, 0, "<none>"}},
    {"EasyStoneLetters", 1, kEasyToCandy + kCandyToStone + ".", "abc", {kWrong, 2, 0, "<none>"}},
    {"EasyPoisonAfterTheCandy", 1, kEasyToCandy + kCandyToPoison + ".", std::nullopt,
     {failed(kPoison, kFailClosing), 2, 0, "<none>"}},
    {"EasyDoor", 1, kEasyToFlowers + kFlowersToDoor + ".", std::nullopt, {failed(kDoor, kFailClosing), 2, 0, "<none>"}},
    {"NormalMonster137", 2, kOpen + kOpenedToExit + ".", "137", {kWon, 3, 10, "1c000"}},
    {"NormalMonster713", 2, kOpen + kOpenedToExit + ".", "713", {kWon, 3, 10, "1c000"}},
    {"NormalMonsterWrongCode", 2, kOpen + kOpenedToExit + ".", "777", {kWrong, 2, 0, "<none>"}},
    {"NormalMonsterEmptyLineThen137", 2, kOpen + kOpenedToExit + ".", "\n137", {kWon, 3, 10, "1c000"}},
    {"NormalPoison", 2, "SS.", std::nullopt, {failed(kPoison, kFailClosing), 2, 0, "<none>"}},
    {"NormalDoor", 2, kOpen + kOpenedToFlowers + kFlowersToDoor + ".", std::nullopt, {failed(kDoor, kFailClosing), 2, 0, "<none>"}},
    {"HardMonsterHardCode", 3, kOpenHard + kOpenedToExit + ".", "=", {kWon, 3, 10, "1c000"}},
    {"HardMonster137", 3, kOpenHard + kOpenedToExit + ".", "137", {kWrong, 2, 0, "<none>"}},
    {"HardMonsterLetters", 3, kOpenHard + kOpenedToExit + ".", "x", {kWrong, 2, 0, "<none>"}},
    {"HardPoison", 3, "SS.", std::nullopt, {failed(kPoison, kFailClosing), 2, 0, "<none>"}},
    {"HardDoor", 3, kOpenHard + kOpenedToFlowers + kFlowersToDoor + ".", std::nullopt, {failed(kDoor, kFailClosing), 2, 0, "<none>"}},
};

class Level3Ways : public LevelTest, public ::testing::WithParamInterface<Way> {};

TEST_P(Level3Ways, EndAsTheRouteLeads) {
  const Way& w = GetParam();
  const Draws d = draws(kSeed);
  ASSERT_NE(hard_code(d), "137") << "pick another seed: 137 must be wrong on hard";
  c[1] = w.difficulty;
  c[2] = 1;
  cs[1] = 2;
  if (w.code) {
    const std::string typed = *w.code == "=" ? hard_code(d) : *w.code;
    for (std::size_t at = 0, nl; at <= typed.size(); at = nl + 1) {
      nl = std::min(typed.find('\n', at), typed.size());
      s.line(typed.substr(at, nl - at));
    }
  }
  qw::srand(kSeed);
  expect_end(case3, expand(w.keys, d), w.after);
  if (w.code) {
    const Screen* entry = s.last_with("请输入密码");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(show(*entry), show({{13, typed(w.difficulty == 1 ? kStone : kMonster)}, {7, "\n"}}));
    EXPECT_FALSE(s.cursor_visible());
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, Level3Ways, ::testing::ValuesIn(kWays), row_name<Way>);

// Turns that end nothing: where the player stands, the hint, and cells.
struct Turn {
  const char* name;
  int difficulty;
  std::string keys;
  Cell player;
  std::string hint;  // "N1" stands for the hard hint with the drawn N1
  std::vector<std::pair<Cell, std::string>> cells;
};
void PrintTo(const Turn& row, std::ostream* os) { *os << row.name; }

const Cell kGate{1, 4}, kExit{10, 1};

const Turn kTurns[] = {
    {"NormalSixPressesLeaveTheWall", 2, "DDDDDDDD", {1, 3}, kNote, {{kGate, "墙"}, {kExit, "  "}}},
    {"NormalSeventhOpensAndStepsOn", 2, kOpen, {1, 4}, kNote, {{kExit, "怪"}}},
    // The count goes on away from (1, 3), and coming back while it runs
    // does not start it again.
    {"PressesElsewhereCount", 2, "DDDDDAADDDD", {1, 4}, kNote, {{kExit, "怪"}}},
    {"APressAgainstAWallCounts", 2, "DDDDDAASDWDDD", {1, 4}, kNote, {{kExit, "怪"}}},  // D at (2, 1)
    {"EasyNeverCounts", 1, "DDDDDDDDDDDDDDDD", {1, 3}, kNote, {{kGate, "墙"}, {kExit, "  "}}},
    {"HardOnePressShort", 3, "DD%", {1, 3}, kNote, {{kGate, "墙"}, {kExit, "  "}}},
    {"HardN2Presses", 3, kOpenHard, {1, 4}, kNote, {{kExit, "怪"}}},
    {"EasyCandyPutsTheStone", 1, kEasyToCandy, {3, 1}, kNote, {{kExit, "石"}, {{8, 4}, "糖"}}},
    {"EasyThreeFlowers", 1, kEasyToFlowers, {6, 10}, kThreeFlowers, {}},
    {"NormalThreeFlowers", 2, kOpen + kOpenedToFlowers, {6, 10}, kThreeFlowers, {}},
    {"HardFlowersByTheDraw", 3, kOpenHard + kOpenedToFlowers, {6, 10}, "N1", {}},
    {"TheFlowersStay", 2, kOpen + kOpenedToFlowers + "W", {5, 10}, kThreeFlowers, {{{6, 10}, "花"}}},
};

class Level3Turns : public LevelTest, public ::testing::WithParamInterface<Turn> {};

TEST_P(Level3Turns, LeaveTheLevelGoing) {
  const Turn& t = GetParam();
  const Draws d = draws(kSeed);
  c[1] = t.difficulty;
  c[2] = 1;
  cs[1] = 2;
  route(s, expand(t.keys, d));
  qw::srand(kSeed);
  ASSERT_FALSE(run([&] { case3(s); })) << "the level ended\n" << s.utf8();
  const Screen& screen = s.screen();
  const MazeScreen turn(screen, kRows, kCols);
  const std::string hint =
      t.hint == "N1" ? "你在地上发现了" + std::to_string(d.n1) + "朵小花,十分漂亮,小花旁边放着一张纸条:一人站杆顶" : t.hint;
  EXPECT_EQ(u8(turn.status(0)), u8(hint));
  EXPECT_EQ(screen.attr_of(hint), 13);
  EXPECT_EQ(turn.player(), t.player) << screen.utf8();
  for (const auto& [at, glyph] : t.cells) EXPECT_EQ(u8(turn.at(at)), u8(glyph)) << at;
}

INSTANTIATE_TEST_SUITE_P(Routes, Level3Turns, ::testing::ValuesIn(kTurns), row_name<Turn>);

// The good candy tells its story on the way to the stone.
TEST_F(Level3Test, EasyCandyTellsItsStory) {
  c[1] = 1;
  c[2] = 1;
  cs[1] = 2;
  route(s, kEasyToCandy);
  qw::srand(kSeed);
  ASSERT_FALSE(run([&] { case3(s); })) << "the level ended\n" << s.utf8();
  std::vector<std::string> stories;
  for (const Screen& sc : s.screens())
    if (!sc.pieces.empty() && !is_turn(sc, kRows, kCols)) stories.push_back(u8(sc.text()));
  EXPECT_EQ(stories, std::vector<std::string>{u8(typed(kCandy) + "\n\n按任意键继续游戏\n")});
}

TEST_F(Level3Test, MapColoursAndDifficultyChanges) {
  for (int difficulty : {1, 2, 3}) {
    SCOPED_TRACE(difficulty);
    Fresh f;
    c[1] = difficulty;
    c[2] = 1;
    ASSERT_FALSE(run([&] { case3(f.s); }));
    const std::vector<std::string> lines = f.s.screen().lines();
    ASSERT_EQ(lines.size(), 2u + kRows + 1);
    EXPECT_EQ(u8(lines[0]), u8(kNote));
    EXPECT_EQ(u8(lines[2 + 1]), u8("墙我    墙      墙墙门墙"));
    EXPECT_EQ(u8(lines[2 + 2]), u8(difficulty == 1 ? "墙  墙  墙墙墙    墙  墙" : "墙  墙墙墙墙墙    墙  墙"));
    EXPECT_EQ(u8(lines[2 + 3]), u8("墙糖墙          墙墙  墙"));
    EXPECT_EQ(u8(lines[2 + 6]), u8("墙        墙        花墙"));
    EXPECT_EQ(u8(lines[2 + 10]), u8("墙    墙墙  墙  墙墙墙墙"));
    const MazeScreen first(f.s.screen(), kRows, kCols);
    EXPECT_EQ(first.attr(3, 1), difficulty == 1 ? 12 : 4) << "the candy, poisoned unless easy";
    EXPECT_EQ(first.attr(1, 10), 1) << "the door in the wrong colour";
    EXPECT_EQ(first.attr(6, 10), 14);
    EXPECT_EQ(first.attr(0, 0), 10);
  }
}

// Every cell of the first frame, glyph and colour, as the map has it with
// each difficulty's changes.
TEST_F(Level3Test, TheFirstFrameCellByCell) {
  const std::vector<MazeScreen::Paint> paints = {{"墙", 10, '#'}, {"门", 1, 'D'}, {"糖", 12, 'c'}, {"糖", 4, 'p'},
                                                 {"花", 14, 'F'}, {"我", 7, '@'}, {"  ", -1, '.'}};
  const std::vector<std::string> easy = {
      "############", "#@..#...##D#", "#.#.###..#.#", "#c#.....##.#", "#...###.##.#", "###....#.#.#",
      "#....#....F#", "####...###.#", "#..#.#.#...#", "##.......###", "#..##.#.####", "############",
  };
  std::vector<std::string> harder = easy;
  harder[2] = "#.#####..#.#";  // (2, 3) walled
  harder[3] = "#p#.....##.#";  // the candy poisoned
  expect_first_frames(case3, kRows, kCols, paints, {{1, easy}, {2, harder}, {3, harder}});
}

// On hard the code is 1, N2, N1: with N2 = 4 and N1 = 6 only 146 opens.
TEST_F(Level3Test, HardCodeIsOneThenTheCountThenTheFlowers) {
  unsigned seed = 0;
  while (draws(seed).n1 != 6 || draws(seed).n2 != 4) ++seed;
  for (const char* code : {"146", "137", "164", "1046"}) {
    SCOPED_TRACE(code);
    Fresh f;
    c[1] = 3;
    c[2] = 1;
    cs[1] = 2;
    route(f.s, "DDDDDD" + kOpenedToExit + ".");
    f.s.line(code);
    qw::srand(seed);
    ASSERT_TRUE(run([&] { case3(f.s); })) << f.s.utf8();
    EXPECT_EQ(f.s.presses_left(), 0u);
    EXPECT_EQ(show(f.s.screen()), show(std::string(code) == "146" ? kWon : kWrong));
  }
}

// The code is one whole number, read like `cin >> int`: empty lines are
// skipped (the prompt keeps waiting), a line that does not begin with a
// number is wrong, and what follows the number on its line goes with it.
TEST_F(Level3Test, CodeLine) {
  const struct {
    std::vector<std::string> lines;
    bool right;
  } cases[] = {
      {{"137"}, true},  {{"  371"}, true}, {{"+713"}, true}, {{"0173"}, true}, {{"317 and more"}, true},
      {{"731abc"}, true}, {{"", "137"}, true},
      {{"", " ", "\t", "713"}, true}, {{"-137"}, false}, {{"1 37"}, false}, {{"13 7"}, false},
      {{"x137"}, false}, {{"99999999999999999999999"}, false},
      {{"18446744073709551753"}, false},  // 2^64 + 137: must not wrap to 137
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.lines.back());
    Fresh f;
    c[1] = 2;
    c[2] = 1;
    cs[1] = 2;
    route(f.s, kOpen + kOpenedToExit + ".");
    for (const auto& l : k.lines) f.s.line(l);
    f.s.line("next");
    ASSERT_TRUE(run([&] { case3(f.s); })) << f.s.utf8();
    EXPECT_EQ(show(f.s.screen()), show(k.right ? kWon : kWrong));
    EXPECT_EQ(f.s.read_word(), "next") << "the rest of the code's line was left behind";
  }
}

// The notice board promises an automatic save at a first win: when the save
// file can't be written, the player is told so under the award, with the
// code to copy by hand, and the closing line keeps the award's colour.
TEST_F(Level3Test, AFirstWinThatCannotBeSavedSaysSoUnderTheAward) {
  std::filesystem::create_directory(kSaveFile);  // no file can be written in its place
  c[1] = 2;
  c[2] = 1;
  cs[1] = 2;
  route(s, kOpen + kOpenedToExit + ".");
  s.line("137");
  qw::srand(kSeed);
  ASSERT_TRUE(run([&] { case3(s); })) << s.utf8();
  EXPECT_EQ(show(s.screen()), show({{13, typed(kRightCode)},
                                    {7, "\n\n"},
                                    {6, "恭喜获得:[金币]x10\n"},
                                    {12, "存档失败,无法写入userdata.txt,请记下存档码:1c000\n"},
                                    {6, "\n按任意键返回首页\n"}}));
  EXPECT_EQ(cs[1], 3);
  EXPECT_EQ(coin, 10);
}

// A console that notes when the cursor shows and when a line is read.
class CursorLog : public Script {
 public:
  std::vector<std::string> log;
  void show_cursor(bool visible) override {
    log.push_back(visible ? "shown" : "hidden");
    Script::show_cursor(visible);
  }

 protected:
  std::string read_line() override {
    log.push_back("read");
    return Script::read_line();
  }
};

TEST_F(Level3Test, CursorShowsWhileTheCodeIsTyped) {
  c[1] = 1;
  c[2] = 1;
  cs[1] = 2;
  CursorLog t;
  install(&t);
  route(t, kEasyToCandy + kCandyToStone + ".");
  t.line("137");
  ASSERT_TRUE(run([&] { case3(t); }));
  EXPECT_EQ(t.log, (std::vector<std::string>{"shown", "read", "hidden"}));
  install(&s);
}

// Ctrl+Z leaves at once, after the moves and before the events.
TEST_F(Level3Test, CtrlZLeavesAtAnyTurn) {
  expect_leaves(case3, 2, kRows, kCols,
                {
                    {2, "^Z"},
                    {2, "DDDD^Z"},                                // while counting
                    {2, "S(S^Z)"},                                // onto the poisoned candy, before it is eaten
                    {1, kEasyToCandy + "SDDSSDSDDSSAAAAS(A^Z)"},  // onto the stone, before the code
                    {2, "DDDDDDDD(D^Z)"},                         // the count opens the wall, he leaves
                });
}

const Entry kEntries[] = {
    {"FirstAttempt", 2, 0, 0, true, {kWon, 3, 10, "1c000"}},
    {"FirstAttemptStoriesOff", 2, 1, 0, false, {kWon, 3, 10, "1c000"}},
    {"Replay", 3, 0, 0, false, {replayed(kRightCode, kWinClosing), 3, 0, "<none>"}},
    {"ReplayAtTheEnd", 7, 0, 0, false, {replayed(kRightCode, kWinClosing), 7, 0, "<none>"}},
};

class Level3Entries : public LevelTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(Level3Entries, IntroAndReward) {
  c[1] = 1;
  s.line("137");
  expect_entry(case3, GetParam(), kEasyToCandy + kCandyToStone + ".", "密码游戏,都玩过吧?",
               {{13, typed(kIntro)}, {7, "\n"}});
}

INSTANTIATE_TEST_SUITE_P(Entries, Level3Entries, ::testing::ValuesIn(kEntries), row_name<Entry>);

TEST_F(Level3Test, TheIntroIsUpWhileItWaitsForItsKey) {
  c[1] = 1;
  cs[1] = 2;
  WaitLog t;
  install(&t);
  t.press('X');  // the key under the intro, then nothing: the first turn waits
  ASSERT_FALSE(run([&] { case3(t); }));
  ASSERT_GE(t.waits_seen.size(), 2u);
  const auto first_key = std::find_if(t.waits_seen.begin(), t.waits_seen.end(), [](const auto& w) { return w.key; });
  ASSERT_NE(first_key, t.waits_seen.end());
  EXPECT_EQ(u8(first_key->shown), u8(typed(kIntro) + "\n"));
  install(&s);
}

}  // namespace
}  // namespace qw
