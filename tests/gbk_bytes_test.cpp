// The game's texts are GBK bytes at run time whatever compiled them (GCC's
// -fexec-charset, MSVC's code page 936, or the GBK copies of the sources that
// cmake/gbk-literals.cmake makes for Clang, Apple clang and emcc): each
// literal below against its bytes as iconv -t GBK gives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "levels/maze.h"

namespace {

std::string hex(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    char two[4];
    std::snprintf(two, sizeof two, "%s%02X", out.empty() ? "" : " ", b);
    out += two;
  }
  return out;
}

struct Pin {
  const char* what;
  std::string_view text;
  const char* gbk;
};

// (std::string_view keeps the length of a literal with a NUL in it.)
const Pin kPins[] = {
    {"a story with full-width punctuation", "唱着《七里香》继续前进",
     "B3 AA D7 C5 A1 B6 C6 DF C0 EF CF E3 A1 B7 BC CC D0 F8 C7 B0 BD F8"},
    {"full stop, and a hex letter after a character", "按Ctrl+C结束游戏。",
     "B0 B4 43 74 72 6C 2B 43 BD E1 CA F8 D3 CE CF B7 A1 A3"},
    {"the wall", "墙", "C7 BD"},
    {"the banner's middle dot", "新·奇纹迷阵录 v1.1-pre1",
     "D0 C2 A1 A4 C6 E6 CE C6 C3 D4 D5 F3 C2 BC 20 76 31 2E 31 2D 70 72 65 31"},
    {"a line break, a digit after a character", "成就列表:按下数字9查看\n",
     "B3 C9 BE CD C1 D0 B1 ED 3A B0 B4 CF C2 CA FD D7 D6 39 B2 E9 BF B4 0A"},
    {"a digit then a bracket after a character", "第七关:千万别手欠2(boss!)",
     "B5 DA C6 DF B9 D8 3A C7 A7 CD F2 B1 F0 CA D6 C7 B7 32 28 62 6F 73 73 21 29"},
    {"hex letters after a character", "墙BAD", "C7 BD 42 41 44"},
    {"a character after a digit", "请输入3位密码", "C7 EB CA E4 C8 EB 33 CE BB C3 DC C2 EB"},
    {"a character after a hex escape", "\x41墙", "41 C7 BD"},
    {"escaped backslash and quotes around a character", "\\墙\"", "5C C7 BD 22"},
    {"a character after an octal NUL", std::string_view("\0墙", 3), "00 C7 BD"},
    {"a raw literal over two lines", R"(墙
门)",
     "C7 BD 0A C3 C5"},
    {"a text from a header", qw::maze::kContinue, "B0 B4 C8 CE D2 E2 BC FC BC CC D0 F8 D3 CE CF B7"},
};

TEST(GbkBytes, LiteralsAreTheirGbkBytes) {
  for (const Pin& p : kPins) EXPECT_EQ(hex(p.text), p.gbk) << p.what;
}

}  // namespace
