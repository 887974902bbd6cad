// Every screen of the game at the window sizes players have: a screen that
// must be seen whole is drawn whole or, where the window is too small,
// replaced by the size line with the screen's own extent; a screen that
// flows is never replaced, its last lines (the footer and its keys) are the
// screen's end; and the screen's leaving key leaves it at every size. The
// screens are a table of data, walked once per language of the game.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "levels/maze.h"
#include "platform/screen_fit.h"
#include "shell/game.h"
#include "shell/lang.h"
#include "support/game_test.h"
#include "support/maze_test.h"

namespace qw {
namespace {

using testing::GameTest;
using testing::route;
using testing::u8;

struct Size {
  int cols, rows;
};
const Size kSizes[] = {{80, 30}, {80, 24}, {60, 20}, {40, 12}, {100, 40}};

// When the window gives a whole screen room again, for a screen nothing
// leaves (the flight): far past anything a screen does.
constexpr long long kRoomAt = 3600 * 1000;

enum Kind { flows, whole };

struct Row {
  const char* name;
  void (*setup)(Script&);     // the globals, the files, what the player does before
  void (*play)(Console&);     // the game's function that shows it
  const char* mark;           // a text it shows (GBK), which no screen before it shows
  Kind kind;
  Size needs;                 // whole: its extent
  const char* footer;         // flows: the text it ends with ("" any)
  // Pressed first (route()): a key this screen ignores, or one it may only
  // act on once it shows (never while the size line shows).
  const char* ignored;
  const char* leave;          // the presses that leave it (route()), "": nothing leaves
  bool returns;               // the function returns once it is left
  const char* label = nullptr;  // its name in the size table of docs/real-terminals.md (whole screens)
  const char* next = nullptr;   // a text of the screen its leaving key opens, where it does not return
};

// A notice page of 60 lines, and one of 256 KiB of banners.
std::string long_notice() {
  std::string t = "公告公告公告公告\n";
  for (int i = 0; i < 60; ++i) t += "第" + std::to_string(i) + "行公告\n";
  return t;
}
std::string huge_notice() { return "公告公告公告公告\n" + std::string(256 << 10, 'L'); }

// A story of 60 lines (a blank is a line break).
std::string long_story() {
  std::string t;
  for (int i = 0; i < 60; ++i) t += "第" + std::to_string(i) + "行 ";
  return t;
}

void none(Script&) {}
void stories_off(Script&) { c[2] = 1; }
// Ctrl+Z held a moment into the typing: the story is cut short.
void story_of(int level, Script& s) {
  cs[1] = level - 1;
  c[2] = 0;
  shop[0] = 1;
  s.hold({kVkControl, 'Z'}, 400, 100);
}

// Stories are cut short by Ctrl+Z, a key passes the line under them, and
// Ctrl+Z leaves the level's maze.
#define STORY(n, mark) \
  {"Level" #n "Story", [](Script& s) { story_of(n, s); }, case##n, mark, flows, {}, "", "", ". ^Z", true}
const Row kScreens[] = {
    {"Login", [](Script& s) { s.line("00000").line("0"); }, read, "离线登录", flows, {}, "是否允许游戏访问您的网络?(0否/1是)\n", "", "",
     true},
    {"MainMenu", [](Script& s) { s.line("00000").line("0"); }, [](Console&) { qw::main(); }, "请选择想要游玩的章节", whole, {47, 15}, "", ".", "9", false, "主菜单",
     "成就1:[数学天才!]"},
    {"NoticePageOne", none, [](Console& h) { notice(h); }, "第59行公告", flows, {}, "按任意键返回首页\n", "", ".", true},
    {"NoticePageTwo", [](Script& s) { s.press('A'); }, [](Console& h) { notice(h); }, "公告公告公告公告\n\n新", flows, {},
     "按任意键返回首页\n", "", ".", true},
    {"Shop", none, shop_list, "阿砾的良心商店", whole, {79, 21}, "", "", ".", true, "商店"},
    {"ControlPanel", none, [](Console& h) { ctrl(h, h); }, "控制台(第1页)", whole, {41, 12}, "", "", "B", true, "控制台"},
    {"Achievements", none, atimet, "成就列表(3)", flows, {}, "按任意键返回首页\n", "", ".", true},
    {"ChapterOneMenu", none, ch_case1, "如果想游玩关卡", whole, {65, 15}, "", ".", "B", true, "第一章的关卡菜单"},
    {"ChapterTwoMenu", none, ch_case2, "第八关", whole, {65, 8}, "", ".", "B", true, "第二章的关卡菜单"},
    STORY(1, "你重重"),
    STORY(2, "你的头"),
    STORY(3, "密码游"),
    STORY(4, "你发现自"),
    STORY(5, "你来到"),
    STORY(6, "你从黑"),
    STORY(7, "你乘坐"),
    {"Level1Maze", stories_off, case1, "我", whole, {36, 13}, "", ".", "^Z", true, "第一关"},
    {"Level2Maze", stories_off, case2, "墙", whole, {24, 15}, "", ".", "^Z", true, "第二关"},
    {"Level3Maze", stories_off, case3, "糖", whole, {44, 15}, "", ".", "^Z", true, "第三关"},
    {"Level4Maze", stories_off, case4, "电", whole, {30, 17}, "", ".", "^Z", true, "第四关"},
    {"Level5Maze", stories_off, case5, "??", whole, {60, 11}, "", ".", "^Z", true, "第五关"},
    {"Level6Maze", stories_off, case6, "我", whole, {30, 16}, "", ".", "^Z", true, "第六关"},
    {"Level7Maze", [](Script&) { c[2] = 1, shop[0] = 1; }, case7, "弹", whole, {60, 29}, "", ".", "^Z", true, "第七关"},
    // The end screens every level shares, with a story longer than any window.
    {"LossScreen", none, [](Console& h) { maze::end_screen(h, long_story(), "按任意键返回首页"); }, "第0行", flows, {},
     "第59行\n\n\n按任意键返回首页\n", "", ".", true},
    {"WinScreen", none, [](Console& h) { maze::win_screen(h, long_story(), 1, 10, "按任意键返回首页"); }, "第0行", flows,
     {}, "按任意键返回首页\n", "", ".", true},
    {"Flight", none, case8, "累计里程:0\n", whole, {40, 17}, "", "", "", true, "喷气背包"},
};
#undef STORY

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class ScreenFit : public GameTest, public ::testing::WithParamInterface<Row> {};

TEST_P(ScreenFit, WholeOrScrolledOrTheSizeLineAndItsLeavingKeyLeaves) {
  const Row& row = GetParam();
  // The same keys bring the same screens in every language: the screen is
  // found by its mark in 简体, and by its place among the screens in the
  // others, whose extent may be smaller than the original's, never larger.
  std::vector<std::size_t> place(std::size(kSizes));
  for (Language lang : {Language::zh_Hans, Language::zh_Hant, Language::en})
  for (std::size_t si = 0; si < std::size(kSizes); ++si) {
    const Size size = kSizes[si];
    const bool original = lang == Language::zh_Hans;
    SCOPED_TRACE(std::string(original ? "zh-Hans " : lang == Language::en ? "en " : "zh-Hant ") +
                 std::to_string(size.cols) + " x " + std::to_string(size.rows));
    struct Back {
      ~Back() { set_language(Language::zh_Hans); }
    } back;
    set_language(lang);
    // Fresh globals and a script of its own for each size.
    testing::Fresh f;
    Script& t = f.s;
    put_file("strings/notice1.nvx", long_notice());
    put_file("strings/notice2.nvx", huge_notice());
    t.window(size.rows, size.cols);
    row.setup(t);
    route(t, row.ignored);
    route(t, row.leave);
    if (!*row.leave) {
      t.resize(kRoomAt, 40, 100);
      t.hold({'X'}, kRoomAt + 1000, 50);  // once it shows: the flight's first key
    }
    bool returned = run([&] { row.play(t); });

    const Screen* shown = nullptr;
    if (original) {
      for (const Screen& sc : t.screens())
        if (sc.has(row.mark)) {
          shown = &sc;
          break;
        }
      ASSERT_NE(shown, nullptr) << t.utf8();
      place[si] = static_cast<std::size_t>(shown - t.screens().data());
    } else {
      ASSERT_LT(place[si], t.screens().size()) << t.utf8();
      shown = &t.screens()[place[si]];
    }
    if (row.kind == flows) {
      EXPECT_FALSE(shown->whole);
      EXPECT_TRUE(shown->size_lines.empty()) << "a screen that flows scrolls";
      std::string text = shown->text();
      std::string footer = row.footer;
      if (original && !footer.empty()) {
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), footer.size())), footer) << u8(text.substr(0, 200));
      }
    } else {
      EXPECT_TRUE(shown->whole);
      Extent e;
      e.add(shown->text());
      if (original) {
        EXPECT_EQ(e.cols(), row.needs.cols);
        EXPECT_EQ(e.rows(), row.needs.rows);
      } else {
        EXPECT_LE(e.cols(), 80);
        EXPECT_LE(e.rows(), row.needs.rows) << u8(shown->text());
      }
      if (e.fits(size.rows, size.cols)) {
        EXPECT_TRUE(shown->size_lines.empty());
      } else {
        ASSERT_FALSE(shown->size_lines.empty()) << "never drawn cut";
        EXPECT_EQ(shown->size_lines.front(), size_line(e.cols(), e.rows(), size.cols, size.rows));
      }
    }
    EXPECT_EQ(returned, row.returns) << "its leaving key leaves it\n" << t.utf8();
    if (row.next) {
      bool opened = false;
      for (const Screen& sc : t.screens()) opened = opened || (&sc > shown && sc.has(tr(row.next)));
      EXPECT_TRUE(opened) << "its key opens the next screen\n" << t.utf8();
    }
  }
}

