// The terminal's message box as a player sees it: the bytes TermOutput
// gives, played into a small model of a terminal screen, read back cell by
// cell (glyph and colour).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/term/term_output.h"

namespace qw::term {
namespace {

std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Just enough of a terminal for what TermOutput sends: cursor moves (CUP),
// erases (EL, ED), SGR, carriage return and line feed, UTF-8 text with the
// East Asian wide characters taking two cells. Private modes are ignored.
class ScreenModel {
 public:
  ScreenModel(int rows, int cols)
      : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols), Cell{" ", kPlain}) {}

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        control(bytes.substr(i, end + 1 - i));
        i = end + 1;
      } else if (b == '\r') {
        col_ = 0;
        ++i;
      } else if (b == '\n') {
        if (row_ < rows_ - 1) ++row_;
        ++i;
      } else {
        const std::size_t n = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
        put(bytes.substr(i, n));
        i += n;
      }
    }
  }

  // Row r (0-based), cells c0 to c1 - 1: the glyphs, and one letter per cell
  // for its colour (`letters` gives each SGR sequence its letter; '?' for
  // any other).
  std::string text(int r, int c0, int c1) const {
    std::string out;
    for (int c = c0; c < c1; ++c) out += at(r, c).glyph;
    return out;
  }
  std::string paint(int r, int c0, int c1, const std::vector<std::pair<std::string, char>>& letters) const {
    std::string out;
    for (int c = c0; c < c1; ++c) {
      char letter = '?';
      for (const auto& [seq, l] : letters)
        if (at(r, c).sgr == seq) letter = l;
      out += letter;
    }
    return out;
  }

 private:
  static constexpr const char* kPlain = "\x1b[0m";
  struct Cell {
    std::string glyph;  // "" for the right half of a wide character
    std::string sgr;
  };

  const Cell& at(int r, int c) const { return cells_[static_cast<std::size_t>(r * cols_ + c)]; }
  Cell& at(int r, int c) { return cells_[static_cast<std::size_t>(r * cols_ + c)]; }

  static bool wide(std::string_view ch) {
    if (ch.size() < 3) return false;
    const auto b0 = static_cast<unsigned char>(ch[0]), b1 = static_cast<unsigned char>(ch[1]),
               b2 = static_cast<unsigned char>(ch[2]);
    const unsigned cp = ch.size() == 3 ? ((b0 & 0x0fu) << 12) | ((b1 & 0x3fu) << 6) | (b2 & 0x3fu) : 0x20000;
    return (cp >= 0x2e80 && cp <= 0xa4cf) || (cp >= 0xac00 && cp <= 0xd7a3) || (cp >= 0xf900 && cp <= 0xfaff) ||
           (cp >= 0xfe30 && cp <= 0xfe4f) || (cp >= 0xff00 && cp <= 0xff60) || (cp >= 0xffe0 && cp <= 0xffe6) ||
           cp >= 0x20000;
  }

  void put(std::string_view ch) {
    const int w = wide(ch) ? 2 : 1;
    if (col_ + w > cols_) return;  // no line is written past the edge here
    at(row_, col_) = Cell{std::string(ch), sgr_};
    if (w == 2) at(row_, col_ + 1) = Cell{"", sgr_};
    col_ += w;
  }

  void control(std::string_view seq) {
    const char final = seq.back();
    const std::string_view params = seq.substr(2, seq.size() - 3);
    if (!params.empty() && params[0] == '?') return;
    if (final == 'm') {
      sgr_ = std::string(seq);
    } else if (final == 'H') {
      int r = 1, c = 1;
      const std::size_t semi = params.find(';');
      if (!params.empty()) {
        r = std::stoi(std::string(params.substr(0, semi)));
        if (semi != std::string_view::npos) c = std::stoi(std::string(params.substr(semi + 1)));
      }
      row_ = r - 1;
      col_ = c - 1;
    } else if (final == 'K' || final == 'J') {
      for (int c = col_; c < cols_; ++c) at(row_, c) = Cell{" ", sgr_};
      if (final == 'J')
        for (int r = row_ + 1; r < rows_; ++r)
          for (int c = 0; c < cols_; ++c) at(r, c) = Cell{" ", sgr_};
    }
  }

  int rows_, cols_;
  int row_ = 0, col_ = 0;
  std::string sgr_ = kPlain;
  std::vector<Cell> cells_;
};

TEST(MessageBox, DrawnCellByCellOverTheScreen) {
  TermOutput o(true);
  o.set_size(24, 80);
  ScreenModel screen(24, 80);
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
  const std::vector<std::pair<std::string, char>> colours = {
      {sgr(0x1F), 'T'}, {sgr(0x70), 'g'}, {sgr(0x4F), 'X'}, {sgr(7), '.'}};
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
    EXPECT_EQ(screen.text(top + k, left, right), rows[k].text);
    EXPECT_EQ(screen.paint(top + k, left, right, colours), rows[k].paint);
    // The screen beside the box stays as it was.
    EXPECT_EQ(screen.text(top + k, left - 1, left) + screen.text(top + k, right, right + 1), "xx");
    EXPECT_EQ(screen.paint(top + k, left - 1, left, colours) + screen.paint(top + k, right, right + 1, colours),
              "..");
  }
  EXPECT_EQ(screen.text(top - 1, 0, 79), std::string(79, 'x')) << "the row above";
  EXPECT_EQ(screen.text(top + 7, 0, 79), std::string(79, 'x')) << "the row below";
}

}  // namespace
}  // namespace qw::term
