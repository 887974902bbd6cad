// The notice board: loading, the title, the body's markers (and characters
// whose trail byte looks like one), paging.
#include "shell/game.h"
#include "shell_support.h"
#include "support/game_test.h"

namespace qw {
namespace {

using testing::GameTest;
using testing::show;
using testing::u8;

using NoticeTest = GameTest;

// The body already ends its last line, so the break in front leaves an empty line above the keys.
const char kFooter[] = "\n<- A 上一页 | 下一页 D ->\n按任意键返回首页\n";
// Two bytes a character in GBK and the line break fill exactly the 17 bytes the board takes as its
// title, so anything appended to this is body from its first byte.
const char kTitle[] = "测试公告标题八字\n";  // eight characters: 17 bytes

// Every line comes back ended by a single "\n", whether or not the file ended its last one. A
// carriage return is dropped only in front of a line break.
TEST_F(NoticeTest, LoadingJoinsLines) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::string loaded;
  } cases[] = {
      {"missing", std::nullopt, ""},
      {"empty", "", ""},
      {"last line without its break", "ab\ncd", "ab\ncd\n"},
      {"last line with its break", "ab\ncd\n", "ab\ncd\n"},
      {"windows line ends", "ab\r\ncd\r\n", "ab\ncd\n"},
      {"a lone carriage return stays", "a\rb", "a\rb\n"},
      {"empty lines", "\n\n", "\n\n"},
  };
  for (const Case& k : cases) {
    std::filesystem::remove_all("strings");
    // An empty string still makes a file, while no value leaves it missing; both load as an empty
    // text.
    if (k.file) put_file("strings/notice1.nvx", *k.file);
    EXPECT_EQ(notice_in(1, ""), k.loaded) << k.name;
  }
}

TEST_F(NoticeTest, PagesAndTheirFiles) {
  put_file("strings/notice1.nvx", "one");
  put_file("strings/notice2.nvx", "two");
  EXPECT_EQ(notice_in(1), "one\n");
  EXPECT_EQ(notice_in(2), "two\n");
  EXPECT_EQ(notice_in(0), "two\n") << "any page but 1 is page 2";
  EXPECT_EQ(notice_in(7), "two\n");
}

TEST_F(NoticeTest, WorkingDirectoryFirstThenTheInstalledOne) {
  // "inst" stands for the installed data directory.
  struct Case {
    const char* name;
    bool here_file, here_dir, installed_file;
    std::string loaded;
  } cases[] = {
      {"only here", true, false, false, "here\n"},
      {"here wins over the installed one", true, false, true, "here\n"},
      {"none here: the installed one", false, false, true, "inst\n"},
      {"a directory here counts as missing", false, true, true, "inst\n"},
      {"a directory here and nothing installed", false, true, false, ""},
      {"neither", false, false, false, ""},
  };
  for (const Case& k : cases) {
    // Both trees go before each case, so a file from an earlier row can't stand in for one this
    // row leaves out.
    std::filesystem::remove_all("strings");
    std::filesystem::remove_all("inst");
    if (k.here_file) put_file("strings/notice2.nvx", "here");
    if (k.here_dir) std::filesystem::create_directories("strings/notice2.nvx");
    if (k.installed_file) put_file("inst/strings/notice2.nvx", "inst");
    EXPECT_EQ(notice_in(2, "inst"), k.loaded) << k.name;
  }
  // The last row left both trees empty, so page 1 now exists only in the installed directory and
  // must come from there.
  put_file("inst/strings/notice1.nvx", "page one");
  EXPECT_EQ(notice_in(1, "inst"), "page one\n") << "each page has its own file";
  EXPECT_EQ(notice_in(1, ""), "") << "no installed directory known";
}

