#include "term/model/mirror.h"

#include <algorithm>

#include "platform/screen_fit.h"
#include "platform/text.h"

namespace qw::term {

Mirror::Mirror(int rows, int cols, bool ambiguous_wide)
    : rows_(rows), cols_(cols), ambiguous_wide_(ambiguous_wide), out_(true), whole_(true),
      shown_(rows, cols, ambiguous_wide) {
  out_.set_size(rows, cols);
  whole_.set_size(rows, cols);
}

void Mirror::apply_attr(int attr) {
  Script::apply_attr(attr);
  out_.set_attr(attr);
  whole_.set_attr(attr);
}

void Mirror::write_text(std::string_view gbk) {
  Script::write_text(gbk);
  out_.write(gbk);
  whole_.write(gbk);
}

void Mirror::clear_screen() {
  if (out_.drawn()) frame();  // as the console core does: every screen drawn goes out
  Script::clear_screen();
  out_.clear();
  whole_.clear();
}

void Mirror::show_cursor(bool visible) {
  Script::show_cursor(visible);
  out_.cursor(visible);
  whole_.cursor(visible);
}

void Mirror::wait_key() {
  frame();
  Script::wait_key();
}

void Mirror::sleep_ms(long ms) {
  frame();
  Script::sleep_ms(ms);
}

void Mirror::message_box(std::string_view caption, std::string_view text) {
  out_.box(caption, text);
  whole_.box(caption, text);
  boxed_ = true;
  frame();
  boxed_ = false;
  Script::message_box(caption, text);
  out_.redraw();
  whole_.redraw();
  frame();
}

std::string Mirror::read_line() {
  frame();
  std::string line = Script::read_line();
  // The line editor echoes the line and its Enter through the output, in
  // the colour in force; the screen holds the echo, as the console's does.
  Script::write_text(line + "\n");
  for (TermOutput* o : {&out_, &whole_}) {
    o->write(line);
    o->write("\n");
  }
  frame();
  out_.invalidate();  // after a typed line the backend draws all again
  return line;
}

// The terminal rearranges or loses what it showed: the frame draws it all
// again (TermOutput::set_size), at once; a whole screen laid out again at
// the new size, once it has the room (until then its size line shows).
void Mirror::resized(int rows, int cols) {
  if (rows <= 0 || cols <= 0) return;
  rows_ = rows;
  cols_ = cols;
  out_.set_size(rows, cols);
  whole_.set_size(rows, cols);
  shown_ = TermModel(rows, cols, ambiguous_wide_);
  if (held_back()) return;
  if (screen().whole) {
    for (TermOutput* o : {&out_, &whole_}) {
      o->clear();
      for (const Piece& p : screen().pieces) {
        o->set_attr(p.attr);
        o->write(p.text);
      }
      o->set_attr(attr());
    }
  }
  frame();
}

// As the terminal console's wait for room: one line on a blank screen.
void Mirror::size_line_shown(const std::string& gbk) {
  TermOutput note(true);
  note.set_size(rows_, cols_);
  note.cursor(false);
  note.write(gbk);
  std::string f;
  note.take(f);
  sent(f);
  out_.invalidate();  // the terminal shows the line, not the last frame
}

bool Mirror::held_back() const {
  if (!screen().whole || screen_rows() == 0) return false;
  Extent e;
  e.add(screen().text());
  return !e.fits(rows_, cols_);
}

void Mirror::sent(const std::string& bytes) {
  shown_.feed(bytes);
  if (bytes.empty()) return;
  record_ += bytes;
  Checkpoint c{record_.size(), cols_, {}};
  for (int r = 0; r < rows_; ++r) c.rows.push_back(shown_.text(r));
  checkpoints_.push_back(std::move(c));
}

void Mirror::frame() {
  // A whole screen the window cannot hold is not sent (its size line is).
  if (held_back()) {
    frame_bytes_.push_back(0);
    frame_screens_.push_back(screens().size() - 1);
    return;
  }
  std::string f;
  out_.take(f);
  sent(f);
  frame_bytes_.push_back(f.size());
  frame_screens_.push_back(screens().size() - 1);

  whole_.invalidate();
  std::string w;
  whole_.take(w);
  TermModel fresh(rows_, cols_, ambiguous_wide_);
  fresh.feed(w);
  if (!mismatch_.empty()) return;
  std::string where = "frame " + std::to_string(frame_bytes_.size() - 1) + " of screen " +
                      std::to_string(screens().size() - 1) + "\n";
  if (!shown_.unknown().empty() || !fresh.unknown().empty()) {
    mismatch_ = where + "sequences the model does not know: " + shown_.unknown() + fresh.unknown();
  } else if (!shown_.same_cells(fresh)) {
    mismatch_ = where + "frame by frame:\n" + shown_.dump() + "drawn whole:\n" + fresh.dump();
  } else if (shown_.row() != fresh.row() || shown_.col() != fresh.col() ||
             shown_.cursor_visible() != fresh.cursor_visible()) {
    if (fresh.cursor_visible())
      mismatch_ = where + "the cursor: at " + std::to_string(shown_.row()) + "," + std::to_string(shown_.col()) +
                  " instead of " + std::to_string(fresh.row()) + "," + std::to_string(fresh.col());
  }
  if (!mismatch_.empty() || boxed_ || !ambiguous_wide_) return;
  // The screen's own lines, where they fit and nothing moved the cursor
  // back: the whole drawing shows them.
  std::vector<std::string> lines = screen().lines();
  if (static_cast<int>(lines.size()) > rows_) return;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const std::string& l = lines[r];
    if (static_cast<int>(l.size()) > cols_ || std::any_of(l.begin(), l.end(), [](char ch) { return ch >= 0 && ch < 0x20; }))
      return;
  }
  for (std::size_t r = 0; r < lines.size(); ++r) {
    std::string want = gbk_to_utf8(lines[r]);
    // "·" takes two cells on the console: it goes out as the full-width dot.
    for (std::size_t at; (at = want.find("\xC2\xB7")) != std::string::npos;) want.replace(at, 2, "\xE3\x83\xBB");
    want = want.substr(0, want.find_last_not_of(' ') + 1);
    if (fresh.text(static_cast<int>(r)) != want) {
      mismatch_ = where + "row " + std::to_string(r) + " shows \"" + fresh.text(static_cast<int>(r)) +
                  "\" instead of \"" + want + "\"";
      return;
    }
  }
}

}  // namespace qw::term
