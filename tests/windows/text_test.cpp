// GBK through the Windows code page tables. (GBK output handed over a byte
// at a time is joined by Console::write for every backend:
// tests/console_test.cpp.)
#include <gtest/gtest.h>

#include "platform/text.h"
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

}  // namespace
}  // namespace qw::win
