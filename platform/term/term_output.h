// What the game draws, as the bytes a terminal understands.
//
// A pure class: it writes into a string, never to a file, so it can be
// tested and measured without a terminal. The terminal console hands what
// take() gives to one write() whenever the game waits, sleeps or quits.
//
// The game's calls change the next frame, a grid of cells (grid.h).
// Nothing is sent while the game draws: take() hands the frame to the
// encoder (frame_encoder.h), which sends only its difference from what the
// terminal shows. Writing costs the cells written; a take compares only the
// rows written or cleared since the last one.
//
//   set_attr  -> the attribute of the cells written after it
//   write     -> GBK text into cells at the cursor; lines wrap at the right
//                edge, a line break on the last row scrolls the grid up
//   clear     -> every cell blank, cursor home
//   take      -> the difference; framed in synchronized output (DEC private
//                mode 2026) unless it is a small change of one or two rows
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/term/frame_encoder.h"
#include "platform/term/grid.h"
#include "platform/term/sgr.h"

namespace qw::term {

class TermOutput {
 public:
  // transcode: the terminal shows UTF-8 (GBK is converted); otherwise it
  // shows GBK and the bytes pass unchanged.
  explicit TermOutput(bool transcode);

  // The terminal's size in character cells (0: unknown, taken as 24 x 80;
  // a larger one than kMaxRows x kMaxCols is used as that, its top left).
  // A new size keeps what fits of the next frame and redraws it all at the
  // next take(): the terminal has rearranged or lost its content.
  static constexpr int kMaxRows = term::kMaxRows, kMaxCols = term::kMaxCols;
  void set_size(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool transcodes() const { return transcode_; }

  // Whose colours grey and black are (the console's by default); from the
  // next take on, which then draws everything again.
  void set_colours(Colours colours) { encoder_.set_colours(colours); }

  // The attribute for the text written after it.
  void set_attr(int attr) { attr_ = attr; }
  int attr() const { return attr_; }

  // GBK text at the cursor; "\n" ends a line (a line break on the last row
  // scrolls), "\r" goes to the line's start, "\t" to the next multiple of 8.
  // A line that reaches the right edge goes on on the next row. Whole
  // characters only (Console::write holds a lead byte back until its trail
  // comes): an invalid byte (a lead byte without its trail among them), or
  // a control byte other than these three, shows as one replacement mark
  // ("?": one cell on every terminal, which U+FFFD is not), so the game's
  // text can never switch the terminal into another mode.
  void write(std::string_view gbk);

  // Every cell blank, the cursor home. The old screen stays on the terminal
  // until the next take() replaces it: there is no blank frame in between.
  void clear();
  // Whether anything was drawn since the last clear() (text, an erase, a
  // box, a redraw): a console that sends each screen before clearing it
  // (so that a screen drawn without a wait still reaches the terminal)
  // sends nothing for a screen it only cleared — no blank frame between a
  // clear and the next one.
  bool drawn() const { return drawn_; }

  // Shows or hides the cursor (from the next take on).
  void cursor(bool visible) { visible_ = visible; }

  // A message box drawn over the screen: the caption in a title bar, the
  // text beside an error mark, one OK button. It is not part of the
  // screen's text; redraw() takes it away again.
  void box(std::string_view caption, std::string_view text);

  // The box goes, and the next take() draws the whole screen again.
  void redraw();

  // --- for the line editor, which echoes the typed line through write() ----
  // The cursor's cell. Its column equals cols() right after a character
  // filled the last cell of a row: the next character goes to the next row.
  Pos pos() const { return {row_, col_}; }
  // Puts the cursor on a cell (clamped to the screen).
  void move_to(Pos p);
  // Blanks the cells from the cursor to the end of its row; the cursor stays.
  void erase_to_end();
  // The next frame's text from the top left to the cursor (the screen
  // under a box), as the runs of attribute and GBK that draw it again after
  // a clear: rows joined by line breaks, each row's trailing blanks left out
  // but for the cursor's. For the terminal console, which lays a screen out
  // again at a new size only when it must and keeps no copy of its text.
  void text_runs(std::vector<std::pair<int, std::string>>& runs) const;
  // The rows the screen scrolled up since the last call (a row remembered
  // as r is now r - scrolled()).
  int scrolled();
  // The terminal may show something else than the last frame (it was
  // stopped and continued, a program wrote to it): the next take() draws
  // everything again from a blank screen.
  void invalidate() { encoder_.forget(); }

  // Appends what makes the terminal show the next frame to `frame`;
  // appends nothing when the terminal shows it already. Framed as
  // FrameEncoder::encode says.
  static constexpr int kBareRows = FrameEncoder::kBareRows;
  static constexpr std::size_t kBareBytes = FrameEncoder::kBareBytes;
  void take(std::string& frame);

 private:
  void walk(std::string_view gbk);  // write() one byte at a time: line breaks, the edge, bad bytes
  void line_end();
  void text_at(int row, int col, int attr, std::string_view gbk);  // for the box: no wrap, clipped

  bool transcode_;
  int rows_ = 24, cols_ = 80;
  int attr_ = 7;               // what the game set
  int row_ = 0, col_ = 0;      // the cursor
  int scrolls_unread_ = 0;     // scrolls since the last scrolled()
  int scrolls_in_frame_ = 0;   // since the last take, -1: a clear came since
  bool visible_ = true;        // the cursor, as the game wants it
  bool drawn_ = false;         // since the last clear
  Grid next_;                  // the next frame
  bool boxed_ = false;         // a box is in next_; beneath_box_ holds the screen
  Grid beneath_box_;
  Pos beneath_box_cursor_{0, 0};
  FrameEncoder encoder_;
};

}  // namespace qw::term
