// Level 6: the ways out (the lift on easy and normal, Ctrl+Z, the hard dead
// end), the ride down, and the traps: the spike under the top door, the
// trap row, the top door, the easy-only wall, the monster's spikes.
#include <set>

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

const char* const kIntro = "你从黑暗里冲了出来,来到了另一个矩阵里";
const char* const kSpiked = "你被突然出现的尖刺扎成了刺猬";
const char* const kAward = "恭喜获得:[金币]x10";

// Down column 1 through the dark wall, then along row 8 through the false
// walls to the lift's approach (8, 12), and down into the lift.
const char* const kEasyRow8 = "SSS D SS D SS DDDDDDDDD S";
// Along row 1, up into the top wall from (1, 5), onto the top door (which
// moves the player to (6, 11)), then down the right side to the lift.
const char* const kNormalTopDoor = "DDDD W D DD SS A S";

class Level6Test : public GameTest {
 protected:
  // Enters level 6 and plays `keys`; true when the level returned by itself,
  // false when it still waits for a key at the end of the route.
  bool play(int difficulty, std::string_view keys, int progress = 5, bool stories = false) {
    c[1] = difficulty;
    cs[1] = progress;
    c[2] = stories ? 0 : 1;
    if (maze::intro_due(6)) s.press('X');  // the key under the intro
    route(s, keys);
    return run([&] { case6(s); });
  }

  // Starts over: fresh globals and a fresh script.
  void fresh() {
    reset_state();
    s = Script();
  }

  static MazeScreen frame(const Screen& sc) { return MazeScreen(sc, 15, 15); }
  MazeScreen frame() const { return frame(s.screen()); }

  // Every cell that shows a spike in any frame so far.
  std::set<std::pair<int, int>> spikes_seen() const {
    std::set<std::pair<int, int>> out;
    for (const Screen& sc : s.screens())
      for (Cell p : frame(sc).find("刺")) out.insert({p.r, p.c});
    return out;
  }
};

// --- Ways out ----------------------------------------------------------------

enum class Out { kLift, kLeft };

struct Way {
  const char* id;
  int difficulty;
  int progress;
  const char* keys;
  Out out;
};

const Way kWays[] = {
    {"EasyAlongRow8FirstWin", kEasy, 5, kEasyRow8, Out::kLift},
    {"NormalThroughTheTopDoorFirstWin", kNormal, 5, kNormalTopDoor, Out::kLift},
    {"NormalReplay", kNormal, 6, kNormalTopDoor, Out::kLift},
    // On hard the monster spikes (1, 5) in the second turn; the fourth walks
    // onto it, and Ctrl+Z is the key of the death turn.
    {"HardCtrlZInADeathTurn", kHard, 5, "DDDD ^Z", Out::kLeft},
    {"NormalCtrlZHalfway", kNormal, 5, "DDDD W D D ^Z", Out::kLeft},
    {"EasyCtrlZAtOnce", kEasy, 5, "^Z", Out::kLeft},
};

void PrintTo(const Way& w, std::ostream* os) { *os << w.id; }

class Level6Way : public Level6Test, public ::testing::WithParamInterface<Way> {};

TEST_P(Level6Way, EndsAsItShould) {
  const Way& w = GetParam();
  const bool first = w.progress == 5;
  // After the ride the reward waits for a key.
  const std::string keys = std::string(w.keys) + (w.out == Out::kLift ? " ." : "");
  ASSERT_TRUE(play(w.difficulty, keys, w.progress, /*stories=*/true)) << s.utf8();
  EXPECT_EQ(s.presses_left(), 0u) << "every key of the route was taken";
  EXPECT_EQ(s.screens()[1].has(kIntro), first) << "the intro only before the first win";
  if (w.out == Out::kLift) {
    EXPECT_EQ(frame().player(), (Cell{13, 12})) << "the ride ends on the bottom wall";
    EXPECT_EQ(s.screen().has(kAward), first);
    EXPECT_EQ(cs[1], 6);
    EXPECT_EQ(coin, first ? 10 : 0);
    EXPECT_EQ(saved(), first ? "1f000" : "<none>");
  } else {
    EXPECT_EQ(cs[1], w.progress);
    EXPECT_EQ(coin, 0);
    EXPECT_EQ(saved(), "<none>");
    EXPECT_TRUE(frame().found()) << "left from a turn's picture, without a word";
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, Level6Way, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& i) { return std::string(i.param.id); });

