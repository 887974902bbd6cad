#include "support/maze_test.h"

#include <filesystem>
#include <stdexcept>

#include "shell/state.h"

namespace qw::testing {

void route(Script& s, std::string_view keys) {
  std::vector<int> held;
  bool together = false;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const char ch = keys[i];
    if (ch == ' ') continue;  // groups a route into readable pieces
    if (ch == '(') {
      together = true;
      continue;
    }
    if (ch == '^' && i + 1 < keys.size()) {
      held.push_back(kVkControl);
      held.push_back(static_cast<unsigned char>(keys[++i]));
    } else if (ch == '.') {
      held.push_back('X');  // a key no level reads: the turn passes
    } else if (ch != ')') {
      held.push_back(static_cast<unsigned char>(ch));
    } else {
      together = false;
    }
    if (together) continue;
    switch (held.size()) {
      case 1: s.press({held[0]}); break;
      case 2: s.press({held[0], held[1]}); break;
      case 3: s.press({held[0], held[1], held[2]}); break;
      case 4: s.press({held[0], held[1], held[2], held[3]}); break;
      default: throw std::invalid_argument("a route press holds one to four keys");
    }
    held.clear();
  }
}

std::string typed(std::string_view story) {
  std::string out;
  for (char ch : story) {
    if (ch == ' ')
      out += '\n';
    else if (ch != '*')
      out += ch;
  }
  return out;
}

namespace {
// A plain pointer, so that test tables built at start-up can use it.
constexpr const char* kAward = "恭喜获得:[金币]x";
}

Runs failed(std::string_view story, std::string_view closing) {
  return {{13, typed(story)}, {7, "\n\n" + std::string(closing) + "\n"}};
}

Runs first_won(std::string_view story, int coins, std::string_view closing) {
  std::string award = std::string(kAward) + std::to_string(coins) + "\n";
  if (!closing.empty()) award += "\n" + std::string(closing) + "\n";
  return {{13, typed(story)}, {7, "\n\n"}, {6, award}};
}

Runs replayed(std::string_view story, std::string_view closing) {
  std::string rest = "\n";
  if (!closing.empty()) rest += "\n" + std::string(closing) + "\n";
  return {{13, typed(story)}, {7, rest}};
}

bool is_turn(const Screen& screen, int rows, int cols) {
  const MazeScreen turn(screen, rows, cols);
  const std::vector<std::string>& hint = turn.status();
  return turn.found() && turn.below().empty() &&
         ((hint.size() == 2 && hint[1].empty()) || (hint.size() == 3 && hint[2].empty()));
}

void LevelTest::expect_end(Level level, std::string_view keys, const After& after) {
  route(s, keys);
  ASSERT_TRUE(run([&] { level(s); })) << "the level did not end\n" << s.utf8();
  EXPECT_EQ(s.presses_left(), 0u) << "the level ended before the route did\n" << s.utf8();
  EXPECT_EQ(show(s.screen()), show(after.screen));
  EXPECT_EQ(cs[1], after.progress);
  EXPECT_EQ(coin, after.coins);
  EXPECT_EQ(saved(), after.saved);
}

void LevelTest::expect_entry(Level level, const Entry& e, std::string_view keys, std::string_view needle,
                             const Runs& intro) {
  cs[1] = e.progress;
  c[2] = e.stories;
  coin = e.coins;
  expect_end(level, (e.intro ? "." : "") + std::string(keys), e.after);
  const Screen* shown = s.last_with(needle);
  if (e.intro) {
    ASSERT_NE(shown, nullptr) << s.utf8();
    EXPECT_EQ(show(*shown), show(intro));
  } else {
    EXPECT_EQ(shown, nullptr) << shown->utf8();
  }
}

void LevelTest::expect_leaves(Level level, int progress, int rows, int cols, const std::vector<Leave>& cases) {
  for (const Leave& k : cases) {
    SCOPED_TRACE(k.keys);
    Fresh f;
    c[1] = k.difficulty;
    c[2] = 1;
    cs[1] = progress;
    route(f.s, k.keys);
    ASSERT_TRUE(run([&] { level(f.s); })) << f.s.utf8();
    EXPECT_EQ(f.s.presses_left(), 0u);
    EXPECT_TRUE(is_turn(f.s.screen(), rows, cols)) << "the last screen is the turn's own\n" << f.s.utf8();
    EXPECT_EQ(cs[1], progress);
    EXPECT_EQ(coin, 0);
    EXPECT_EQ(saved(), "<none>");
  }
}

Fresh::Fresh() : before_(&con()) {
  reset_state();
  std::error_code ec;
  std::filesystem::remove(kSaveFile, ec);
  install(&s);
}

Fresh::~Fresh() { install(before_); }

void expect_first_frames(Level level, int rows, int cols, const std::vector<MazeScreen::Paint>& paints,
                         const std::vector<FirstFrame>& frames) {
  for (const FirstFrame& f : frames) {
    SCOPED_TRACE(f.difficulty);
    Fresh fresh;
    c[1] = f.difficulty;
    c[2] = 1;
    try {
      level(fresh.s);
      ADD_FAILURE() << "the level ended without a key";
    } catch (const ScriptEnd&) {
    }
    EXPECT_EQ(MazeScreen(fresh.s.screen(), rows, cols).painted(paints), f.picture);
  }
}

}  // namespace qw::testing
