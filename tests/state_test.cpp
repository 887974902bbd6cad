// The save code both ways and the save file.
#include <array>

#include "shell/state.h"

#include "support/game_test.h"

namespace qw {
namespace {

using testing::GameTest;
using StateTest = GameTest;

TEST_F(StateTest, CodesAsWritten) {
  struct Case {
    int coins, progress;
    std::array<int, 3> ac;
    std::array<int, 2> shop;
    int cs2;
    const char* code;
  } cases[] = {
      {0, 0, {0, 0, 0}, {0, 0}, 0, "00000"},
      {60, 3, {1, 0, 1}, {1, 0}, 0, "6c510"},
      {0, 7, {1, 1, 1}, {1, 1}, 1, "0g73a"},
      {249, 0, {0, 0, 0}, {0, 0}, 0, "Q0000"},
      {255, 0, {0, 0, 0}, {0, 0}, 0, "R0000"},
      {260, 0, {0, 0, 0}, {0, 0}, 0, "R0000"},  // the first count past the last character
      {9999, 0, {0, 0, 0}, {0, 0}, 0, "R0000"},  // past the last character
      {-10, 0, {0, 0, 0}, {0, 0}, 0, "00000"},
      {10, 1, {2, 0, 0}, {2, 0}, 0, "1a000"},  // only a 1 counts as set
  };
  for (const Case& k : cases) {
    cs[2] = k.cs2;
    EXPECT_EQ(out(k.coins, k.progress, k.ac.data(), k.shop.data()), k.code);
  }
}

TEST_F(StateTest, CoinCharacterReadsBack) {
  EXPECT_EQ(in_coin("R0000"), 250);
  EXPECT_EQ(in_coin("60000"), 60);
  EXPECT_EQ(in_coin("I0000"), 0) << "not a coin character";
  EXPECT_EQ(in_coin(""), 0);
  EXPECT_EQ(C_O_I_N.size(), 26u);
}

TEST_F(StateTest, FlagCharactersInEitherCase) {
  int f[3] = {9, 9, 9};
  char_change('a', f, 3, s);
  EXPECT_EQ((std::array{f[0], f[1], f[2]}), (std::array{0, 1, 0}));
  char_change('A', f, 3, s);
  EXPECT_EQ((std::array{f[0], f[1], f[2]}), (std::array{0, 1, 0}));
  int g[2] = {0, 0};
  char_change('7', g, 2, s);
  EXPECT_EQ((std::array{g[0], g[1]}), (std::array{1, 1}));
  EXPECT_TRUE(s.sleeps().empty());
}

TEST_F(StateTest, BadFlagCharacterShowsTheErrorAndClears) {
  int f[3] = {1, 1, 1};
  char_change('x', f, 3, s);
  EXPECT_EQ((std::array{f[0], f[1], f[2]}), (std::array{0, 0, 0}));
  EXPECT_EQ(s.text(), "读入数据错误,请检查你的输入\n");
  EXPECT_EQ(s.attr_of("读入"), 12);
  EXPECT_EQ(s.sleeps(), std::vector<long>{1000});
  EXPECT_EQ(s.attr(), 7);
}

TEST_F(StateTest, AwardLine) {
  coin = 5;
  get_coin(s, 20);
  EXPECT_EQ(s.text(), "\n恭喜获得:[金币]x20\n");
  EXPECT_EQ(s.attr_of("恭喜"), 6);
  EXPECT_EQ(s.attr(), 6);
  EXPECT_EQ(coin, 25);
}

TEST_F(StateTest, SavesReplaceTheFileWithoutALineBreak) {
  EXPECT_TRUE(output(s, "12345"));
  EXPECT_TRUE(output(s, "00000"));
  EXPECT_EQ(saved(), "00000");
  EXPECT_FALSE(std::filesystem::exists(std::string(kSaveFile) + ".tmp"));
}

TEST_F(StateTest, AnUnwritableSaveIsReported) {
  std::filesystem::create_directory(kSaveFile);  // no file can be put in its place
  EXPECT_FALSE(output(s, "00000"));
  EXPECT_TRUE(std::filesystem::is_directory(kSaveFile));
}

}  // namespace
}  // namespace qw