// Every cell of the first frame, glyph and colour, as the map has it: the
// false walls look like walls, the dark wall and the lift's walls differ only
// by colour; the monster shows on normal and hard.
TEST_F(Level6Test, TheFirstFrameCellByCell) {
  const std::vector<MazeScreen::Paint> paints = {{"墙", 10, '#'}, {"墙", 9, 'b'}, {"墙", 2, 'd'}, {"门", 9, 'D'},
                                                 {"怪", 12, 'M'}, {"我", 7, '@'},  {"  ", -1, '.'}};
  const std::vector<std::string> easy = {
      "######D########", "#@........#...#", "#d###.###.###.#", "#.#.###.#.....#", "#.........#...#",
      "##.#..##.#..###", "#....#....#...#", "#.#.#...##.##.#", "#..#.#.##.....#", "###########bDb#",
      "...........b.b.", "...........b.b.", "...........bbb.", "...............", "###############",
  };
  std::vector<std::string> monster = easy;
  monster[6][9] = 'M';
  for (const auto& [difficulty, want] : {std::pair{kEasy, easy}, {kNormal, monster}, {kHard, monster}}) {
    SCOPED_TRACE(difficulty);
    fresh();
    EXPECT_FALSE(play(difficulty, ""));
    EXPECT_EQ(frame().painted(paints), want);
  }
}

TEST_F(Level6Test, TheIntroAsTyped) {
  EXPECT_FALSE(play(kNormal, "", 5, /*stories=*/true));
  ASSERT_GE(s.screens().size(), 2u);
  EXPECT_EQ(testing::show(s.screens()[1]),
            testing::show({{13, testing::typed("你从黑暗里冲了出来,来到了另一个矩阵里 "
                                               "你发现矩阵对面有一个电梯,你想赶紧跑过去 不知为什么,你有一种不好的预感...")},
                           {7, "\n\n按任意键继续游戏\n"}}));
}