TEST_F(NoticeTest, AHugeFileIsReadOnlyInPart) {
  std::string huge(4 << 20, 'x');
  put_file("strings/notice1.nvx", huge);
  const std::string loaded = notice_in(1);
  EXPECT_GE(loaded.size(), 1000u);
  // At most 512 KiB of the 4 MiB is kept, 524288 bytes, and the one byte more is the line break
  // added at the end.
  EXPECT_LE(loaded.size(), (512u << 10) + 1);
  EXPECT_EQ(loaded.back(), '\n');
}

TEST_F(NoticeTest, TitleBannerAndBlanks) {
  // In the body L draws the banner, D writes 54 blanks and E writes 49. A blank in the file is a
  // line break, so the two after 乙 leave an empty line.
  put_file("strings/notice1.nvx", std::string(kTitle) + "LD甲 E乙  丙\n");
  s.press('B');
  ASSERT_TRUE(run([&] { notice(s); }));
  // The title brings its own line break and the board writes another in the same colour, which
  // leaves an empty line under it.
  std::vector<Piece> want = {{9, kTitle}, {9, "\n"}};
  for (const Piece& p : testing::banner()) want.push_back(p);
  want.push_back({7, std::string(54, ' ') + "甲\n" + std::string(49, ' ') + "乙\n\n丙\n"});
  want.push_back({7, kFooter});
  EXPECT_EQ(show(s.screen()), show(want));
  EXPECT_EQ(s.clears(), 1);
}

// The body has to be walked by whole characters: taken byte by byte, the second half of 圖 would be
// read as the marker D and write 54 blanks. A lead byte with no valid trail shows as "?", and the
// byte after it keeps its own meaning, so the blank after \x81 still breaks the line.
TEST_F(NoticeTest, BodyBytes) {
  // The body after the fixture title, as loaded (it ends with a line break),
  // and what the board writes for it.
  struct Case {
    const char* name;
    std::string body, shown;
  } cases[] = {
      {"a blank breaks the line", "甲 乙", "甲\n乙\n"},
      {"two blanks leave an empty line", "甲  乙", "甲\n\n乙\n"},
      {"D", "D甲", std::string(54, ' ') + "甲\n"},
      {"E", "E甲", std::string(49, ' ') + "甲\n"},
      {"other letters and lower case", "abcdelXYZ0", "abcdelXYZ0\n"},
      // 圖 is 88 44, 濫 9E 45, 嘗 87 4C in GBK: their trail bytes are "D",
      // "E" and "L", and each still shows whole.
      {"trail bytes that look like markers", "圖濫嘗", "圖濫嘗\n"},
      {"marker after such a character", "圖D", "圖" + std::string(54, ' ') + "\n"},
      {"a lead byte without its trail", "\x81 甲", "?\n甲\n"},
      {"a lead byte at the end", "甲\x81", "甲?\n"},
      {"file line breaks stay", "甲\n乙", "甲\n乙\n"},
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    put_file("strings/notice1.nvx", std::string(kTitle) + k.body);
    t.press('B');
    ASSERT_TRUE(run([&] { notice(t); })) << k.name;
    EXPECT_EQ(u8(t.text()), u8(std::string(kTitle) + "\n" + k.shown + kFooter)) << k.name;
    // The body and the footer share colour 7 and join into one run. No row uses L, as the banner
    // has pieces of its own.
    EXPECT_EQ(t.screen().runs().size(), 2u) << k.name << ": title, then all plain";
  }
  install(&s);
}

// Eight characters fill bytes 0 to 15, so a cut at 17 would split the ninth and leave its "D" to
// the body as a marker. The title takes 18 bytes here instead.
TEST_F(NoticeTest, TitleKeepsACharacterThatStraddlesItsEnd) {
  // Nine characters: the ninth begins at byte 16, and its trail byte is "D".
  put_file("strings/notice1.nvx", "八个字的标题行啊圖\n正文");
  s.press('B');
  ASSERT_TRUE(run([&] { notice(s); }));
  // The first break is the board's own, in the title's colour. The file's break falls past the
  // title and is written as body.
  EXPECT_EQ(show(s.screen()), show({{9, "八个字的标题行啊圖\n"}, {7, "\n正文\n"}, {7, kFooter}}));
}

