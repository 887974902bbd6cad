// Whether a screen fits the window, and what the game says when it does not.
//
// A screen that must be seen whole (Console::whole) is measured as it is
// drawn: its widest line and the rows it takes, its cursor's row included.
// The measure walks only the bytes written, once, and keeps none of them;
// a console asks it at every frame. When the screen needs more than the
// window has, one line says what it needs and what there is (size_line) and
// the console waits for room; only the screen's leaving keys still act.
// A screen that flows (every other one) is never measured: it scrolls.
//
// Shared by every console that has a window of its own size: the terminal
// core (platform/term/term_console.*) and the scripted console.
#pragma once

#include <string>
#include <string_view>

namespace qw {

class Extent {
 public:
  // The console's width: a longer line wraps there too.
  static constexpr int kConsoleCols = 80;

  // The bytes written (GBK, whole characters).
  void add(std::string_view gbk);
  // Nothing drawn (a clear).
  void reset() { *this = Extent(); }

  // The columns the screen needs: its widest line, at most kConsoleCols.
  int cols() const { return widest_ < kConsoleCols ? widest_ : kConsoleCols; }
  // The rows it needs: every line, a line wider than the console as the
  // rows it wraps into, and the cursor's row.
  int rows() const { return ended_ + rows_of(line_); }
  bool fits(int rows, int cols) const { return this->cols() <= cols && this->rows() <= rows; }

 private:
  static int rows_of(int cells) { return cells <= kConsoleCols ? 1 : (cells + kConsoleCols - 1) / kConsoleCols; }
  int widest_ = 0;
  int line_ = 0;   // cells of the line being written
  int ended_ = 0;  // rows of the lines ended
};

// The line shown instead of a screen that does not fit (GBK): the columns
// and rows the screen needs, then the window's, in the game's language
// (platform/texts.h).
std::string size_line(int need_cols, int need_rows, int cols, int rows);

}  // namespace qw
