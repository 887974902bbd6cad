// A typed line: what the terminal sends, through the key decoder (text on)
// into the line editor, echoed on a model screen.
//
// Input: one byte of settings (bit 0: the terminal's text is GBK, else
// UTF-8, converted to GBK as the terminal console does; bits 1-7: the
// screen's width, 4 to 67 cells), one byte for the line's bound (1 to 256
// bytes; the screen has rows for the longest line), then reads of the terminal, each a length byte and the bytes,
// with a render after each. Properties after every render:
//  - the line is whole GBK characters or printable ASCII, within its bound,
//    the cursor on a character boundary;
//  - the echo writes only such text (and one line break after Enter);
//  - the screen shows exactly the line from where it began, the cursor where
//    the line's cursor is, and blanks after the line's end (what a longer
//    old line left is erased).
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/term/key_decoder.h"
#include "platform/term/line_editor.h"
#include "platform/text.h"

using qw::term::Input;
using qw::term::LineEcho;

namespace {

// Cells as bytes: an ASCII character takes one, a GBK pair two; a pair
// that does not fit at a row's end goes to the next row, as on a terminal.
class Screen : public LineEcho {
 public:
  Screen(int rows, int cols) : kRows(rows), cols_(cols), rows_(rows, std::string(cols, ' ')) {}
  const int kRows;

  void write(std::string_view gbk) override {
    for (std::size_t i = 0; i < gbk.size();) {
      if (gbk[i] == '\n') {
        QW_FUZZ_CHECK(!closed_);  // one line break, at the end
        closed_ = true;
        new_row();
        ++i;
        continue;
      }
      QW_FUZZ_CHECK(!closed_);
      const std::size_t n = width(gbk, i);
      QW_FUZZ_CHECK(n > 0);  // no control byte, no broken character
      if (col_ + static_cast<int>(n) > cols_) new_row();
      rows_[row_].replace(col_, n, gbk.substr(i, n));
      col_ += static_cast<int>(n);
      i += n;
    }
  }
  Cell pos() const override { return {row_, col_}; }
  void move_to(Cell at) override {
    QW_FUZZ_CHECK(at.row >= 0 && at.row < kRows && at.col >= 0 && at.col <= cols_);
    row_ = at.row;
    col_ = at.col;
  }
  void erase_to_end() override { rows_[row_].replace(col_, cols_ - col_, cols_ - col_, ' '); }
  int scrolled() override {
    int s = scrolled_;
    scrolled_ = 0;
    return s;
  }

  // The cell after `text` laid out from `from`, and whether the screen
  // shows it there.
  Cell layout(Cell from, std::string_view text, bool* shown) const {
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t n = width(text, i);
      if (from.col + static_cast<int>(n) > cols_) from = {from.row + 1, 0};
      if (from.row < 0 || from.row >= kRows || rows_[from.row].compare(from.col, n, text.substr(i, n)) != 0) *shown = false;
      from.col += static_cast<int>(n);
      i += n;
    }
    return from;
  }
  bool blank_after(Cell at, int to_row) const {
    for (int r = at.row; r <= to_row && r < kRows; ++r)
      for (int c = r == at.row ? at.col : 0; c < cols_; ++c)
        if (r >= 0 && rows_[r][c] != ' ') return false;
    return true;
  }

  int total_scrolled() const { return total_scrolled_; }

  // For a failure's log.
  void dump(const char* what, Cell start, const std::string& line, std::size_t cursor) const {
    std::fprintf(stderr, "%s: the line [%s] from %d,%d, cursor byte %zu; the screen, cursor at %d,%d:\n", what,
                 line.c_str(), start.row, start.col, cursor, row_, col_);
    for (const std::string& r : rows_) std::fprintf(stderr, "  |%s|\n", r.c_str());
  }

  static std::size_t width(std::string_view s, std::size_t i) {
    if (s[i] >= 0x20 && s[i] < 0x7F) return 1;
    return qw::fuzz::gbk_pair(s, i) ? 2 : 0;
  }

 private:
  void new_row() {
    col_ = 0;
    if (++row_ < kRows) return;
    rows_.erase(rows_.begin());
    rows_.emplace_back(cols_, ' ');
    row_ = kRows - 1;
    ++scrolled_;
    ++total_scrolled_;
  }

  int cols_;
  std::vector<std::string> rows_;
  int row_ = 0, col_ = 0;
  int scrolled_ = 0;        // since the editor last asked
  int total_scrolled_ = 0;  // for the checks
  bool closed_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::fuzz::Bytes in(data, size);
  const unsigned settings = in.byte();
  const bool gbk = settings & 1;
  const std::size_t bound = 1 + in.byte();
  // Rows enough for the longest line (a pair that does not fit wastes a
  // cell per row) and the prompt; the prompt on the last row, so that the
  // line scrolls the screen.
  const int cols = 4 + static_cast<int>(settings >> 1) % 64;
  const int rows = static_cast<int>(bound) / (cols - 1) + 2;
  Screen screen(rows, cols);
  screen.move_to({rows - 1, 0});
  qw::term::KeyDecoder decoder;
  decoder.set_text(true, gbk);
  qw::term::LineEditor editor(bound);
  const std::string prompt = "> ";
  screen.write(prompt);
  editor.begin(&screen);
  LineEcho::Cell start = screen.pos();
  int seen = 0;  // scrolls taken into account
  int lowest = start.row;  // the lowest row the line's echo has reached
  std::vector<Input> inputs;
  while (!in.empty() && !editor.ended()) {
    decoder.feed(in.take(in.byte() % 32), inputs);
    for (Input e : inputs) {
      if (e.type == Input::text && !gbk) {
        const std::string g = qw::utf8_to_gbk(e.typed());
        e.text_size = static_cast<unsigned char>(g.size() <= e.chars.size() ? g.size() : 0);
        for (std::size_t i = 0; i < e.text_size; ++i) e.chars[i] = g[i];
      }
      editor.feed(e);
    }
    inputs.clear();
    editor.render();
    const int scrolls = screen.total_scrolled() - seen;
    seen += scrolls;
    start.row -= scrolls;
    lowest -= scrolls;

    const std::string& line = editor.line();
    QW_FUZZ_CHECK(line.size() <= bound);
    std::size_t i = 0;
    bool boundary = editor.cursor() == 0;
    while (i < line.size()) {
      const std::size_t n = Screen::width(line, i);
      QW_FUZZ_CHECK(n > 0);
      i += n;
      if (i == editor.cursor()) boundary = true;
    }
    QW_FUZZ_CHECK(boundary);
    if (editor.ended()) break;  // the line break moved the cursor on
    bool shown = true;
    const LineEcho::Cell end = screen.layout(start, line, &shown);
    if (!shown) screen.dump("not shown", start, line, editor.cursor());
    QW_FUZZ_CHECK(shown);
    const LineEcho::Cell cursor = screen.layout(start, std::string_view(line).substr(0, editor.cursor()), &shown);
    if (!(screen.pos() == cursor)) screen.dump("the cursor elsewhere", start, line, editor.cursor());
    QW_FUZZ_CHECK(screen.pos() == cursor);
    lowest = std::max(lowest, end.row);
    if (!screen.blank_after(end, lowest)) screen.dump("not erased", start, line, editor.cursor());
    QW_FUZZ_CHECK(screen.blank_after(end, lowest));
  }
  return 0;
}
