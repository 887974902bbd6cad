// The terminal's output path as a pure function: attributes to SGR, GBK to
// UTF-8 (invalid and cut input), clearing by overwriting, the message box.
#include "platform/term/term_output.h"

#include <gtest/gtest.h>

#include "platform/posix/charset.h"
#include "platform/text.h"

namespace qw::term {
namespace {

// The sources' string literals are GBK; what the terminal gets is UTF-8.
std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

const std::string kBegin = "\x1b[?2026h", kEnd = "\x1b[?2026l";

std::string take(TermOutput& o) {
  std::string f;
  o.take(f);
  return f;
}

// What a frame carries between its synchronized-output brackets.
std::string body(TermOutput& o) {
  std::string f = take(o);
  if (f.empty()) return f;
  EXPECT_EQ(f.substr(0, kBegin.size()), kBegin);
  EXPECT_EQ(f.substr(f.size() - kEnd.size()), kEnd);
  return f.substr(kBegin.size(), f.size() - kBegin.size() - kEnd.size());
}

TEST(Sgr, MapsConsoleAttributesToTheSixteenColours) {
  struct Case {
    int attr;
    const char* sgr;
  } cases[] = {
      {7, "\x1b[0m"},          // plain: the terminal's own colours
      {1, "\x1b[0;34m"},       // blue
      {2, "\x1b[0;32m"},       // green
      {3, "\x1b[0;36m"},       // cyan
      {4, "\x1b[0;31m"},       // red
      {5, "\x1b[0;35m"},       // purple
      {6, "\x1b[0;33m"},       // dark yellow
      {8, "\x1b[0;90m"},       // grey: bright black
      {9, "\x1b[0;94m"},       // bright blue
      {12, "\x1b[0;91m"},      // bright red
      {13, "\x1b[0;95m"},      // pink
      {14, "\x1b[0;93m"},      // bright yellow
      {15, "\x1b[0;97m"},      // bright white
      {0, "\x1b[0;30m"},       // black
      {0x17, "\x1b[0;44m"},    // plain on blue
      {0x1F, "\x1b[0;97;44m"}, // bright white on blue
      {0x4E, "\x1b[0;93;41m"}, // bright yellow on red
      {0xC0, "\x1b[0;30;101m"},// black on bright red
  };
  for (const Case& c : cases) EXPECT_EQ(sgr(c.attr), c.sgr) << c.attr;
}

TEST(TermOutput, WritesAnEscapeOnlyWhenTheAttributeChanges) {
  TermOutput o(true);
  o.set_attr(12);
  o.write("a");
  o.set_attr(12);
  o.write("b");
  o.set_attr(7);   // no text in plain: nothing to show it for
  o.set_attr(12);
  o.write("c");
  o.set_attr(2);
  o.write("d");
  EXPECT_EQ(body(o), "\x1b[0;91mabc\x1b[0;32md");
  o.set_attr(2);
  o.write("e");
  EXPECT_EQ(body(o), "e") << "the terminal still has green";
}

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
  TermOutput o(true);
  o.set_attr(13);
  o.write("ab\xC4");
  EXPECT_EQ(body(o), "\x1b[0;95mab" + U(u8"\uFFFD"));
  o.write("x");  // a byte that could trail it
  EXPECT_EQ(body(o), "x") << "the next text is not taken for its trail";
}

TEST(TermOutput, ShowsInvalidAndControlBytesAsMarks) {
  TermOutput o(true);
  o.set_attr(7);
  o.write("a\x1b[2Jb\xFF\n");  // no escape from the game's text reaches the terminal
  EXPECT_EQ(body(o), "\x1b[0ma" + U(u8"\uFFFD") + "[2Jb" + U(u8"\uFFFD") + "\r\n");
  o.write("\xC4\n");  // a lead byte before a line break has no trail
  EXPECT_EQ(body(o), U(u8"\uFFFD") + "\r\n");
}

TEST(TermOutput, PassesGbkUnchangedOnAGbkLocale) {
  TermOutput o(false);
  o.set_attr(7);
  o.write("新·奇纹");
  o.write("\xC4\xE3" "\xFF" "x");
  EXPECT_EQ(body(o), "\x1b[0m新·奇纹你?x");
}

TEST(TermOutput, AClearOverwritesTheOldScreenAndErasesTheRestAtTheFlush) {
  TermOutput o(true);
  o.set_size(24, 80);
  o.set_attr(7);
  o.write("old\n");
  take(o);
  o.clear();
  o.write("ab\ncd");
  // Home, each line erased past its end, the rest below erased once.
  EXPECT_EQ(body(o), "\x1b[Hab\x1b[K\r\ncd\x1b[J");
  o.write("e\nf");
  EXPECT_EQ(body(o), "e\r\nf") << "after the first flush the rest is blank already";
}

TEST(TermOutput, ALineAsWideAsTheTerminalKeepsItsLastCell) {
  TermOutput o(true);
  o.set_size(24, 4);
  o.set_attr(7);
  o.clear();
  o.write("墙墙\nab\n");
  // Erasing at the right edge would take the last cell: the full line gets none.
  EXPECT_EQ(body(o), "\x1b[H\x1b[0m" + U(u8"墙墙") + "\r\nab\x1b[K\r\n\x1b[J");
}

TEST(TermOutput, ErasesWithThePlainBackground) {
  TermOutput o(true);
  o.clear();
  o.set_attr(0x1F);
  o.write("x\n");
  o.write("y");
  EXPECT_EQ(body(o), "\x1b[H\x1b[0;97;44mx\x1b[0m\x1b[K\r\n\x1b[0;97;44my\x1b[0m\x1b[J");
}

TEST(TermOutput, ATallScreenStillEndsWithItsLastRowsWhole) {
  // More lines than rows: the terminal scrolls, every line was written whole
  // and erased to its end, so the last rows on the screen are the frame's.
  TermOutput o(true);
  o.set_size(3, 20);
  o.set_attr(7);
  o.clear();
  for (int i = 0; i < 5; ++i) o.write("row" + std::to_string(i) + "\n");
  std::string f = body(o);
  EXPECT_EQ(f, "\x1b[H\x1b[0mrow0\x1b[K\r\nrow1\x1b[K\r\nrow2\x1b[K\r\nrow3\x1b[K\r\nrow4\x1b[K\r\n\x1b[J");
}

TEST(TermOutput, AMessageBoxIsDrawnOverTheScreenWhichComesBackAfter) {
  TermOutput o(true);
  o.set_size(24, 80);
  o.clear();
  o.set_attr(14);
  o.write("菜单\n");
  o.set_attr(7);
  o.write("第二行");
  take(o);

  o.box("敬请期待", "该功能暂未实现,敬请期待!");
  std::string box = take(o);
  EXPECT_NE(box.find(U(u8"敬请期待")), std::string::npos);
  EXPECT_NE(box.find(U(u8"该功能暂未实现,敬请期待!")), std::string::npos);
  EXPECT_NE(box.find(U(u8"[ 确定 ]")), std::string::npos);
  EXPECT_EQ(box.find("\x1b[J"), std::string::npos) << "the box erases nothing";

  o.redraw();
  EXPECT_EQ(body(o), "\x1b[H\x1b[0;93m" + U(u8"菜单") + "\x1b[K\r\n\x1b[0m" + U(u8"第二行") + "\x1b[J");
  o.write("!");
  EXPECT_EQ(body(o), "!") << "the game's attribute is in force again";
}

TEST(TermOutput, AnEchoedLineIsPartOfTheScreen) {
  TermOutput o(true);
  o.clear();
  o.set_attr(7);
  o.write("code:");
  take(o);
  o.echoed("00000");
  o.redraw();
  // The attribute is sent again: a redraw makes no guess at the terminal's.
  EXPECT_EQ(body(o), "\x1b[H\x1b[0mcode:00000\x1b[K\r\n\x1b[J");
}

TEST(Charset, KnowsTheNamesOfTheGbkFamily) {
  for (const char* yes : {"GBK", "gbk", "GB18030", "gb2312", "EUC-CN", "euc_cn", "CP936"})
    EXPECT_TRUE(charset_is_gbk(yes)) << yes;
  for (const char* no : {"UTF-8", "utf8", "ANSI_X3.4-1968", "BIG5", ""}) EXPECT_FALSE(charset_is_gbk(no)) << no;
}

}  // namespace
}  // namespace qw::term
