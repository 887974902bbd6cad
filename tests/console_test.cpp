// What Console does for every backend: GBK text written in pieces reaches
// the backend as whole characters. The scripted console records exactly
// what it is handed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/gbk_char.h"
#include "platform/keys.h"
#include "platform/scripted/scripted.h"

namespace qw {
namespace {

// One step of the game: a write, or (when text is empty) an attribute or a
// clear.
struct Step {
  enum Kind { kWrite, kAttr, kClear } kind;
  std::string text;
  int attr = 0;
};
Step w(std::string t) { return {Step::kWrite, std::move(t)}; }
Step attr(int a) { return {Step::kAttr, {}, a}; }
Step cls() { return {Step::kClear, {}}; }

TEST(ConsoleJoin, HandsTheBackendWholeCharactersOnly) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Piece> want;  // on the last screen
  } cases[] = {
      {"a lead byte waits for its trail", {attr(13), w("ab\xC4"), w("\xE3" "c")}, {{13, "ab你c"}}},
      {"the held lead byte shows nothing yet", {w("ab\xC4")}, {{7, "ab"}}},
      {"a trail byte may look like a lead: the pair counts", {w("\xC4"), w("\xC4\xC4"), w("\xC4")},
       {{7, "\xC4\xC4\xC4\xC4"}}},
      {"two characters then a lead", {w("你\xC4"), w("\xE3")}, {{7, "你你"}}},
      {"a lead without a trail goes on alone, and the text goes on", {w("\xC4"), w("\n")}, {{7, "\xC4\n"}}},
      {"a lead before a line break in one write", {w("\xC4\nx")}, {{7, "\xC4\nx"}}},
      // Ctrl+Z stops the typewriter after the lead byte of 摔; it sets plain
      // and the next text begins with a byte that would pass for a trail.
      {"a colour change drops a held lead", {attr(13), w("\xCB"), attr(7), w("按任意键")}, {{7, "按任意键"}}},
      {"the same colour set again keeps it", {attr(13), w("\xC4"), attr(13), w("\xE3")}, {{13, "你"}}},
      {"a clear drops a held lead", {w("\xC4"), cls(), w("\xE3" "a")}, {{7, "\xE3" "a"}}},
  };
  for (const Case& c : cases) {
    Script s;
    for (const Step& st : c.steps) {
      if (st.kind == Step::kWrite) s.write(st.text);
      if (st.kind == Step::kAttr) s.set_attr(st.attr);
      if (st.kind == Step::kClear) s.clear();
    }
    auto got = s.screen().runs();
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].attr, c.want[i].attr) << c.name;
      EXPECT_EQ(got[i].text, c.want[i].text) << c.name;
    }
  }
}

TEST(ConsoleJoin, TheTypewriterNeverCutsACharacter) {
  const std::string text = "你好,world 新·录";
  Script s;
  for (char ch : text) {
    s.write(std::string_view(&ch, 1));
    // Every piece handed over so far is whole characters.
    const std::string shown = s.text();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (gbk::is_lead(static_cast<unsigned char>(shown[i]))) {
        ASSERT_LT(++i, shown.size()) << "cut after " << i;
      }
    }
  }
  EXPECT_EQ(s.text(), text);
}

// The keys that leave a screen while it waits for room.
TEST(Leaves, WhichPressesLeave) {
  struct Case {
    const char* what;
    Leaves leaves;
    int key;
    bool with_ctrl, leaves_it;
  };
  const Case cases[] = {
      {"nothing leaves", Leaves::none(), 'X', false, false},
      {"its key", Leaves::key('B'), 'B', false, true},
      {"its key, Ctrl down too", Leaves::key('B'), 'B', true, true},
      {"another key", Leaves::key('B'), 'C', false, false},
      {"Ctrl, where the key is no chord", Leaves::key('B'), kVkControl, false, false},
      {"the chord", Leaves::chord('Z'), 'Z', true, true},
      {"the chord's letter alone", Leaves::chord('Z'), 'Z', false, false},
      {"Ctrl, half of the chord", Leaves::chord('Z'), kVkControl, false, true},
      {"another chord", Leaves::chord('Z'), 'X', true, false},
      {"any key but a few: another", Leaves::any_but("AD"), 'X', false, true},
      {"any key but a few: one of them", Leaves::any_but("AD"), 'D', false, false},
      {"any key but a few: the first of them", Leaves::any_but("AD"), 'A', true, false},
      {"any key at all", Leaves::any_but(""), kVkControl, false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.leaves.by(c.key, c.with_ctrl), c.leaves_it) << c.what;
}

}  // namespace
}  // namespace qw
