// What the game draws, as the bytes a terminal understands.
//
// A pure class: it writes into a string, never to a file, so it can be
// tested and measured without a terminal. The terminal console hands what
// take() gives to one write() whenever the game waits, sleeps or quits.
//
//   set_attr  -> an SGR sequence, only when the attribute really changes
//   write     -> GBK transcoded to UTF-8 (or passed on a GBK locale); whole
//                characters only (Console::write holds a lead byte back
//                until its trail comes)
//   clear     -> cursor home; the new screen overwrites the old one, each
//                overwritten line erased to its end, the rest erased below
//                at the next take()
//   take      -> everything since the last take, framed in synchronized
//                output (DEC private mode 2026)
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw::term {

// The SGR sequence that shows text in a console attribute: the foreground
// bits (blue 1, green 2, red 4) as one of the eight standard colours, the
// intensity bit 8 as its bright form, the backdrop bits (0x10, 0x20, 0x40,
// intensity 0x80) as the background. Attribute 7 is the terminal's own plain
// text ("\x1b[0m"); so is a foreground of 7 under a backdrop.
std::string sgr(int attr);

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

  // The terminal's size in character cells; 0 when unknown.
  void set_size(int rows, int cols);

  // The attribute for the text written after it.
  void set_attr(int attr);
  int attr() const { return attr_; }

  // GBK text at the cursor; "\n" ends a line. An invalid byte (a lead byte
  // without its trail among them), or a control byte other than "\n", "\r"
  // and "\t", shows as one replacement mark, so the game's text can never
  // switch the terminal into another mode.
  void write(std::string_view gbk);

  // Home; what follows overwrites the old screen (see the top of the file).
  void clear();

  // Shows or hides the cursor.
  void cursor(bool visible);

  // A message box drawn over the screen: the caption in a title bar, the
  // text beside an error mark, one OK button. It is not part of the
  // screen's text; redraw() shows the screen under it again.
  void box(std::string_view caption, std::string_view text);

  // Draws everything written since the last clear again, from home.
  void redraw();

  // --- for a line editor (the echo of typed text) ---------------------------
  // The cursor's cell. Its column equals the width right after a character
  // filled the last cell of a row: the next character goes to the next row.
  Pos pos() const;
  // Puts the cursor on a cell.
  void move_to(Pos p);
  // Erases from the cursor to the end of its row; the cursor stays.
  void erase_to_end();
  // The rows the screen scrolled up since the last call (a row remembered
  // as r is now r - scrolled()).
  int scrolled();

  // The terminal echoed a typed line and its line break (line mode): the
  // text is now part of the screen and the cursor starts a new line.
  void echoed(std::string_view gbk);

  // Puts the attribute in force on the terminal now, so that what the
  // terminal itself shows next (the echo of typed input) shows in it.
  void sync_attr();

  bool pending() const { return !out_.empty(); }
  std::size_t pending_bytes() const { return out_.size(); }

  // Appends everything since the last take to `frame` as one synchronized
  // frame and starts afresh; appends nothing when nothing is pending.
  void take(std::string& frame);

 private:
  void emit(std::string_view gbk);       // text into out_, transcoded
  void run(std::string_view complete);   // ASCII and whole characters only
  void mark();                           // one replacement mark
  void line_end();
  void follow_scroll();                  // the cursor went past the last row
  void show_attr();                      // SGR when the terminal's differs
  void plain_background();               // erases must not paint a backdrop
  void finish_frame();                   // erases what is left of the old screen

  struct Piece {
    int attr;
    std::string gbk;
  };

  bool transcode_;
  int rows_ = 0, cols_ = 0;
  int attr_ = 7;       // what the game set
  int shown_ = -1;     // what the terminal has; -1: not known yet
  bool fresh_ = false; // from a clear to its first take: overwriting
  long col_ = 0;       // cells written on the current line
  int row_ = 0;        // the row where the current line began
  int scrolls_ = 0;    // since the last scrolled()
  std::string out_;
  std::vector<Piece> screen_;  // written since the last clear, for redraw()
  std::size_t screen_bytes_ = 0;
};

}  // namespace qw::term