// The size table of docs/real-terminals.md is what these screens measure,
// and the notice pages as shipped (they flow; the table says what shows
// them without scrolling). Prints the table it measured.
TEST(ScreenSizes, TheDocsTableIsWhatTheScreensMeasure) {
  Script outer;  // (each screen runs on a script of its own)
  ScriptRun installed(outer);
  std::vector<std::string> rows;
  auto row = [&rows](const std::string& label, const Extent& e) {
    rows.push_back("  | " + label + " | " + std::to_string(e.cols()) + " × " + std::to_string(e.rows()) + " |");
  };
  for (const Row& r : kScreens) {
    if (!r.label) continue;
    testing::Fresh f;
    r.setup(f.s);
    route(f.s, r.ignored);
    route(f.s, r.leave);
    try {
      r.play(f.s);
    } catch (const ScriptEnd&) {
    }
    const Screen* sc = f.s.last_with(r.mark);
    ASSERT_NE(sc, nullptr) << r.name;
    Extent e;
    e.add(sc->text());
    row(r.label, e);
  }
  for (int page : {1, 2}) {  // the shipped pages, from the source tree
    testing::Fresh f;
    if (page == 2) f.s.press('A');
    f.s.press('X');
    notice(f.s);
    Extent e;
    e.add(f.s.screens()[page].text());
    row(page == 1 ? "公告第一页" : "公告第二页", e);
  }
  std::string measured;
  for (const std::string& r : rows) measured += u8(r) + "\n";
  std::printf("%s", measured.c_str());

  std::ifstream doc("docs/real-terminals.md");
  ASSERT_TRUE(doc) << "run from the source tree";
  std::string documented, line;
  while (std::getline(doc, line))
    for (const std::string& r : rows)
      if (line == u8(r)) documented += line + "\n";
  EXPECT_EQ(documented, measured) << "docs/real-terminals.md's size table, as measured";
}

