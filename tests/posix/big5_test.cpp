// A Big5 terminal's bytes: what the frames become, and the pictures Big5
// lacks shown in their traditional forms.
#include "platform/posix/big5.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/charset.h"
#include "platform/text.h"

namespace qw::term {
namespace {

// The texts below are the game's GBK literals made UTF-8, as the frames hold
// them; the Big5 bytes as glibc's big5 table has them.
std::string u(const char* gbk) { return gbk_to_utf8(gbk); }

TEST(Big5, FramesBecomeBig5AndThePicturesTheirTraditionalForms) {
  struct Case {
    const char* name;
    std::string utf8, big5;
  } cases[] = {
      {"ASCII and sequences pass", "\x1b[1;31mA b\r\n", "\x1b[1;31mA b\r\n"},
      {"a traditional character", u("門"), "\xAA\xF9"},
      {"a character both scripts share", u("我"), "\xA7\xDA"},
      {"墙 as 牆", u("墙"), "\xC0\xF0"},
      {"门 as 門", u("门"), "\xAA\xF9"},
      {"樯 as 檣, still not 牆", u("樯"), "\xC0\xCE"},
      {"the banner's 阵 as 陣", u("阵"), "\xB0\x7D"},
      {"another simplified one: ？, two columns", u("这"), "\xA1\x48"},
      {"an invalid byte", "a\xFF" "b", "a?b"},
      {"a row of the maze", u("\x1b[32m墙门  我"), "\x1b[32m\xC0\xF0\xAA\xF9  \xA7\xDA"},
  };
  for (const Case& k : cases) EXPECT_EQ(Big5Out().convert(k.utf8), k.big5) << k.name;
}

TEST(Big5, ACharacterSplitBetweenTwoWritesIsFinishedByTheSecond) {
  Big5Out out;
  const std::string men = u("門");  // three bytes
  EXPECT_EQ(out.convert("x" + men.substr(0, 2)), "x");
  EXPECT_EQ(out.convert(men.substr(2) + "y"), "\xAA\xF9y");
}

TEST(Big5, CharsetNames) {
  for (const char* yes : {"BIG5", "Big5", "big5-hkscs", "BIG5HKSCS", "CP950"}) EXPECT_TRUE(charset_is_big5(yes)) << yes;
  for (const char* no : {"UTF-8", "GBK", "GB18030", "", "BIG"}) EXPECT_FALSE(charset_is_big5(no)) << no;
  EXPECT_FALSE(charset_is_gbk("BIG5"));
}

}  // namespace
}  // namespace qw::term
