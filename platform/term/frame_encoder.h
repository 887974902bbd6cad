// The bytes that make a terminal show the next frame, given what it shows:
// cursor moves in their cheapest form, the changed cells, erases where they
// are cheaper, an SGR only where the colour changes, cells deleted where a
// row's cells moved left. Compares only the rows touched since the last
// frame (every row when the terminal's screen is not known).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/term/grid.h"
#include "platform/term/sgr.h"

namespace qw::term {

class FrameEncoder {
 public:
  // transcode: the terminal shows UTF-8 (GBK is converted); otherwise it
  // shows GBK and the bytes pass unchanged.
  explicit FrameEncoder(bool transcode) : transcode_(transcode) {}

  // Whose colours grey and black are; the next frame draws everything.
  void set_colours(Colours colours) {
    colours_ = colours;
    forget();
  }
  // The terminal may show anything: the next frame starts from a blank
  // screen.
  void forget() { shown_known_ = false; }

  // What the game wants besides the cells.
  struct Cursor {
    Pos at;            // where the text goes on (its column may be the width: the next row)
    bool visible;
    int scrolls;       // rows the text scrolled since the last frame, -1: a clear came since
    int attr;          // the game's attribute
  };

  // Appends to `frame` what makes the terminal show `next` (and settles
  // its rows: compared); nothing when it shows it already. The frame is
  // framed in synchronized output (`CSI ? 2026 h` ... `l`: the terminal
  // shows it at once when it has all of it) unless it changes cells on at
  // most kBareRows rows, in at most kBareBytes bytes, with no erase below,
  // no scroll and no redraw of everything: one write that short reaches the
  // terminal in one piece (the kernel hands a terminal's write over in
  // chunks of 2 KiB), and even where a slow link cut it in two, the
  // terminal could show no more than one row of a step done before the
  // other (a player on both cells, or on none, for one refresh). Those
  // frames are most frames of play (a step in a maze, a character of the
  // typewriter), and the markers' 16 bytes would be more than half of them.
  static constexpr int kBareRows = 2;
  static constexpr std::size_t kBareBytes = 256;
  void encode(Grid& next, const Cursor& cursor, std::string& frame);

 private:
  void send_frame(const Cursor& cursor);
  void diff_row(int r, bool rest_blank);
  // Cells of the row that moved left (the jet-pack's view scrolling by):
  // deleting cells at the row's first change (DCH) moves them on the
  // terminal too, where that is cheaper than writing them again. kitty
  // 0.26.5 loses a wide character that lands in the cursor's column: the
  // deletion starts further left where the cells there make that the same
  // (blanks before a pillar), else that character is written again after.
  void shift_row(int r, int first);
  void move(int r, int c);
  void set_sgr(int attr, bool blank);   // blank: only the backdrop matters
  void send_cell(int r, int c);
  void ctl(std::string_view s) { out_.append(s); }
  // The bytes that show a cell's character: UTF-8 or GBK as the terminal
  // takes them; "·" as U+30FB, which every UTF-8 terminal draws two cells
  // wide as the console does (U+00B7 is one cell on most).
  void glyph(Cell c, std::string& out) const;
  bool ambiguous(Cell c);               // a width the terminal may take as one
  int text_cost(Cell c);                // bytes of one character, -1: not for overwriting

  bool transcode_;
  Colours colours_ = Colours::console;
  Grid* next_ = nullptr;     // the frame being encoded
  int rows_ = 0, cols_ = 0;  // its size
  Grid shown_;               // what the terminal shows
  bool shown_known_ = false;

  // The terminal's state.
  int row_ = 0, col_ = 0;    // the cursor; col_ -1: not known
  bool wrap_pending_ = false;  // the cursor waits past the last column
  int attr_ = -1;            // -1: not known
  int cursor_shown_ = -1;    // -1: not known

  // During a frame.
  int last_inked_ = -1;      // the last row the terminal shows something on
  int rows_changed_ = 0;
  bool bare_ = true;         // the frame may go out without the markers
  std::string out_;
  std::string glyph_bytes_;             // one character's bytes, for move()
  std::vector<std::int8_t> ambiguous_;  // per GBK character: -1 not known yet
};

}  // namespace qw::term
