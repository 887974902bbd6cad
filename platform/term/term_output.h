// What the game draws, as the bytes a terminal understands.
//
// A pure class: it writes into a string, never to a file, so it can be
// tested and measured without a terminal. The terminal console hands what
// take() gives to one write() whenever the game waits, sleeps or quits.
//
// Two grids of cells (a character, GBK double-width characters as two
// cells, and its attribute): what the terminal shows, and the next frame,
// which the game's calls change. Nothing is sent while the game draws:
// take() sends only the difference between the two grids (cursor moves in
// their cheapest form, the changed cells, erases where they are cheaper, an
// SGR only where the colour changes, cells deleted where a row's cells
// moved left) and the terminal then shows the next
// frame. Writing costs the cells written; a take compares only the rows
// written or cleared since the last one.
//
//   set_attr  -> the attribute of the cells written after it
//   write     -> GBK text into cells at the cursor; lines wrap at the right
//                edge, a line break on the last row scrolls the grid up
//   clear     -> every cell blank, cursor home
//   take      -> the difference; framed in synchronized output (DEC private
//                mode 2026) unless it is a small change of one or two rows
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qw::term {

// Whose colours a console attribute's grey (foreground 7) and black
// (backdrop 0) are: the console's, as its attributes name them (the
// default: the game looks as on the console on any theme), or the
// terminal's own default colours (a player's theme).
enum class Colours { console, terminal };

// The SGR sequence that shows text in a console attribute from the
// terminal's plain state: the foreground bits (blue 1, green 2, red 4) as
// one of the eight standard colours, the intensity bit 8 as its bright form,
// the backdrop bits (0x10, 0x20, 0x40, intensity 0x80) as the background.
// With the console's colours attribute 7 is light grey on black
// ("\x1b[0;37;40m"); with the terminal's, its own plain text ("\x1b[0m").
std::string sgr(int attr, Colours colours = Colours::console);

// A cell position on the screen, 0-based from the top left.
struct Pos {
  int row, col;
  bool operator==(const Pos&) const = default;
};

class TermOutput {
 public:
  // transcode: the terminal shows UTF-8 (GBK is converted); otherwise it
  // shows GBK and the bytes pass unchanged.
  explicit TermOutput(bool transcode);

  // The terminal's size in character cells (0: unknown, taken as 24 x 80;
  // a larger one than kMaxRows x kMaxCols is used as that, its top left).
  // A new size keeps what fits of the next frame and redraws it all at the
  // next take(): the terminal has rearranged or lost its content.
  static constexpr int kMaxRows = 512, kMaxCols = 1024;
  void set_size(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool transcodes() const { return transcode_; }

  // Whose colours grey and black are (the console's by default); from the
  // next take on, which then draws everything again.
  void set_colours(Colours colours) {
    own_colours_ = colours == Colours::terminal;
    invalidate();
  }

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
  void cursor(bool visible);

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
  // The rows the screen scrolled up since the last call (a row remembered
  // as r is now r - scrolled()).
  int scrolled();
  // The terminal may show something else than the last frame (it was
  // stopped and continued, a program wrote to it): the next take() draws
  // everything again from a blank screen.
  void invalidate();

  // From now on write() only moves the cursor (and counts the scrolls) as
  // it would, and keeps no cells: for a model that lays a screen out only to
  // learn where its text ends (the terminal console's size check, which
  // reads pos() and scrolled() and never takes a frame). Costs a screen's
  // text no more than the walk through it.
  void positions_only() { keep_cells_ = false; }

  // Appends what makes the terminal show the next frame to `frame`;
  // appends nothing when the terminal shows it already. The frame is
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
  void take(std::string& frame);

 private:
  // A cell: an ASCII byte, a GBK character (lead << 8 | trail: two cells,
  // the second holding kRight), or the replacement mark; with its attribute.
  // A blank keeps only its backdrop: its foreground does not show.
  // Four bytes with no padding of unknown value: rows compare as memory.
  struct Cell {
    std::uint16_t ch = ' ';
    std::uint8_t attr = 7;
    std::uint8_t zero = 0;
    // As one 32-bit word: rows are compared cell by cell on every take.
    // (memcpy, which compilers turn into one load: std::bit_cast is missing
    // from the libc++ of Emscripten 3.1 and of older Apple clang.)
    bool operator==(const Cell& o) const {
      std::uint32_t a, b;
      std::memcpy(&a, this, sizeof a);
      std::memcpy(&b, &o, sizeof b);
      return a == b;
    }
  };
  static constexpr std::uint16_t kRight = 0;        // the right half of a wide character
  static constexpr std::uint16_t kMark = 0xFFFF;    // the replacement mark
  static constexpr std::uint16_t kMiddleDot = 0xA1A4;  // "·", two cells on the console
  // On the terminal: what is left of a wide character half written over
  // (most terminals blank it, not all): written again when it matters.
  static Cell unknown() { return Cell{1, 0}; }
  static bool wide(Cell c) { return c.ch >= 0x100 && c.ch != kMark; }
  static Cell make(std::uint16_t ch, int attr);

  // Rows of cells; scrolling turns the ring instead of moving the cells.
  // Each row remembers whether it was changed since the last untouch()
  // ("touched") and whether anything but a blank may be on it ("inked"):
  // clearing a grid touches only its inked rows, and a take compares only
  // touched rows.
  class Grid {
   public:
    void reset(int rows, int cols);         // all blank
    void resize(int rows, int cols);        // keeps the top left part
    Cell* row(int r) { return &cells_[index(r) * static_cast<std::size_t>(cols_)]; }
    const Cell* row(int r) const { return &cells_[index(r) * static_cast<std::size_t>(cols_)]; }
    void scroll();                          // the top row goes, a blank one comes at the bottom
    void blank_from(int r, int c);          // row r from c to its end
    // A character at (r, c); the other half of a wide character it
    // overwrites becomes `vacated`.
    void put(int r, int c, Cell ch, Cell vacated);
    // The same within a row of `cols` cells, marking nothing.
    static void put_in(Cell* line, int cols, int c, Cell ch, Cell vacated) {
      int w = wide(ch) ? 2 : 1;
      if (line[c].ch == kRight && c > 0) line[c - 1] = vacated;
      int last = c + w - 1;
      if (wide(line[last]) && last + 1 < cols) line[last + 1] = vacated;
      line[c] = ch;
      if (w == 2) line[c + 1] = Cell{kRight, ch.attr};
    }
    // n cells from `at` plain blank.
    static void blank_cells(Cell* at, int n);
    static const Cell kBlanks[kMaxCols];    // a row of plain blanks
    // Row r, marked changed (for cells put into it with put_in).
    Cell* written(int r) {
      std::size_t i = index(r);
      flags_[i] = kTouched | kInked;
      return &cells_[i * static_cast<std::size_t>(cols_)];
    }
    void clear();                           // all blank, the size kept
    bool touched(int r) const { return (flags_[index(r)] & kTouched) != 0; }
    void untouch();                         // every row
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

  // The game's side.
  void walk(std::string_view gbk);  // write() one byte at a time: line breaks, the edge, bad bytes
  void line_end();
  void text_at(int row, int col, int attr, std::string_view gbk);  // for the box: no wrap, clipped

  // The terminal's side: what take() appends to out_.
  void send_frame();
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
  void ctl(std::string_view s);
  // The bytes that show a cell's character: UTF-8 or GBK as the terminal
  // takes them; "·" as U+30FB, which every UTF-8 terminal draws two cells
  // wide as the console does (U+00B7 is one cell on most).
  void glyph(Cell c, std::string& out) const;
  bool ambiguous(Cell c);               // a width the terminal may take as one
  int text_cost(Cell c);                // bytes of one character, -1: not for overwriting

  bool transcode_;
  bool keep_cells_ = true;  // write() keeps the cells (positions_only(): not)
  bool own_colours_ = false;  // the terminal's default colours for grey on black
  int rows_ = 24, cols_ = 80;
  int attr_ = 7;        // what the game set
  int row_ = 0, col_ = 0;
  int scrolls_ = 0;          // since the last scrolled()
  int frame_scrolls_ = 0;    // since the last take, -1: a clear came since
  bool visible_ = true;      // the cursor, as the game wants it
  bool drawn_ = false;       // since the last clear
  Grid next_, shown_;
  bool boxed_ = false;       // a box is in next_; under_ holds the screen
  Grid under_;
  int under_row_ = 0, under_col_ = 0;

  // What the terminal has.
  bool valid_ = false;       // shown_ is what it shows
  int t_row_ = 0, t_col_ = 0;  // the cursor; t_col_ -1: column not known
  bool t_wrap_ = false;      // the cursor waits past the last column
  int t_attr_ = -1;          // -1: not known
  int t_visible_ = -1;       // -1: not known
  int shown_last_ = -1;      // the last row with something on it, during a take
  int rows_sent_ = 0;        // rows a take changed on the terminal
  bool bare_ = true;         // the take may go out without the markers
  std::string out_;
  std::string utf8_;                    // one character's UTF-8, for move()
  std::vector<std::int8_t> ambiguous_;  // per GBK character: -1 not known yet
};

}  // namespace qw::term