// Walls and false walls are drawn alike; only a move tells them apart.
TEST_F(Level6Test, AWallBlocksAndAFalseWallLetsThrough) {
  const struct {
    const char* name;
    const char* keys;
    Cell then;
  } cases[] = {
      {"S from (1, 2) into the wall at (2, 2)", "D S", {1, 2}},
      {"S from (1, 1) through the dark wall at (2, 1)", "S", {2, 1}},
      {"S from (7, 3) onto the false wall at (8, 3)", "SSS D SS D SS", {8, 3}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    EXPECT_FALSE(play(kEasy, k.keys));
    EXPECT_EQ(frame().player(), k.then);
  }
}

// --- The ride down -------------------------------------------------------------

TEST_F(Level6Test, TheRideSinksThreeFramesASecondEachThenPays) {
  ASSERT_TRUE(play(kNormal, std::string(kNormalTopDoor) + " ."));
  const auto& sc = s.screens();
  ASSERT_GE(sc.size(), 4u);
  const MazeScreen f1 = frame(sc[sc.size() - 3]), f2 = frame(sc[sc.size() - 2]), f3 = frame(sc.back());
  EXPECT_EQ(f1.player(), (Cell{11, 12}));
  EXPECT_EQ(f2.player(), (Cell{12, 12}));
  EXPECT_EQ(f3.player(), (Cell{13, 12}));

  // Frame 1: the bottom wall closes above the lift, its door sinks to row 10.
  for (int col : {11, 12, 13}) {
    EXPECT_EQ(f1.at(9, col), "墙");
    EXPECT_EQ(f1.attr(9, col), 10);
    EXPECT_EQ(f1.at(13, col), "墙");
    EXPECT_EQ(f1.attr(13, col), 9);
  }
  EXPECT_EQ(f1.at(10, 12), "门");
  EXPECT_EQ(f1.attr(10, 12), 9);
  EXPECT_EQ(f1.at(12, 12), "  ");
  // Frame 2: the door in row 11, the floor gone from under it.
  EXPECT_EQ(f2.at(10, 12), "  ");
  EXPECT_EQ(f2.at(11, 11), "墙");
  EXPECT_EQ(f2.at(11, 12), "门");
  EXPECT_EQ(f2.at(11, 13), "墙");
  EXPECT_EQ(f2.at(13, 11), "墙");
  EXPECT_EQ(f2.at(13, 12), "  ");
  EXPECT_EQ(f2.at(13, 13), "墙");
  // Frame 3: the lift rests on the bottom wall, its door on top.
  EXPECT_EQ(f3.at(11, 12), "  ");
  EXPECT_EQ(f3.at(12, 11), "墙");
  EXPECT_EQ(f3.at(12, 12), "门");
  EXPECT_EQ(f3.at(12, 13), "墙");
  EXPECT_EQ(f3.at(13, 11), "墙");
  EXPECT_EQ(f3.at(13, 13), "墙");
  EXPECT_EQ(f3.attr(13, 11), 9);

  // The ride's own legend: the monster and the spikes it left are gone, the
  // false walls of row 8 show as floor, the dark wall as a wall.
  for (const MazeScreen* f : {&f1, &f2, &f3}) {
    EXPECT_TRUE(f->find("刺").empty());
    EXPECT_TRUE(f->find("怪").empty());
    for (int col : {3, 5, 7, 8}) EXPECT_EQ(f->at(8, col), "  ");
    EXPECT_EQ(f->at(2, 1), "墙");
    EXPECT_EQ(f->attr(2, 1), 2);
  }
  EXPECT_FALSE(frame(sc[sc.size() - 4]).find("刺").empty()) << "the maze had spikes before the ride";

  // A second after each frame; the reward under the last one, then a key.
  ASSERT_GE(s.sleeps().size(), 3u);
  EXPECT_EQ(std::vector<long>(s.sleeps().end() - 3, s.sleeps().end()), (std::vector<long>{1000, 1000, 1000}));
  EXPECT_TRUE(s.screen().has(kAward));
  EXPECT_EQ(s.attr_of(kAward), 6);
  EXPECT_FALSE(s.screens()[s.screens().size() - 2].has(kAward));
}

// --- The traps -----------------------------------------------------------------

// (On hard the monster spikes (1, 5) before the player can get there.)
TEST_F(Level6Test, TheTopDoorIsOutOfReachOnEasyAndMovesThePlayerInTheSameTurn) {
  EXPECT_FALSE(play(kEasy, "DDDD W"));
  EXPECT_EQ(frame().player(), (Cell{1, 5})) << "on easy W from (1, 5) is blocked";

  fresh();
  EXPECT_FALSE(play(kNormal, "DDDD W"));
  EXPECT_EQ(frame().player(), (Cell{0, 5})) << "up into the top wall";
  fresh();
  EXPECT_FALSE(play(kNormal, "DDDD W D"));
  EXPECT_EQ(frame().player(), (Cell{6, 11})) << "the door's move comes in the turn that reached it";
  EXPECT_EQ(frame().at(0, 6), "门");
}

TEST_F(Level6Test, TheSpikeUnderTheTopDoorStrikesInTheNextTurn) {
  EXPECT_FALSE(play(kEasy, "DDDDD"));
  MazeScreen f = frame();
  EXPECT_TRUE(f.find("我").empty()) << "the spike is drawn over the player";
  EXPECT_EQ(f.find("刺"), (std::vector<Cell>{{1, 6}}));
  EXPECT_EQ(f.attr(1, 6), 8);
  EXPECT_TRUE(s.screen().has(std::string("\n") + kSpiked + "\n"));
  EXPECT_EQ(s.attr_of(kSpiked), 13);

  fresh();
  EXPECT_FALSE(play(kEasy, "DDDDD ."));
  f = frame();
  EXPECT_EQ(f.player(), (Cell{1, 1})) << "back at the start";
  EXPECT_EQ(f.at(1, 6), "刺") << "the maze keeps its spike";
  EXPECT_FALSE(s.screen().has(kSpiked));
}

// Each cell of the row, from each side it can be entered: (6, 5) above the
// first is a wall until the trap opens it, so that one only from row 8.
TEST_F(Level6Test, TheTrapRowThrowsThePlayerBackAndWallsItselfUp) {
  struct Case {
    const char* name;
    const char* keys;
    int col;
  } cases[] = {
      {"W from the false wall (8, 5)", "SSS D SS D SS DD W", 5},
      {"W from (8, 6)", "SSS D SS D SS DDD W", 6},
      {"W from the false wall (8, 7)", "SSS D SS D SS DDDD W", 7},
      {"S from (6, 6)", "SSS DDDDDDD SS AA S", 6},
      {"S from (6, 7)", "SSS DDDDDDD SS A S", 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    EXPECT_FALSE(play(kEasy, k.keys));
    for (const Screen& sc : s.screens())
      for (Cell p : frame(sc).find("我")) EXPECT_FALSE(p.r == 7 && p.c >= 5 && p.c <= 7) << p;
    MazeScreen f = frame();
    EXPECT_EQ(f.player(), (Cell{6, k.col}));
    for (int col : {5, 6, 7}) {
      EXPECT_EQ(f.at(7, col), "墙");
      EXPECT_EQ(f.attr(7, col), 10);
    }
    // The wall above the first cell opens (thrown back from (7, 5), the
    // player stands on it).
    if (k.col != 5) {
      EXPECT_EQ(f.at(6, 5), "  ") << "the wall beside it opens";
    }

    fresh();
    EXPECT_FALSE(play(kEasy, std::string(k.keys) + " S"));
    EXPECT_EQ(frame().player(), (Cell{6, k.col})) << "the new wall holds";
  }
}

TEST_F(Level6Test, OnEasyStandingOnTheRightSideClosesTheWayDownAndOpensRow8) {
  // Along row 4 (row 1 would cross the spike under the top door) and up
  // into the right side.
  const char* const to_6_13 = "SSS DDDDDDDD W DDDD S AA SS DD";
  EXPECT_FALSE(play(kEasy, std::string(to_6_13) + " S"));
  MazeScreen f = frame();
  EXPECT_EQ(f.player(), (Cell{6, 13})) << "S is blocked by the new wall";
  EXPECT_EQ(f.at(7, 13), "墙");
  EXPECT_EQ(f.attr(7, 13), 10);
  EXPECT_EQ(f.at(8, 7), "  ");
  EXPECT_EQ(f.at(8, 8), "  ");
  EXPECT_EQ(f.at(8, 5), "墙") << "the other false walls stay";
}

// --- The monster -------------------------------------------------------------

TEST_F(Level6Test, TheMonstersSpikesLandWhereItsTwoCellStepsTakeIt) {
  // Hard, one turn: the monster goes from (6, 9) to (4, 7); the spikes are on
  // the four cells around it, not on its own.
  EXPECT_FALSE(play(kHard, "D"));
  MazeScreen f = frame();
  EXPECT_EQ(f.find("怪", 12), (std::vector<Cell>{{4, 7}}));
  EXPECT_EQ(f.find("刺"), (std::vector<Cell>{{3, 7}, {4, 6}, {4, 8}, {5, 7}}));

  // Normal, eleven turns: one spike on each cell the monster lands on,
  // (4, 7) (2, 5) (0, 3) (2, 5) (0, 7) (2, 5) (4, 7) (6, 9) (8, 11) (6, 13),
  // and from (8, 15), past the last column, the flat index carries the spike
  // to the start of the next row, (9, 0). The player walked onto the spike
  // at (6, 13): it covers him, and the monster, off the grid, is not drawn.
  fresh();
  EXPECT_FALSE(play(kNormal, "DDDD W D DD D A D"));
  f = frame();
  EXPECT_EQ(f.find("刺"), (std::vector<Cell>{{0, 3}, {0, 7}, {2, 5}, {4, 7}, {6, 9}, {6, 13}, {8, 11}, {9, 0}}));
  EXPECT_TRUE(f.find("我").empty());
  EXPECT_TRUE(f.find("怪").empty());
  EXPECT_TRUE(s.screen().has(kSpiked));

  // The monster covers the player too: it lands on his cell (6, 13).
  fresh();
  EXPECT_FALSE(play(kNormal, "DDDD W D DD W W"));
  f = frame();
  EXPECT_EQ(f.find("怪", 12), (std::vector<Cell>{{6, 13}}));
  EXPECT_TRUE(f.find("我").empty());

  // Easy: the monster is parked and never drawn, and leaves no spike.
  fresh();
  EXPECT_FALSE(play(kEasy, "SSS D SS D SS DDDDDDDDD"));
  for (const Screen& sc : s.screens()) {
    EXPECT_TRUE(frame(sc).find("怪").empty());
    EXPECT_TRUE(frame(sc).find("刺").empty());
  }
}

TEST_F(Level6Test, SpikesKeepToTheMonstersCellParity) {
  // Long walks with the monster about. On normal its spikes lie on even rows
  // and odd columns (or, carried past the last column, in column 0); on hard
  // on cells whose row and column are both even or both odd. The spike under
  // the top door (1, 6) is the one exception.
  const char* const walks[] = {kNormalTopDoor, "DDDD W D DD D A D . . . . . . . .", "SSS D SS D SS DDDD . . . . . .",
                               "SSS DDDDDDDD W DDDD S AA SS DD . . . ."};
  for (int d : {kNormal, kHard}) {
    for (const char* w : walks) {
      SCOPED_TRACE(std::to_string(d) + " " + w);
      fresh();
      play(d, w);
      auto seen = spikes_seen();
      EXPECT_FALSE(seen.empty());
      for (auto [r, col] : seen) {
        if (r == 1 && col == 6) continue;
        if (d == kNormal)
          EXPECT_TRUE((r % 2 == 0 && col % 2 == 1) || col == 0) << r << ", " << col;
        else
          EXPECT_EQ((r + col) % 2, 0) << r << ", " << col;
      }
      EXPECT_FALSE(seen.count({9, 12})) << "the lift's door never holds a spike";
    }
  }
}

// On hard the monster, drawn to a player who stays at the start, lands on
// (2, 1) in the fourth turn and spikes the start cell itself: from then on
// every turn is a death turn that puts the player straight back on the
// spike. Ctrl+Z still leaves.
TEST_F(Level6Test, TheHardDeadEndIsLeftWithCtrlZ) {
  EXPECT_FALSE(play(kHard, ". . . . . . ."));
  EXPECT_EQ(screens_with(s, kSpiked), 4) << "every turn after the fourth is a death turn";
  MazeScreen f = frame();
  EXPECT_EQ(f.at(1, 1), "刺");
  EXPECT_EQ(f.find("怪", 12), (std::vector<Cell>{{2, 1}})) << "death turns do not move the monster";

  fresh();
  EXPECT_TRUE(play(kHard, ". . . . ^Z"));
  EXPECT_EQ(s.presses_left(), 0u);
  EXPECT_TRUE(s.screen().has(kSpiked)) << "left from the death turn's picture";
  EXPECT_EQ(screens_with(s, kSpiked), 1);
}

}  // namespace
}  // namespace qw