TEST_F(NoticeTest, TitleShowsABrokenCharacterAsAMark) {
  struct Case {
    const char* name;
    // The expected title includes the break that loading adds, but not the one the board writes
    // after it.
    std::string file, title;
  } cases[] = {
      // (texts shorter than the title's 17 bytes: all title)
      {"a lead byte before the line break", "\x81\n正文", "?\n正文\n"},
      {"a lead byte at the end", "短\x81", "短?\n"},
      {"a lead byte before a control byte", "标\x81\x1b题", "标?\x1b题\n"},
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    // "\x81\n正文" is 6 bytes and loads as 7. The bad byte must not swallow the line break after it,
    // or the two lines would run together.
    put_file("strings/notice1.nvx", k.file);
    t.press('B');
    ASSERT_TRUE(run([&] { notice(t); })) << k.name;
    const std::vector<Piece> runs = t.screen().runs();
    ASSERT_FALSE(runs.empty()) << k.name;
    EXPECT_EQ(runs[0].attr, 9) << k.name;
    EXPECT_EQ(u8(runs[0].text), u8(k.title + "\n")) << k.name << ": the title and its line break";
  }
  install(&s);
}

TEST_F(NoticeTest, ShortAndMissingTexts) {
  put_file("strings/notice1.nvx", "短");
  s.press('D').press('B');
  // With no installed directory given, page 2 can't be found there either and stays empty.
  ASSERT_TRUE(run([&] { notice(s, ""); }));
  ASSERT_EQ(s.clears(), 2);
  // One break was added on loading and one is written after the title.
  EXPECT_EQ(u8(s.screens()[1].text()), u8(std::string("短\n\n") + kFooter)) << "all title, no body";
  EXPECT_EQ(s.screens()[1].attr_of("短"), 9);
  // With nothing loaded, only the break after the title is left above the footer.
  EXPECT_EQ(u8(s.screens()[2].text()), u8(std::string("\n") + kFooter)) << "page 2 has no file";
}

// With two pages, A and D both go to the other one, and any other key leaves. "DAAB" shows page 1,
// then 2, 1 and 2 again, and B closes the board.
TEST_F(NoticeTest, Paging) {
  struct Case {
    const char* keys;   // one press each
    std::string pages;  // the pages shown, in order
  } cases[] = {
      {"B", "1"},     {"X", "1"},     {"AB", "12"},    {"DB", "12"},
      {"AAB", "121"}, {"DDB", "121"}, {"ADS", "121"}, {"DAAB", "1212"},
  };
  // Both titles are eight characters long, so each fills the title exactly and the two pages
  // differ in it.
  put_file("strings/notice1.nvx", "第一页的公告标题\n甲");
  put_file("strings/notice2.nvx", "第二页的公告标题\n乙");
  // Adds one digit for each screen drawn, so a page that is drawn twice shows up twice.
  auto pages_of = [](const Script& t) {
    std::string pages;
    for (const Screen& sc : t.screens()) {
      if (sc.has("第一页的公告标题")) pages += '1';
      if (sc.has("第二页的公告标题")) pages += '2';
    }
    return pages;
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    t.keys(k.keys);
    ASSERT_TRUE(run([&] { notice(t); })) << k.keys << ": the board returns";
    EXPECT_EQ(pages_of(t), k.pages) << k.keys;
    // The key that closes the board is used up by it, and none is left for whoever called it.
    EXPECT_EQ(t.presses_left(), 0u) << k.keys;
  }
  // Ctrl+Z, which opened the board, closes it too.
  Script t;
  ScriptRun r(t);
  t.ctrl('Z');
  ASSERT_TRUE(run([&] { notice(t); }));
  EXPECT_EQ(pages_of(t), "1");
  install(&s);
}

}  // namespace
}  // namespace qw
