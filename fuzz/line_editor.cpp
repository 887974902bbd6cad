// A typed line: what the terminal sends, through the key decoder (text on)
// into the line editor, echoed on a model screen.
//
// Input: one byte of settings (bit 0: the terminal's text is GBK, else
// UTF-8, converted to GBK as the terminal console does; bits 1-7: the
// screen's width, 4 to 67 cells), one byte for the line's bound (1 to 256
// bytes; the screen has rows for the longest line), then reads of the
// terminal, each a length byte and the bytes, with a render after each.
// The echo goes through the real output (TermOutput) and its frames into
// the terminal model of the tests. Properties after every render:
//  - the line is whole GBK characters or printable ASCII, within its bound,
//    the cursor on a character boundary;
//  - the echo writes only such text (and one line break after Enter);
//  - the terminal shows what a blank one shows with the prompt and the line
//    written whole from where the line began, the cursor where the line's
//    cursor is: the line's text, nothing left of a longer old line.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/term/key_decoder.h"
#include "platform/term/line_editor.h"
#include "platform/term/term_output.h"
#include "platform/text.h"
#include "term/model/term_model.h"

using qw::term::Input;
using qw::term::LineEcho;
using qw::term::TermModel;
using qw::term::TermOutput;

namespace {

std::size_t width(std::string_view s, std::size_t i) {
  if (s[i] >= 0x20 && s[i] < 0x7F) return 1;
  return qw::fuzz::gbk_pair(s, i) ? 2 : 0;
}

// The terminal backend's echo, checked on its way: only whole characters,
// one line break at the end; the rows it scrolled counted for the checks.
class Echo : public LineEcho {
 public:
  Echo(TermOutput& out, int rows, int cols) : echo_(out), rows_(rows), cols_(cols) {}

  void write(std::string_view gbk) override {
    for (std::size_t i = 0; i < gbk.size();) {
      QW_FUZZ_CHECK(!closed_);
      if (gbk[i] == '\n') {
        closed_ = true;
        ++i;
        continue;
      }
      const std::size_t n = width(gbk, i);
      QW_FUZZ_CHECK(n > 0);  // no control byte, no broken character
      i += n;
    }
    echo_.write(gbk);
  }
  Cell pos() const override { return echo_.pos(); }
  void move_to(Cell at) override {
    QW_FUZZ_CHECK(at.row >= 0 && at.row < rows_ && at.col >= 0 && at.col <= cols_);
    echo_.move_to(at);
  }
  void erase_to_end() override { echo_.erase_to_end(); }
  int scrolled() override {
    const int s = echo_.scrolled();
    total_scrolled += s;
    return s;
  }
  int total_scrolled = 0;

 private:
  qw::term::EchoOn<TermOutput> echo_;
  int rows_, cols_;
  bool closed_ = false;
};

void frame(TermOutput& out, TermModel& shown) {
  std::string f;
  out.take(f);
  shown.feed(f);
  QW_FUZZ_CHECK(shown.unknown().empty());
}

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
  TermOutput out(true);
  TermModel shown(rows, cols, false);
  out.set_size(rows, cols);
  out.move_to({rows - 1, 0});
  const std::string prompt = "> ";
  out.write(prompt);
  Echo echo(out, rows, cols);
  qw::term::KeyDecoder decoder;
  decoder.set_text(true, gbk);
  qw::term::LineEditor editor(bound);
  editor.begin(&echo);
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
    echo.scrolled();  // (the editor has taken its share already)
    frame(out, shown);

    const std::string& line = editor.line();
    QW_FUZZ_CHECK(line.size() <= bound);
    std::size_t i = 0;
    bool boundary = editor.cursor() == 0;
    while (i < line.size()) {
      const std::size_t n = width(line, i);
      QW_FUZZ_CHECK(n > 0);
      i += n;
      if (i == editor.cursor()) boundary = true;
    }
    QW_FUZZ_CHECK(boundary);
    if (editor.ended()) break;  // the line break moved the cursor on

    // The same screen drawn whole: the prompt scrolled up as far as the
    // line has scrolled it, the line from its start, the cursor in it.
    TermOutput whole(true);
    whole.set_size(rows, cols);
    whole.move_to({rows - 1, 0});
    whole.write(prompt);
    for (int k = 0; k < echo.total_scrolled; ++k) whole.write("\n");
    whole.move_to({rows - 1 - echo.total_scrolled, static_cast<int>(prompt.size())});
    whole.write(std::string_view(line).substr(0, editor.cursor()));
    const qw::term::Pos at = whole.pos();
    whole.write(std::string_view(line).substr(editor.cursor()));
    whole.move_to(at);
    TermModel fresh(rows, cols, false);
    frame(whole, fresh);
    const bool same = shown.same_cells(fresh) && shown.row() == fresh.row() && shown.col() == fresh.col();
    if (!same)
      std::fprintf(stderr, "the line [%s], cursor byte %zu\nthe terminal:\n%sdrawn whole:\n%s", line.c_str(),
                   editor.cursor(), shown.dump().c_str(), fresh.dump().c_str());
    QW_FUZZ_CHECK(same);
  }
  return 0;
}
