// A small terminal for tests: it takes the bytes a program sends and keeps
// the cells it would show, as an xterm-like terminal does.
//
// It knows UTF-8 text (East Asian wide characters take two cells; the
// ambiguous ones, such as "·" or "■", one or two as the terminal is set),
// line wrap with the cursor waiting past the last column, scrolling at the
// bottom, CR, LF, BS, the cursor moves CUP, CUU, CUD, CUF, CUB, CHA, VPA,
// the erases EL and ED and the deletion DCH (with the background in force),
// SGR colours and the
// cursor's visibility. What it does not know is noted in unknown(), so a
// test sees a sequence it cannot check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw::term {

class TermModel {
 public:
  TermModel(int rows, int cols, bool ambiguous_wide);

  void feed(std::string_view bytes);

  // Be a terminal that leaves what is left of a wide character half
  // written over as a broken half ("?") instead of blanking it.
  void leave_broken_halves() { broken_halves_ = true; }
  // Be kitty 0.26.5 under DCH: a wide character that the deletion slides
  // into the cursor's column is lost (both its cells blank).
  void lose_wide_under_delete() { lose_wide_ = true; }

  // A row as text (UTF-8), blanks at its end left out.
  std::string text(int row) const;
  // One cell's character (UTF-8; "" for the right half of a wide one).
  const std::string& glyph(int row, int col) const { return cells_[row][col].ch; }
  // The console attribute a cell shows (foreground | backdrop << 4); a blank
  // shows only its backdrop, so its foreground reads as 7.
  int attr(int row, int col) const;
  // Whether a cell shows a colour of the terminal's own theme: its default
  // background, or (not a blank) its default foreground.
  bool terminal_colour(int row, int col) const;
  // Every row, with the colour of each cell, for comparing two screens and
  // reading where they differ.
  std::string dump() const;
  bool same_cells(const TermModel& o) const;

  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_visible() const { return visible_; }
  const std::string& unknown() const { return unknown_; }

 private:
  static constexpr int kDefault = -1;  // the terminal's own colour
  struct Cell {
    std::string ch = " ";  // "" for the right half of a wide character
    int fg = kDefault, bg = kDefault;
  };
  void put(std::string ch, int width);
  void line_feed();
  void erase(int row, int from, int to);
  void csi(std::string_view params, char final);
  void sgr(std::string_view params);

  int rows_, cols_;
  bool ambiguous_wide_;
  std::vector<std::vector<Cell>> cells_;
  int row_ = 0, col_ = 0;
  bool wrap_ = false;  // the cursor waits past the last column
  bool visible_ = true;
  bool broken_halves_ = false;
  bool lose_wide_ = false;
  int fg_ = kDefault, bg_ = kDefault;
  std::string unknown_;
  std::string pending_;  // an escape sequence or a UTF-8 character cut by the end of a feed
};

}  // namespace qw::term