// The measure itself: cells per byte, lines wrapped at the console's width,
// the cursor's row, and the bytes coming in several writes.
TEST(Extent, MeasuresTheWidestLineAndTheRowsWithTheCursorsRow) {
  struct Case {
    const char* what;
    std::vector<std::string> writes;
    int cols, rows;
  };
  const std::string w80(80, 'x');
  const Case cases[] = {
      {"nothing drawn: the cursor's row", {""}, 0, 1},
      {"one line", {"abc"}, 3, 1},
      {"lines ended: the cursor on the row after", {"abc\nde\n"}, 3, 3},
      {"a GBK character is two cells", {"\xb9\xab\xb8\xe6"}, 4, 1},
      {"a lone lead byte at the end is one", {"a\xb9"}, 2, 1},
      {"a control character shows as one mark", {"a\x07"}, 2, 1},
      {"a tab to the next stop of 8", {"ab\tc"}, 9, 1},
      {"a carriage return starts the line again", {"abcdef\rxy"}, 6, 1},
      {"the console's width is one row", {w80}, 80, 1},
      {"a cell more wraps into a second", {w80 + "x"}, 80, 2},
      {"two rows' worth, and one more", {w80 + w80 + "x\n"}, 80, 4},
      {"a wide line among short ones", {"ab\n" + w80 + w80 + "\ncd"}, 80, 4},
      {"in pieces: a line goes on across writes", {"ab", "cd\n", "e"}, 4, 2},
      {"in pieces: the widest line is the last one", {"a\n", "bc", "d"}, 3, 2},
  };
  for (const Case& c : cases) {
    Extent e;
    for (const std::string& w : c.writes) e.add(w);
    EXPECT_EQ(std::make_pair(e.cols(), e.rows()), std::make_pair(c.cols, c.rows)) << c.what;
  }
  Extent e;
  e.add(std::string(23, '\n') + std::string(80, 'x'));  // 80 x 24
  EXPECT_TRUE(e.fits(24, 80)) << "a screen the window's size fits";
  EXPECT_FALSE(e.fits(23, 80));
  EXPECT_FALSE(e.fits(24, 79));
  e.reset();
  EXPECT_EQ(std::make_pair(e.cols(), e.rows()), std::make_pair(0, 1)) << "a clear";
}

