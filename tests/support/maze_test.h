// Helpers for playing the maze levels through the scripted console: routes
// written as key strings, the usual end screens as runs of (attribute, text),
// and a fixture that plays a route to its end and checks what it left. The
// grid of a turn is read with MazeScreen (support/maze_screen.h).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted/scripted.h"
#include "support/game_test.h"
#include "support/maze_screen.h"
#include "support/screens.h"

namespace qw::testing {

// Presses a route, one press per character: letters and digits are their
// keys, "." a key no level reads (X: the "any key" of a story or an end
// screen, or a turn that passes), "^Z" is Ctrl+Z, and "(...)" holds the keys
// inside together, as in "(DS)" or "(A^Z)" (up to four keys). Blanks only
// group a route into readable pieces.
void route(Script& s, std::string_view keys);

// A story as the typewriter writes it: blanks become line breaks and the
// stars go; without the closing line break, which is plain.
std::string typed(std::string_view story);

// The usual end screens. A story, then a line break and a closing line
// (plain after the typewriter).
Runs failed(std::string_view story, std::string_view closing);
// A story, then the award line of a first win and, where the level has one,
// the closing line in the award colour.
Runs first_won(std::string_view story, int coins, std::string_view closing = {});
// A story on a replay: no award; the closing line plain.
Runs replayed(std::string_view story, std::string_view closing = {});

// Whether a screen is a turn screen of levels 1 to 3: a hint of one or two
// lines, a blank line, the grid, nothing after it.
bool is_turn(const Screen& screen, int rows, int cols);

// Table rows are named by their `name` member in test names (and, with a
// PrintTo beside the row type, in failure messages).
template <typename Row>
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

// What a play of a level leaves: its last screen and the state after.
struct After {
  Runs screen;
  int progress, coins;
  const char* saved;  // the save file's content, "<none>" for no file
};

// One entry into a level: the globals the intro and the reward look at, and
// what the play leaves.
struct Entry {
  const char* name;
  int progress, stories, coins;
  bool intro;  // whether the intro is shown
  After after;
};
inline void PrintTo(const Entry& row, std::ostream* os) { *os << row.name; }

// A turn on which the player leaves with Ctrl+Z.
struct Leave {
  int difficulty;
  std::string keys;
};

using Level = void (*)(Console&);

class LevelTest : public GameTest {
 protected:
  // Plays `keys` (and the lines the script holds) from the start of the
  // level with the globals as set, and checks that the level ends with the
  // last key, and what it leaves.
  void expect_end(Level level, std::string_view keys, const After& after);

  // With the intro's key before `keys` when it is due: whether the intro
  // (the screen showing `needle`) came, as `intro`, then as expect_end.
  void expect_entry(Level level, const Entry& e, std::string_view keys, std::string_view needle, const Runs& intro);

  // Each case from fresh globals (at `progress`, stories off): the level
  // returns at the case's last key, its turn screen the last thing written,
  // and nothing is paid or written.
  void expect_leaves(Level level, int progress, int rows, int cols, const std::vector<Leave>& cases);
};

// A fresh start inside one test, for a table of cases: the globals reset, no
// save file, and a script of its own installed as con() until it goes.
class Fresh {
 public:
  Fresh();
  ~Fresh();
  Fresh(const Fresh&) = delete;
  Fresh& operator=(const Fresh&) = delete;

  Script s;  // run it with the fixture's run()

 private:
  Console* before_;
};

// The first frame of `level` on each difficulty (stories off, from fresh
// globals), every cell painted (MazeScreen::painted), against the picture
// wanted for that difficulty.
struct FirstFrame {
  int difficulty;
  std::vector<std::string> picture;
};
void expect_first_frames(Level level, int rows, int cols, const std::vector<MazeScreen::Paint>& paints,
                         const std::vector<FirstFrame>& frames);

}  // namespace qw::testing
