// GBK through the Windows code page tables, and GBK output handed over a
// byte at a time.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "platform/windows/gbk.h"
#include "platform/windows/text_win.h"

namespace qw::win {
namespace {

// The game's literals are GBK (the compiler's execution character set);
// u8 literals stay UTF-8.
TEST(WindowsTextTest, GbkAndUtf8BothWays) {
  const std::string gbk = "新·奇纹迷阵录 v1.1";
  const std::string utf8 = reinterpret_cast<const char*>(u8"新·奇纹迷阵录 v1.1");
  EXPECT_EQ(gbk_to_utf8(gbk), utf8);
  EXPECT_EQ(utf8_to_gbk(utf8), gbk);
  EXPECT_EQ(gbk, "\xd0\xc2\xa1\xa4\xc6\xe6\xce\xc6\xc3\xd4\xd5\xf3\xc2\xbc v1.1");
}

TEST(WindowsTextTest, BadBytesBecomeMarksAndTheRestStays) {
  const std::string mark = "\xEF\xBF\xBD";
  EXPECT_EQ(gbk_to_utf8("a\xFF" "b"), "a" + mark + "b");
  EXPECT_EQ(gbk_to_utf8("\x80" "b"), mark + "b");
  EXPECT_EQ(gbk_to_utf8("\xC4" "1"), mark + "1") << "a lead byte without a trail";
  EXPECT_EQ(gbk_to_utf8("ab\xC4"), "ab") << "a lead byte still waiting for its trail";
  EXPECT_EQ(gbk_to_utf8(""), "");
}

TEST(WindowsTextTest, CharactersGbkLacksBecomeQuestionMarks) {
  EXPECT_EQ(utf8_to_gbk(reinterpret_cast<const char*>(u8"a\U0001F600b")), "a?b");
  EXPECT_EQ(utf8_to_gbk(reinterpret_cast<const char*>(u8"\uD55C")), "?");  // Hangul
  EXPECT_EQ(utf8_to_gbk("a\xE4\xB8"), "a?") << "cut UTF-8";
  EXPECT_EQ(utf8_to_gbk("\xC0\xAF"), "?") << "an overlong slash";
}

TEST(WindowsTextTest, WidensGbkForTheWideCalls) {
  EXPECT_EQ(widen("敬请期待"), L"\u656c\u8bf7\u671f\u5f85");
  EXPECT_EQ(widen(""), L"");
}

TEST(GbkJoinTest, TheTypewriterNeverCutsACharacter) {
  const std::string text = "你好,world 新·录";
  GbkJoin join;
  std::string shown;
  for (char ch : text) {
    std::string piece = join.take(std::string_view(&ch, 1));
    // Whatever goes out is whole characters.
    for (std::size_t i = 0; i < piece.size(); ++i)
      if (is_lead(static_cast<unsigned char>(piece[i]))) {
        ASSERT_LT(++i, piece.size()) << "cut after " << shown.size();
      }
    shown += piece;
  }
  EXPECT_EQ(shown, text);
  EXPECT_FALSE(join.holding());
}

TEST(GbkJoinTest, ALeadByteWaitsForItsTrail) {
  GbkJoin join;
  EXPECT_EQ(join.take("ab\xC4"), "ab");
  EXPECT_TRUE(join.holding());
  EXPECT_EQ(join.take("\xE3" "c"), "\xC4\xE3" "c");
  // A trail byte can look like a lead: the pair is what counts.
  EXPECT_EQ(join.take("\xC4\xC4"), "\xC4\xC4");
  EXPECT_FALSE(join.holding());
}

TEST(GbkJoinTest, ALeadByteThatGetsNoTrailGoesOutAlone) {
  GbkJoin join;
  EXPECT_EQ(join.take("\xC4"), "");
  EXPECT_EQ(join.take("\n"), "\xC4\n") << "the text goes on after the bad byte";
  EXPECT_EQ(join.take("\xC4"), "");
  join.drop();  // the screen is cleared
  EXPECT_EQ(join.take("x"), "x");
}

}  // namespace
}  // namespace qw::win