// The scripted console sees a resize that comes during a wait for a key
// when it comes, not at the press after it: a whole screen that no longer
// fits shows its size line there, and only its leaving key ends the wait.
TEST(ScriptWindow, AResizeDuringAWaitIsSeenWhenItComes) {
  struct Case {
    const char* name;
    int rows, cols;          // the window from 1000 ms on
    long long ended_at;      // when the second wait ends
    std::size_t size_lines;
  } cases[] = {
      {"shrunk: the size line, the D not the game's, X leaves", 10, 80, 2000, 1},
      {"grown: the D is the game's", 50, 100, 1500, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Script t;
    t.window(40, 100);
    t.resize(1000, k.rows, k.cols);
    t.press('A');
    t.hold({'D'}, 1500, 50);
    t.hold({'X'}, 2000, 50);
    t.clear();
    t.whole(Leaves::key('X'));
    for (int i = 0; i < 20; ++i) t.write("row\n");
    t.wait_key();
    EXPECT_EQ(t.now(), Script::kReactMs) << "the first wait: the window still 40 x 100";
    t.wait_key();
    EXPECT_EQ(t.now(), k.ended_at);
    ASSERT_EQ(t.screen().size_lines.size(), k.size_lines);
    if (k.size_lines) {
      EXPECT_EQ(t.screen().size_lines[0], size_line(3, 21, 80, 10));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenFit, ::testing::ValuesIn(kScreens), testing::row_name<Row>);

}  // namespace
}  // namespace qw
