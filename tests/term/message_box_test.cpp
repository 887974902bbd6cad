// The terminal's message box as a player sees it: the bytes TermOutput
// gives, played into the terminal model of the tests, read back cell by
// cell (glyph and colour).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/term/term_output.h"
#include "shell/lang.h"
#include "term/model/term_model.h"

namespace qw::term {
namespace {

std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Row r (0-based), cells c0 to c1 - 1 of the terminal: the glyphs, and one
// letter per cell for its colour (`letters` gives each console attribute
// its letter; '?' for any other).
std::string text(const TermModel& screen, int r, int c0, int c1) {
  std::string out;
  for (int c = c0; c < c1; ++c) out += screen.glyph(r, c);
  return out;
}
std::string paint(const TermModel& screen, int r, int c0, int c1, const std::vector<std::pair<int, char>>& letters) {
  std::string out;
  for (int c = c0; c < c1; ++c) {
    char letter = '?';
    for (const auto& [attr, l] : letters)
      if (screen.attr(r, c) == attr) letter = l;
    out += letter;
  }
  return out;
}

// A screen of x's (colour 7) on 24 x 80, the box drawn over it.
void draw_boxed(TermModel& screen, std::string_view caption, std::string_view text) {
  TermOutput o(true);
  o.set_size(24, 80);
  std::string frame;
  o.clear();
  o.set_attr(7);
  for (int r = 0; r < 23; ++r) o.write(std::string(79, 'x') + "\n");
  o.take(frame);
  o.box(caption, text);
  o.take(frame);
  screen.feed(frame);
}

TEST(MessageBox, DrawnCellByCellOverTheScreen) {
  TermModel screen(24, 80, false);
  draw_boxed(screen, "提示", "第一行\n第二行长一些");

  // 19 cells wide (the longest line: five cells before it, two after) and
  // seven rows high, centred: rows 8 to 14, columns 30 to 48 (0-based).
  const int top = 8, left = 30, right = left + 19;
  // A blank shows only its backdrop: on grey it is 0x77.
  const std::vector<std::pair<int, char>> colours = {{0x1F, 'T'}, {0x17, 'T'}, {0x70, 'g'}, {0x77, 'g'},
                                                     {0x4F, 'X'}, {0x47, 'X'}, {7, '.'}};
  const struct {
    std::string text, paint;
  } rows[] = {
      {" " + U(u8"提示") + std::string(14, ' '), std::string(19, 'T')},                        // the title bar
      {std::string(19, ' '), std::string(19, 'g')},                                            //
      {"  X  " + U(u8"第一行") + std::string(8, ' '), "gXXXg" + std::string(14, 'g')},        // the mark, once
      {std::string(5, ' ') + U(u8"第二行长一些") + "  ", std::string(19, 'g')},                 // no mark
      {std::string(19, ' '), std::string(19, 'g')},                                            //
      {std::string(5, ' ') + U(u8"[ 确定 ]") + std::string(6, ' '), "gggggTTTTTTTTgggggg"},  // the button
      {std::string(19, ' '), std::string(19, 'g')},                                            //
  };
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(text(screen, top + k, left, right), rows[k].text);
    EXPECT_EQ(paint(screen, top + k, left, right, colours), rows[k].paint);
    // The screen beside the box stays as it was.
    EXPECT_EQ(text(screen, top + k, left - 1, left) + text(screen, top + k, right, right + 1), "xx");
    EXPECT_EQ(paint(screen, top + k, left - 1, left, colours) + paint(screen, top + k, right, right + 1, colours),
              "..");
  }
  EXPECT_EQ(text(screen, top - 1, 0, 79), std::string(79, 'x')) << "the row above";
  EXPECT_EQ(text(screen, top + 7, 0, 79), std::string(79, 'x')) << "the row below";
}

// The button in the game's language, the box as wide as the button needs
// (two cells of grey each side of it) where the text is narrower.
TEST(MessageBox, TheButtonInEachLanguageAndTheBoxAroundIt) {
  const struct {
    Language lang;
    std::string button;
  } cases[] = {{Language::zh_Hans, U(u8"[ 确定 ]")}, {Language::zh_Hant, U(u8"[ 確定 ]")}, {Language::en, "[ OK ]"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.button);
    set_language(k.lang);
    TermModel screen(24, 80, false);
    draw_boxed(screen, "", "x");
    set_language(Language::zh_Hans);

    // Six rows from row 9; the button's the fifth.
    const int cells = k.lang == Language::en ? 6 : 8;
    const int inner = cells + 4, left = (80 - inner) / 2, row = 13;
    const std::vector<std::pair<int, char>> colours = {{0x1F, 'T'}, {0x17, 'T'}, {0x70, 'g'}, {0x77, 'g'}, {7, '.'}};
    EXPECT_EQ(text(screen, row, left, left + inner), "  " + k.button + "  ");
    EXPECT_EQ(paint(screen, row, left - 1, left + inner + 1, colours),
              ".gg" + std::string(static_cast<std::size_t>(cells), 'T') + "gg.");
    EXPECT_EQ(paint(screen, row - 4, left - 1, left + inner + 1, colours),
              "." + std::string(static_cast<std::size_t>(inner), 'T') + ".")
        << "the title bar: the box's width";
  }
}

}  // namespace
}  // namespace qw::term
