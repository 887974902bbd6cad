// The terminal's message box as a player sees it: the bytes TermOutput
// gives, played into the terminal model of the tests, read back cell by
// cell (glyph and colour).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/term/term_output.h"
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

TEST(MessageBox, DrawnCellByCellOverTheScreen) {
  TermOutput o(true);
  o.set_size(24, 80);
  TermModel screen(24, 80, false);
  std::string frame;
  o.clear();
  o.set_attr(7);
  for (int r = 0; r < 23; ++r) o.write(std::string(79, 'x') + "\n");
  o.take(frame);
  o.box("提示", "第一行\n第二行长一些");
  o.take(frame);
  screen.feed(frame);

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

}  // namespace
}  // namespace qw::term
