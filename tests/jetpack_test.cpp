// Level 8, the jet-pack flight: routes through the course and where they
// end, the view, the hints, the first frame's wait, a rise past the
// ceiling, and that the level leaves the game state alone.
#include <filesystem>
#include <functional>

#include "shell/game.h"
#include "support/flight.h"
#include "support/game_test.h"
#include "support/maze_screen.h"
#ifdef QIWEN_TERM_MODEL
#include "term/model/mirror.h"
#endif

namespace qw {
namespace {

using testing::GameTest;
using testing::kStart;
using testing::plan;
using testing::script_flight;
using testing::u8;

// One frame as drawn, read back from the screen.
struct Frame {
  std::string hint;
  int hint_attr = -1;
  std::string distance_line;
  int distance_attr = -1;
  int distance = -1;
  // The view, one string per row, one letter per cell: X wall, P the
  // player, J the jet pack, . empty. Empty when no grid was drawn, or an
  // odd one.
  std::vector<std::string> view;
  bool odd = false;  // a cell that is none of these, or a row of another width
  long long at_ms = 0;

  // The row the player is drawn in, -1 when he is not in the view.
  int row() const {
    for (int r = 0; r < static_cast<int>(view.size()); ++r)
      if (view[r].find('P') != std::string::npos) return r;
    return -1;
  }
};

// The view's glyphs as the letters of Frame::view.
const testing::Legend kLegend = {{"墙", 'X'}, {"我", 'P'}, {"喷", 'J'}, {"  ", '.'}};

Frame read_frame(const Screen& screen) {
  Frame f;
  f.at_ms = screen.cleared_at_ms;
  std::vector<std::string> lines = screen.lines();
  if (lines.size() < 2) {
    f.odd = true;
    return f;
  }
  f.hint = lines[0];
  f.hint_attr = screen.attr_of(lines[0]);
  f.distance_line = lines[1];
  f.distance_attr = screen.attr_of(lines[1]);
  const std::string label = "累计里程:";
  if (lines[1].rfind(label, 0) == 0) f.distance = std::stoi(lines[1].substr(label.size()));
  // The view's 14 rows of 20 cells follow the two lines and end the screen;
  // past the end of the course the two lines stand alone.
  const testing::MazeScreen view(screen, 14, 20, kLegend);
  if (view.found() && view.status().size() == 2 && view.below().empty())
    f.view = view.picture();
  else
    f.odd = lines.size() > 3 || !lines.back().empty();
  return f;
}

// Every frame the flight drew: the screens after the story's.
std::vector<Frame> frames(const Script& t) {
  std::vector<Frame> out;
  for (std::size_t i = 2; i < t.screens().size(); ++i) out.push_back(read_frame(t.screens()[i]));
  return out;
}

using JetpackTest = GameTest;

TEST_F(JetpackTest, RoutesEndOnTheWallTheyMeetOrAtTheEndOfTheCourse) {
  struct Case {
    const char* what;
    std::function<bool(int)> lift;
    int last_distance;  // of the last frame drawn
    int last_row;       // where the player is drawn in the last frame with a grid
    bool through;       // passed the end: the last frame has no grid
  } cases[] = {
      {"no key: sinks onto the floor", [](int) { return false; }, 7, 13, false},
      {"W throughout: up onto the ceiling", [](int) { return true; }, 2, 0, false},
      {"rows 1-4: the first pillar from the ceiling", [](int r) { return r >= 4; }, 87, 1, false},
      {"rows 9-12: the pillar on the floor", [](int r) { return r >= 12; }, 86, 12, false},
      {"rows 4-7: the pillar in the middle", [](int r) { return r >= 7; }, 93, 7, false},
      {"rows 3-6: the second pillar from the ceiling", [](int r) { return r >= 6; }, 97, 3, false},
      {"rows 8-11: between all four pillars", [](int r) { return r >= 11; }, 113, 10, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Script t;
    ScriptRun r(t);
    script_flight(t, plan(k.lift));
    ASSERT_TRUE(run([&] { case8(t); })) << t.utf8();
    std::vector<Frame> fs = frames(t);
    ASSERT_EQ(static_cast<int>(fs.size()), k.last_distance + 1) << "one frame per distance";
    EXPECT_EQ(t.waits(), 1) << "only the first frame waits for a key";
    for (int d = 0; d <= k.last_distance; ++d) {
      const Frame& f = fs[d];
      ASSERT_FALSE(f.odd) << d << "\n" << u8(t.screens()[d + 2].text());
      EXPECT_EQ(f.distance, d);
      EXPECT_EQ(f.distance_attr, 9);
      if (k.through && d == k.last_distance) {
        EXPECT_TRUE(f.view.empty()) << "past the end nothing more is drawn";
        continue;
      }
      ASSERT_EQ(f.view.size(), 14u) << d;
      int row = f.row();
      ASSERT_GE(row, 0) << d;
      // He always stands in the view's third column, his jet pack behind.
      EXPECT_EQ(f.view[row][2], 'P') << d;
      EXPECT_EQ(f.view[row][1], 'J') << d;
      // Every move is -3 or +1 rows and +1 column: the row keeps the
      // column's remainder by 4 (row 6, column 2 at the start).
      EXPECT_EQ(((row - (d + 2)) % 4 + 4) % 4, 0) << "distance " << d << " row " << row;
      if (d > 0) {
        int before = fs[d - 1].row();
        EXPECT_TRUE(row == before - 3 || row == before + 1) << d;
      }
    }
    const Frame& last_grid = fs[k.through ? k.last_distance - 1 : k.last_distance];
    EXPECT_EQ(last_grid.row(), k.last_row);
  }
  install(&s);
}

TEST_F(JetpackTest, TheLastScreenShowsTheDistance113AndNoGrid) {
  script_flight(s, plan([](int r) { return r >= 11; }));
  ASSERT_TRUE(run([&] { case8(s); }));
  EXPECT_EQ(s.text(), "既然这样,就给你上点小难度吧!\n累计里程:113\n") << s.screen().utf8();
  EXPECT_EQ(s.attr_of("累计里程:113"), 9);
  // 113 moves, each followed by 0.1 s; the story's 194 bytes at 30 ms each.
  std::vector<long> expected(194, 30);
  expected.insert(expected.end(), 113, 100);
  EXPECT_EQ(s.sleeps(), expected);
  EXPECT_EQ(s.now(), kStart + 113 * 100);
}

TEST_F(JetpackTest, TheViewShowsThePillarsAndNothingPastTheLastColumn) {
  script_flight(s, plan([](int r) { return r >= 11; }));
  ASSERT_TRUE(run([&] { case8(s); }));
  std::vector<Frame> fs = frames(s);
  ASSERT_EQ(fs.size(), 114u);
  // Distance 86: columns 86 to 105, the player on row 8 at column 88.
  const std::vector<std::string> pillars = {
      "XXXXXXXXXXXXXXXXXXXX",  //
      "..XX.........XXX....",  //
      "..XX.........XXX....",  //
      "..XX.........XXX....",  //
      "....................",  //
      "....................",  //
      "....................",  //
      "........XX..........",  //
      ".JP.....XX..........",  //
      "........XX..........",  //
      "..XX................",  //
      "..XX................",  //
      "..XX................",  //
      "XXXXXXXXXXXXXXXXXXXX",  //
  };
  EXPECT_EQ(fs[86].view, pillars);
  // At the start: the left wall in the first column, the player on row 6.
  const std::vector<std::string> start = {
      "XXXXXXXXXXXXXXXXXXXX", "X...................", "X...................", "X...................",
      "X...................", "X...................", "XJP.................", "X...................",
      "X...................", "X...................", "X...................", "X...................",
      "X...................", "XXXXXXXXXXXXXXXXXXXX",
  };
  EXPECT_EQ(fs[0].view, start);
  // The last two views reach one and two columns past the last one (129):
  // those cells show empty, the ceiling and the floor included.
  EXPECT_EQ(fs[111].view[0], "XXXXXXXXXXXXXXXXXXX.");
  EXPECT_EQ(fs[111].view[13], "XXXXXXXXXXXXXXXXXXX.");
  EXPECT_EQ(fs[112].view[0], "XXXXXXXXXXXXXXXXXX..");
  EXPECT_EQ(fs[112].view[13], "XXXXXXXXXXXXXXXXXX..");
  // The colours of a frame's cells.
  const Screen& f = s.screens()[2];
  EXPECT_EQ(f.attr_of("墙墙墙"), 10);  // the ceiling; the hint names a 墙 too
  EXPECT_EQ(f.attr_of("喷"), 9);
  EXPECT_EQ(f.attr_of("我"), 7);
}

TEST_F(JetpackTest, HintsChangeAfterDistances50And70) {
  script_flight(s, plan([](int r) { return r >= 11; }));
  ASSERT_TRUE(run([&] { case8(s); }));
  std::vector<Frame> fs = frames(s);
  ASSERT_EQ(fs.size(), 114u);
  for (int d = 0; d <= 113; ++d) {
    if (d <= 50) {
      EXPECT_EQ(fs[d].hint, "按W上升 碰到墙壁就会G") << d;
      EXPECT_EQ(fs[d].hint_attr, 13) << d;
    } else if (d <= 70) {
      EXPECT_EQ(fs[d].hint, "太棒了,看来你已经熟悉了基本操作!") << d;
      EXPECT_EQ(fs[d].hint_attr, 14) << d;
    } else {
      EXPECT_EQ(fs[d].hint, "既然这样,就给你上点小难度吧!") << d;
      EXPECT_EQ(fs[d].hint_attr, 9) << d;
    }
  }
}

TEST_F(JetpackTest, TheFirstFrameWaitsAndItsKeyCountsIfStillHeld) {
  struct Case {
    int key;
    int second_row;
  } cases[] = {{'W', 3}, {'S', 7}};
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    // A plain press: down 100 ms after the wait begins, up 50 ms later, so
    // the key that ended the wait is still held at the step.
    t.press(k.key);
    EXPECT_TRUE(run([&] { case8(t); })) << "one tap, then the floor";
    std::vector<Frame> fs = frames(t);
    ASSERT_GE(fs.size(), 2u);
    EXPECT_EQ(fs[0].row(), 6);
    EXPECT_EQ(fs[1].row(), k.second_row) << static_cast<char>(k.key);
    // Nothing moved until the press: the second frame comes 0.1 s after it.
    EXPECT_EQ(fs[1].at_ms, 194 * 30 + Script::kReactMs + 100);
  }
  install(&s);
}

TEST_F(JetpackTest, ARisePastRowZeroEndsTheFlightOnTheCeiling) {
  // A rise of three rows from row 1 or 2 would carry him above the grid; he
  // lands on row 0 instead, and that frame is the last, as any wall's is.
  struct Case {
    const char* what;
    std::vector<int> lifts;   // the frames that hold W
    std::vector<int> rows;    // the player's row in every frame drawn
  } cases[] = {
      {"from row 1", {0, 2, 3}, {6, 3, 4, 1, 0}},
      {"from row 2", {0, 3, 4}, {6, 3, 4, 5, 2, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Script t;
    ScriptRun r(t);
    std::vector<bool> up(120, false);
    for (int f : k.lifts) up[static_cast<std::size_t>(f)] = true;
    script_flight(t, up);
    ASSERT_TRUE(run([&] { case8(t); }));
    std::vector<Frame> fs = frames(t);
    ASSERT_EQ(fs.size(), k.rows.size()) << t.utf8();
    for (std::size_t d = 0; d < fs.size(); ++d) {
      ASSERT_EQ(fs[d].view.size(), 14u) << d;
      EXPECT_EQ(fs[d].row(), k.rows[d]) << d;
    }
    // The same last frame as a rise that meets the ceiling exactly: he is
    // drawn on it, and nothing follows.
    EXPECT_EQ(fs.back().view[0], "XJPXXXXXXXXXXXXXXXXX");
    EXPECT_EQ(t.screens().size(), 2 + fs.size()) << "no closing screen";
  }
  install(&s);
}

TEST_F(JetpackTest, HeldUpHeCannotFlyOverTheCourse) {
  // From row 3, W throughout: 0 is the ceiling, so first sink to 4, then
  // rise 4, 1 and onto the ceiling: the course cannot be passed above it.
  std::vector<bool> up(120, true);
  up[1] = false;
  script_flight(s, up);
  ASSERT_TRUE(run([&] { case8(s); }));
  std::vector<Frame> fs = frames(s);
  ASSERT_EQ(fs.size(), 5u) << s.utf8();
  EXPECT_EQ(fs.back().distance, 4);
  EXPECT_EQ(fs.back().row(), 0);
}

TEST_F(JetpackTest, CtrlZAndTheDifficultyChangeNothing) {
  auto fly = [](int difficulty, bool ctrl_z) {
    Script t;
    ScriptRun r(t);
    c[1] = difficulty;
    script_flight(t, plan([](int row) { return row >= 11; }));
    if (ctrl_z) t.hold({kVkControl, 'Z'}, kStart, 20000);
    case8(t);
    std::vector<std::string> texts;
    for (const Screen& sc : t.screens()) texts.push_back(sc.text());
    return texts;
  };
  const std::vector<std::string> normal = fly(2, false);
  ASSERT_EQ(normal.size(), 2u + 114u);
  EXPECT_EQ(fly(1, false), normal);
  EXPECT_EQ(fly(3, false), normal);
  EXPECT_EQ(fly(2, true), normal);
  install(&s);
}

TEST_F(JetpackTest, TheStoryPlaysAtEveryStartAndTheStateStaysAsItWas) {
  c[2] = 1;  // stories off: this level tells its story anyway
  cs[1] = 7;
  cs[2] = 1;
  coin = 120;
  ac[1] = 1;
  shop[0] = 1;
  for (int flight = 0; flight < 2; ++flight) {
    Script t;
    ScriptRun r(t);
    script_flight(t, plan([](int row) { return row >= 11; }));
    ASSERT_TRUE(run([&] { case8(t); }));
    const Screen& story = t.screens()[1];
    EXPECT_EQ(story.text(),
              "你来到了一个管道中,你试图向四周探索,却发现自己根本无法移动\n"
              "地上有一个喷气背包,你试图背上它,结果真的起飞了\n你决定继续向前探索...\n"
              "注意:由于喷气背包的加速度太大,起飞后你只要碰到墙就会被撞飞,按W上升\n")
        << story.utf8();
    EXPECT_EQ(story.attr_of("你来到了"), 13);
    EXPECT_EQ(t.clears(), 1 + 114) << "the story, then one screen per frame";
    EXPECT_TRUE(t.last_with("累计里程:113"));
  }
  install(&s);
  EXPECT_EQ(c[2], 1);
  EXPECT_EQ(cs[1], 7);
  EXPECT_EQ(cs[2], 1);
  EXPECT_EQ(coin, 120);
  EXPECT_EQ(ac[0] + ac[1] + ac[2], 1);
  EXPECT_EQ(shop[0], 1);
  EXPECT_EQ(saved(), "<none>");
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path())) << "nothing written";
}

#ifdef QIWEN_TERM_MODEL
// The flight drawn through the terminal output: every frame, sent as what
// changed since the one before, leaves the terminal showing what the frame
// drawn whole on a blank screen shows; on a terminal too small for it the
// lines wrap and the screen scrolls; on kitty 0.26.5, which loses a wide
// character that a deletion (DCH) slides into the cursor's column, the
// pillars stay whole.
TEST_F(JetpackTest, EveryFrameShowsOnTheTerminalAsTheWholeFrameDrawnOnABlankScreen) {
  const struct {
    int rows, cols;
    bool ambiguous_wide, kitty;
  } terminals[] = {{40, 100, false, false}, {40, 100, true, false}, {9, 30, false, false}, {40, 100, false, true}};
  for (const auto& k : terminals) {
    SCOPED_TRACE(std::to_string(k.rows) + "x" + std::to_string(k.cols) + (k.kitty ? " kitty" : ""));
    term::Mirror t(k.rows, k.cols, k.ambiguous_wide);
    if (k.kitty) t.terminal().lose_wide_under_delete();
    ScriptRun r(t);
    script_flight(t, plan([](int row) { return row >= 11; }));
    ASSERT_TRUE(run([&] { case8(t); }));
    EXPECT_EQ(t.mismatch(), "");
  }
  install(&s);
}
#endif

}  // namespace
}  // namespace qw
