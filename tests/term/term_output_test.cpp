// The game's side of the output: text into cells (wrapping, marks for what
// is invalid, GBK to UTF-8), the cursor, sizes, the message box. What a
// frame shows is read back through the terminal model (tests/term/model).
#include "platform/term/term_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/posix/charset.h"
#include "platform/text.h"
#include "term/output_fixture.h"

namespace qw::term {
namespace {

using namespace fixture;

TEST(GbkToUtf8, ConvertsAndMarksWhatIsInvalid) {
  struct Case {
    const char* name;
    std::string gbk;
    std::string utf8;
  } cases[] = {
      {"text", "新·奇纹迷阵录 ok", U(u8"新·奇纹迷阵录 ok")},
      {"empty", "", ""},
      {"lone trail-range byte", "a\x80" "b", U(u8"a\uFFFDb")},
      {"0xFF", "\xFF" "你", U(u8"\uFFFD你")},
      {"lead then a blank", "\xC4 a", U(u8"\uFFFD a")},
      {"lead then a letter: a character", "\xC4" "a", U(u8"腶")},
      {"lead then DEL", "\xC4\x7F", U(u8"\uFFFD\x7F")},
      {"undefined pair", "\xA2\xA0" "x", U(u8"\uFFFDx")},
      {"lead cut at the end", "ab\xC4", "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(gbk_to_utf8(c.gbk), c.utf8) << c.name;
}

TEST(TermOutput, ShowsALeadByteLeftWithoutItsTrailAsAMark) {
  // Console::write holds a lead byte back until its trail comes; what
  // reaches the output ending in one is a character cut short.
  Term t;
  t.put(13, "ab\xC4");
  t.frame();
  EXPECT_EQ(t.shown.text(0), "ab?");
  t.out.write("x");  // a byte that could trail it
  t.frame();
  EXPECT_EQ(t.shown.text(0), "ab?x") << "the next text is not taken for its trail";
}

TEST(TermOutput, ShowsInvalidAndControlBytesAsMarks) {
  Term t;
  t.put(7, "a\x1b[2Jb\xFF\n");  // no escape from the game's text reaches the terminal
  t.out.write("\xC4\n");        // a lead byte before a line break has no trail
  t.out.write("c\x07" "d");
  std::string f = t.frame();
  EXPECT_EQ(f.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(f.find('\x07'), std::string::npos);
  EXPECT_EQ(t.shown.text(0), "a?[2Jb?");
  EXPECT_EQ(t.shown.text(1), "?");
  EXPECT_EQ(t.shown.text(2), "c?d");
}

TEST(TermOutput, PassesGbkUnchangedOnAGbkLocale) {
  TermOutput o(false);
  o.set_size(24, 80);
  o.cursor(false);
  std::string f;
  o.take(f);
  o.write("新·奇纹");
  o.write("\xC4\xE3" "\xFF" "x");
  f.clear();
  o.take(f);
  // "·" is ambiguous in width there too (luit draws it one cell): it keeps
  // its two cells whatever the terminal does, as on a UTF-8 terminal.
  EXPECT_EQ(body(f), "新\x1b[C \b\b·\x1b[5G奇纹你?x");
}

TEST(TermOutput, ALineAsWideAsTheTerminalKeepsItsLastCell) {
  Term t(24, 4);
  t.put(7, "墙墙\nab\n");
  t.frame();
  EXPECT_EQ(t.shown.text(0), U(u8"墙墙"));
  EXPECT_EQ(t.shown.text(1), "ab") << "a full row and its line break end one row, as on the terminal";
  t.out.clear();
  t.put(7, "墙墙abcd\n");  // wraps
  t.frame();
  EXPECT_EQ(t.shown.text(0), U(u8"墙墙"));
  EXPECT_EQ(t.shown.text(1), "abcd");
  EXPECT_EQ(t.out.pos(), (Pos{2, 0}));
}

TEST(TermOutput, ATallScreenEndsWithItsLastRows) {
  // More lines than rows: the grid scrolls as the terminal would, and the
  // frame shows its last rows.
  Term t(3, 20);
  for (int i = 0; i < 5; ++i) t.put(7, "row" + std::to_string(i) + "\n");
  t.frame();
  EXPECT_EQ(t.shown.text(0), "row3");
  EXPECT_EQ(t.shown.text(1), "row4");
  EXPECT_EQ(t.shown.text(2), "");
  EXPECT_EQ(t.out.scrolled(), 3);
  EXPECT_EQ(t.out.scrolled(), 0) << "counted since the last call";
}

TEST(TermOutput, ALineEditorMovesErasesAndKnowsWhereItIs) {
  Term t(4, 10);
  t.put(7, "code:");
  EXPECT_EQ(t.out.pos(), (Pos{0, 5}));
  t.out.write("12345");
  EXPECT_EQ(t.out.pos(), (Pos{0, 10})) << "the row is full: the next character goes to the next row";
  t.out.write("6");
  EXPECT_EQ(t.out.pos(), (Pos{1, 1}));
  t.frame();
  t.out.move_to({0, 7});
  t.out.erase_to_end();
  t.out.write("x");
  EXPECT_EQ(t.out.pos(), (Pos{0, 8}));
  t.frame();
  EXPECT_EQ(t.shown.text(0), "code:12x");
  EXPECT_EQ(t.shown.text(1), "6");
  t.out.move_to({9, 99});
  EXPECT_EQ(t.out.pos(), (Pos{3, 10})) << "clamped to the screen";
}

TEST(TermOutput, TheCursorEndsWhereTheTextGoesOn) {
  Term t(4, 10);
  t.out.cursor(true);
  t.put(7, "code:");
  t.frame();
  EXPECT_EQ(t.shown.row(), 0);
  EXPECT_EQ(t.shown.col(), 5);
  EXPECT_TRUE(t.shown.cursor_visible());
  t.out.write("abcde");  // the row is full
  t.frame();
  EXPECT_EQ(t.shown.row(), 1);
  EXPECT_EQ(t.shown.col(), 0);
}

TEST(TermOutput, KeepsItsGridsWithinABoundWhateverSizeTheTerminalClaims) {
  // The size comes from the terminal (TIOCGWINSZ: up to 65535 x 65535).
  struct Case {
    int rows, cols, want_rows, want_cols;
  } cases[] = {
      {65535, 65535, TermOutput::kMaxRows, TermOutput::kMaxCols},
      {40, 100000, 40, TermOutput::kMaxCols},
      {0, 0, 24, 80},
      {-3, 10, 24, 80},
  };
  for (const Case& c : cases) {
    TermOutput o(true);
    o.set_size(c.rows, c.cols);
    EXPECT_EQ(o.rows(), c.want_rows) << c.rows << "x" << c.cols;
    EXPECT_EQ(o.cols(), c.want_cols) << c.rows << "x" << c.cols;
  }
}

TEST(TermOutput, ANewSizeKeepsWhatFits) {
  Term t(5, 20);
  t.put(7, "abcdefghij\n迷阵迷阵迷\nxyz");
  t.frame();
  t.out.set_size(2, 9);
  TermModel small(2, 9, false);
  std::string f;
  t.out.take(f);
  small.feed(f);
  EXPECT_EQ(small.text(0), "abcdefghi");
  EXPECT_EQ(small.text(1), U(u8"迷阵迷阵")) << "no half character at the new edge";
}

TEST(TermOutput, AMessageBoxIsDrawnOverTheScreenWhichComesBackAfter) {
  Term t;
  t.put(14, "菜单\n");
  t.put(7, "第二行");
  t.frame();
  std::string before = t.shown.dump();

  t.out.box("敬请期待", "该功能暂未实现,敬请期待!");
  std::string box = t.frame();
  EXPECT_EQ(box.find("\x1b[J"), std::string::npos) << "the box erases nothing";
  EXPECT_EQ(t.shown.text(0), U(u8"菜单")) << "the screen around it stays";
  std::string all;
  for (int r = 0; r < 24; ++r) all += t.shown.text(r) + "\n";
  EXPECT_NE(all.find(U(u8"敬请期待")), std::string::npos);
  EXPECT_NE(all.find(U(u8"该功能暂未实现,敬请期待!")), std::string::npos);
  EXPECT_NE(all.find(U(u8"[ 确定 ]")), std::string::npos);

  t.out.redraw();
  t.frame();
  EXPECT_EQ(t.shown.dump(), before);
  t.out.write("!");
  EXPECT_EQ(t.frame(), "!") << "the game's attribute and cursor are in force again";
}

TEST(TermOutput, AWideCharacterHalfWrittenOverLeavesNoBrokenHalf) {
  // Most terminals blank the other half of a wide character written over,
  // not all: the output writes that half again either way.
  for (bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "the terminal leaves a broken half" : "the terminal blanks it");
    Term t(3, 10);
    if (broken) t.shown.leave_broken_halves();
    t.put(7, "墙墙墙");
    t.frame();
    t.out.move_to({0, 0});
    t.out.write("a");      // over the left half of the first
    t.out.move_to({0, 5});
    t.out.write("b");      // over the right half of the third
    t.frame();
    EXPECT_EQ(t.shown.text(0), U(u8"a 墙 b"));
  }
}

TEST(Charset, KnowsTheNamesOfTheGbkFamily) {
  for (const char* yes : {"GBK", "gbk", "GB18030", "gb2312", "EUC-CN", "euc_cn", "CP936"})
    EXPECT_TRUE(charset_is_gbk(yes)) << yes;
  for (const char* no : {"UTF-8", "utf8", "ANSI_X3.4-1968", "BIG5", ""}) EXPECT_FALSE(charset_is_gbk(no)) << no;
}

}  // namespace
}  // namespace qw::term
