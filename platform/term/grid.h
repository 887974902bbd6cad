// The screen as cells: what the terminal shows, or the next frame the game
// is drawing. Rows know whether they changed since they were last compared,
// so a frame compares only those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qw::term {

// A cell position on the screen, 0-based from the top left.
struct Pos {
  int row, col;
  bool operator==(const Pos&) const = default;
};

// The largest screen kept in cells; a larger terminal is used as its top
// left part.
inline constexpr int kMaxRows = 512, kMaxCols = 1024;

// A cell: an ASCII byte, a GBK character (lead << 8 | trail: two cells,
// the second holding kRightHalf), or the replacement mark; with its
// attribute. A blank keeps only its backdrop: its foreground does not show.
// Four bytes with no padding of unknown value: rows compare as memory.
struct Cell {
  std::uint16_t ch = ' ';
  std::uint8_t attr = 7;
  std::uint8_t zero = 0;
  // As one 32-bit word: rows are compared cell by cell on every frame.
  // (memcpy, which compilers turn into one load: std::bit_cast is missing
  // from the libc++ of Emscripten 3.1 and of older Apple clang.)
  bool operator==(const Cell& o) const {
    std::uint32_t a, b;
    std::memcpy(&a, this, sizeof a);
    std::memcpy(&b, &o, sizeof b);
    return a == b;
  }
};
inline constexpr std::uint16_t kRightHalf = 0;      // the right half of a wide character
inline constexpr std::uint16_t kMark = 0xFFFF;      // the replacement mark
inline constexpr std::uint16_t kMiddleDot = 0xA1A4;  // "·", two cells on the console
// On the terminal: what is left of a wide character half written over
// (most terminals blank it, not all): written again when it matters.
inline constexpr Cell kHalfLost{1, 0};
inline bool is_wide(Cell c) { return c.ch >= 0x100 && c.ch != kMark; }
// A character in an attribute (a blank with only its backdrop).
inline Cell cell_of(std::uint16_t ch, int attr) {
  auto a = static_cast<std::uint8_t>(attr & 0xFF);
  if (ch == ' ') a = static_cast<std::uint8_t>((a & 0xF0) | 7);
  return Cell{ch, a};
}

// Rows of cells; scrolling turns the ring instead of moving the cells.
// Each row remembers whether it was changed since the last settle()
// ("touched") and whether anything but a blank may be on it ("inked"):
// clearing a grid touches only its inked rows, and a frame compares only
// touched rows.
class Grid {
 public:
  void reset(int rows, int cols);         // all blank, every row touched
  void resize(int rows, int cols);        // keeps the top left part
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  Cell* row(int r) { return &cells_[index(r) * static_cast<std::size_t>(cols_)]; }
  const Cell* row(int r) const { return &cells_[index(r) * static_cast<std::size_t>(cols_)]; }
  void scroll();                          // the top row goes, a blank one comes at the bottom
  void blank_from(int r, int c);          // row r from c to its end
  // A character at (r, c); the other half of a wide character it
  // overwrites becomes `vacated`.
  void put(int r, int c, Cell ch, Cell vacated);
  // The same within a row of `cols` cells, marking nothing.
  static void put_in(Cell* line, int cols, int c, Cell ch, Cell vacated) {
    int w = is_wide(ch) ? 2 : 1;
    if (line[c].ch == kRightHalf && c > 0) line[c - 1] = vacated;
    int last = c + w - 1;
    if (is_wide(line[last]) && last + 1 < cols) line[last + 1] = vacated;
    line[c] = ch;
    if (w == 2) line[c + 1] = Cell{kRightHalf, ch.attr};
  }
  // n cells from `at` plain blank.
  static void blank_cells(Cell* at, int n);
  // Row r, marked touched and inked (for cells put into it with put_in).
  Cell* written(int r) {
    std::size_t i = index(r);
    flags_[i] = kTouched | kInked;
    return &cells_[i * static_cast<std::size_t>(cols_)];
  }
  void clear();                           // all blank, the size kept
  bool touched(int r) const { return (flags_[index(r)] & kTouched) != 0; }
  bool any_touched() const;
  void settle();                          // every row untouched: compared
  bool blank(int r) const;                // the row holds only plain blanks
  bool same_row(int r, const Grid& o) const;  // row r as in `o` (same width)

 private:
  static constexpr std::uint8_t kTouched = 1, kInked = 2;
  std::size_t index(int r) const { return static_cast<std::size_t>(top_ + r < rows_ ? top_ + r : top_ + r - rows_); }
  void mark(int r) { flags_[index(r)] = kTouched | kInked; }
  int rows_ = 0, cols_ = 0, top_ = 0;
  std::vector<Cell> cells_;
  std::vector<std::uint8_t> flags_;
};

}  // namespace qw::term
