// A typed line, edited as on a console's own line input.
//
// Pure: it is fed the key decoder's inputs (key events and, with the
// decoder's text on, the characters they type, already in GBK) and echoes
// through a LineEcho, a screen model with a cursor (the terminal backend's
// and the browser backend's TermOutput). No file, no clock: the backends
// read, this decides what the line becomes.
//
//   text            inserted at the cursor (a GBK character is two bytes and
//                   two cells); the line never grows past its byte bound
//   Left Right      move the cursor one character
//   Home End        to the start, to the end
//   Backspace       removes the character before the cursor
//   Delete          removes the character at the cursor
//   Escape          clears the line
//   Enter           ends it: the echo goes to the line's end and a line break
//   anything else   (Up, Down, Tab, function keys, keys with Ctrl or Alt,
//                   releases, focus and query answers) changes nothing
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/term/key_decoder.h"

namespace qw::term {

// Where a line's echo goes. Positions are screen cells from the top left,
// row and column from 0.
class LineEcho {
 public:
  struct Cell {
    int row = 0, col = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  virtual ~LineEcho() = default;
  // GBK text at the cursor, in the attribute in force; "\n" ends a line.
  virtual void write(std::string_view gbk) = 0;
  // The cursor's cell, and a move to a cell (one written before).
  virtual Cell pos() const = 0;
  virtual void move_to(Cell at) = 0;
  // Erases from the cursor to the end of its row.
  virtual void erase_to_end() = 0;
  // Rows the screen scrolled up since the last call.
  virtual int scrolled() = 0;
};

// The echo on a screen model with TermOutput's calls (write, pos, move_to,
// erase_to_end, scrolled; a position with row and col): what the terminal
// and browser backends hand the editor.
template <class Screen>
class EchoOn final : public LineEcho {
 public:
  explicit EchoOn(Screen& screen) : screen_(screen) {}
  void write(std::string_view gbk) override { screen_.write(gbk); }
  Cell pos() const override {
    auto p = screen_.pos();
    return {p.row, p.col};
  }
  void move_to(Cell at) override { screen_.move_to({at.row, at.col}); }
  void erase_to_end() override { screen_.erase_to_end(); }
  int scrolled() override { return screen_.scrolled(); }

 private:
  Screen& screen_;
};

class LineEditor {
 public:
  // A typed line longer than this keeps only its start.
  static constexpr std::size_t kMaxBytes = 4096;

  explicit LineEditor(std::size_t max_bytes = kMaxBytes) : max_(max_bytes) {}

  // A new, empty line whose echo starts at the echo's cursor (none: the
  // line is only kept). Called by read_line before the first input.
  void begin(LineEcho* echo);

  // One input; text inputs hold GBK. Returns whether it ended the line
  // (Enter); inputs after that change nothing until the next begin().
  bool feed(const Input& in);

  // Brings the echo up to date with the line and the cursor; after the
  // Enter, also writes the line break. Call it once per batch of inputs:
  // typing at the end costs only the new characters, any other change
  // rewrites the line from its start.
  void render();

  const std::string& line() const { return line_; }
  std::size_t cursor() const { return cursor_; }  // a byte offset in line()
  bool ended() const { return ended_; }

 private:
  std::size_t prev(std::size_t at) const;  // the character boundary before `at`
  std::size_t next(std::size_t at) const;  // the character boundary after `at`
  void adjust(int rows);                   // the screen scrolled

  std::size_t max_;
  std::string line_;
  std::size_t cursor_ = 0;
  bool ended_ = false;

  LineEcho* echo_ = nullptr;
  LineEcho::Cell start_, end_;  // where the echo begins and where it ends now
  std::string shown_;           // what the echo shows
  std::size_t shown_cursor_ = 0;
  bool closed_ = false;         // the line break is written
};

}  // namespace qw::term
