// The console primitives: the typewriter's pace and its Ctrl+Z, wait's
// truncation, the chords, the banner.
#include "shell/prims.h"

#include "support/game_test.h"

namespace qw {
namespace {

using testing::GameTest;

using PrimsTest = GameTest;

TEST_F(PrimsTest, WaitTruncatesToWholeMilliseconds) {
  for (auto [seconds, ms] : {std::pair{0.03, 30L}, {1.0, 1000L}, {2.0, 2000L}, {0.0309, 30L}}) {
    Script t;
    ScriptRun r(t);
    wait(seconds);
    EXPECT_EQ(t.sleeps(), std::vector<long>{ms}) << seconds;
  }
  install(&s);
}

TEST_F(PrimsTest, PrintTypesEachByteThenBreaksBlanksAndStopsAtStars) {
  s.set_attr(4);
  print("ab c*", s);
  // Five bytes at 30 ms each, and two seconds more for the star.
  EXPECT_EQ(s.now(), 5 * 30 + 2000);
  EXPECT_EQ(s.text(), "ab\nc\n");
  EXPECT_EQ(s.attr_of("ab"), 13);
  EXPECT_EQ(s.attr(), 7);
  EXPECT_EQ(s.screen().runs().back().attr, 7) << "the closing line break is plain";
}

TEST_F(PrimsTest, PrintOfNothingWritesOnlyTheLineBreak) {
  print("", s);
  EXPECT_EQ(s.text(), "\n");
  EXPECT_EQ(s.attr(), 7);
  EXPECT_EQ(s.now(), 0);
}

TEST_F(PrimsTest, CtrlZHeldAtTheStartLetsOneByteThrough) {
  s.hold({kVkControl, 'Z'}, 0, 1000);
  print("你好", s);
  EXPECT_EQ(s.now(), 30) << "one byte typed";
  EXPECT_EQ(s.attr(), 7);
  // That byte is half of 你: it never shows, and the plain colour dropped it,
  // so the next text is not taken for its trail.
  EXPECT_EQ(s.text(), "") << "no closing line break either";
  s.write("按");
  EXPECT_EQ(s.text(), "按");
}

TEST_F(PrimsTest, CtrlZInTheMiddleCutsTheStoryShort) {
  s.hold({kVkControl, 'Z'}, 100, 50);  // seen after the fourth byte (120 ms)
  print("abcdefgh", s);
  EXPECT_EQ(s.text(), "abcd");
  EXPECT_EQ(s.now(), 120);
}

TEST_F(PrimsTest, ChordsNeedCtrlAndTheLetter) {
  struct Case {
    std::vector<int> held;
    bool e, z, w, a, s, d;
  } cases[] = {
      {{kVkControl}, false, false, false, false, false, false},
      {{'Z'}, false, false, false, false, false, false},
      {{kVkControl, 'Z'}, false, true, false, false, false, false},
      {{kVkControl, 'E', 'W', 'A', 'S', 'D', 'Z'}, true, true, true, true, true, true},
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    t.hold(k.held, 0, 10);
    EXPECT_EQ(Ctrl_E(), k.e);
    EXPECT_EQ(exit(), k.z);
    EXPECT_EQ(GUN_W(), k.w);
    EXPECT_EQ(GUN_A(), k.a);
    EXPECT_EQ(GUN_S(), k.s);
    EXPECT_EQ(GUN_D(), k.d);
  }
  install(&s);
}

TEST_F(PrimsTest, BannerPiecesAndColours) {
  logo(s);
  std::vector<Piece> want = {{14, "新"}, {7, "·"}, {4, "奇"}, {6, "纹"}, {2, "迷"}, {1, "阵"}, {5, "录\n"}};
  auto got = s.screen().runs();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].attr, want[i].attr) << i;
    EXPECT_EQ(got[i].text, want[i].text) << i;
  }
  EXPECT_EQ(s.attr(), 7);
}

TEST_F(PrimsTest, MessageBoxAndTheStream) {
  qd(s);
  ASSERT_EQ(s.boxes().size(), 1u);
  EXPECT_EQ(s.boxes()[0].caption, "敬请期待");
  EXPECT_EQ(s.boxes()[0].text, "该功能暂未实现,敬请期待!");

  s.line("abc 12 x").line("7");
  EXPECT_EQ(s.read_word(), "abc");
  EXPECT_EQ(s.read_int(), 12);
  EXPECT_EQ(s.read_int(), std::nullopt);
  EXPECT_EQ(s.read_int(), std::nullopt) << "a failed stream stays failed";
  cinclear();
  EXPECT_EQ(s.read_int(), 7);
}

TEST_F(PrimsTest, NumberReads) {
  constexpr long long kMax = 9223372036854775807LL, kMin = -kMax - 1;
  struct Case {
    std::vector<std::string> lines;  // then "next"
    std::optional<long long> want;
    const char* after_read_int;  // the word read_int leaves in front
  } cases[] = {
      {{"-4"}, -4, "next"},
      {{"+4"}, 4, "next"},
      {{"-"}, std::nullopt, "-"},
      {{"- 4"}, std::nullopt, "-"},
      {{"x9"}, std::nullopt, "x9"},
      {{"12abc"}, 12, "abc"},
      {{"", "  ", "\t7"}, 7, "next"},  // blank lines: the read keeps waiting
      {{"9223372036854775807"}, kMax, "next"},
      {{"9223372036854775808"}, std::nullopt, "next"},  // too large: its digits go
      {{"18446744073709551617"}, std::nullopt, "next"},  // 2^64 + 1 must not wrap to 1
      {{"-9223372036854775808"}, kMin, "next"},
      {{"-9223372036854775809"}, std::nullopt, "next"},
  };
  for (const Case& k : cases) {
    const std::string name = k.lines.back();
    {
      Script t;
      for (const auto& l : k.lines) t.line(l);
      t.line("next");
      EXPECT_EQ(t.read_int(), k.want) << name;
      EXPECT_EQ(t.failed(), !k.want) << name;
      t.clear_error();
      EXPECT_EQ(t.read_word(), k.after_read_int) << name;
    }
    {
      Script t;
      for (const auto& l : k.lines) t.line(l);
      t.line("next");
      EXPECT_EQ(t.read_line_int(), k.want) << name;
      EXPECT_FALSE(t.failed()) << name;
      EXPECT_EQ(t.read_word(), "next") << name << ": the rest of the number's line goes";
    }
  }
}

}  // namespace
}  // namespace qw
