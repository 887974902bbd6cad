// The scripted console: a backend for tests.
//
// Its clock is a number: sleep_ms adds to it and a wait for a key jumps to
// the next scripted press, so no test waits in real time. A test writes down
// what the player types and which keys he holds when, runs game code, and
// then reads what was written, screen by screen, piece by piece with its
// attribute.
//
//   Script s;
//   s.line("00000").line("0");       // typed lines
//   s.press('D').press({'D', 'S'});   // one press, then D and S together
//   s.hold({kVkControl, 'Z'}, 120, 500);  // held from 120 ms to 620 ms
//   ScriptRun run(s);                 // installs it as con()
//   case1(s);
//   EXPECT_EQ(s.attr_of("..."), 13);
//
// When the script runs out (a wait for a key or a typed line with nothing
// left), ScriptEnd is thrown, so the game's endless loops end.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/screen_fit.h"

namespace qw {

// Thrown when the game waits for input the script does not have.
struct ScriptEnd : std::runtime_error {
  ScriptEnd() : std::runtime_error("script ran out") {}
};

// Thrown by quit(): the game asked to end the program.
struct ScriptExit : std::runtime_error {
  int status;
  std::string farewell;
  ScriptExit(int s, std::string f) : std::runtime_error("program ended"), status(s), farewell(std::move(f)) {}
};

// One piece of text as written: the attribute in force and the bytes.
struct Piece {
  int attr;
  std::string text;
};

// Everything written between two clears.
struct Screen {
  std::vector<Piece> pieces;
  long long cleared_at_ms = 0;
  bool whole = false;  // the game said it must be seen whole (Console::whole)
  Leaves leaves;       // and the keys that leave it
  // The size lines shown instead of it (GBK), in order; none when it fitted
  // or flows.
  std::vector<std::string> size_lines;

  std::string text() const;                      // all bytes, GBK
  std::vector<std::string> lines() const;        // split at "\n"
  bool has(std::string_view needle) const { return text().find(needle) != std::string::npos; }
  // The attribute of the piece in which `needle` starts (searched in the
  // whole text, so a needle may span pieces); -1 when it is not there.
  int attr_of(std::string_view needle) const;
  // Pieces merged where the attribute stays the same, for comparing runs.
  std::vector<Piece> runs() const;
  std::string utf8() const;  // readable, for failure messages
};

class Script : public Console {
 public:
  static constexpr long kTapMs = 50;     // how long a plain press stays down
  static constexpr long kReactMs = 100;  // a player's pause before a press

  Script();
  ~Script() override;

  // --- what the player does ---------------------------------------------
  // A typed line (without its line break), taken by the stream reads.
  Script& line(std::string text);
  // A press of one or more keys together. It goes down when a wait for a key
  // reaches it (kReactMs after the wait began) and comes up hold_ms later.
  Script& press(std::initializer_list<int> keys, long hold_ms = kTapMs);
  Script& press(int key, long hold_ms = kTapMs) { return press({key}, hold_ms); }
  // Ctrl plus a letter.
  Script& ctrl(int letter, long hold_ms = kTapMs) { return press({kVkControl, letter}, hold_ms); }
  // One press per character: "DDSA" is four presses in a row.
  Script& keys(std::string_view seq, long hold_ms = kTapMs);
  // Keys held from at_ms to at_ms + for_ms on the virtual clock. The press
  // is also queued for the waits like any other, in script order.
  Script& hold(std::vector<int> keys, long long at_ms, long long for_ms);
  Script& hold(std::initializer_list<int> keys, long long at_ms, long long for_ms) {
    return hold(std::vector<int>(keys), at_ms, for_ms);
  }
  // The window: rows x columns from the start (0 x 0, the default: no
  // window of its own, every screen shows whole).
  Script& window(int rows, int cols);
  // The window takes this size at at_ms on the virtual clock.
  Script& resize(long long at_ms, int rows, int cols);
  // What download() finds at an address: the bytes written into the file.
  Script& serve(std::string url, std::string body);

  // --- what the game did -------------------------------------------------
  long long now() const { return now_; }
  const std::vector<Screen>& screens() const { return screens_; }
  const Screen& screen() const { return screens_.back(); }  // since the last clear
  std::string text() const { return screen().text(); }
  int attr_of(std::string_view needle) const { return screen().attr_of(needle); }
  // The last screen that shows `needle`, or nullptr.
  const Screen* last_with(std::string_view needle) const;
  int clears() const { return static_cast<int>(screens_.size()) - 1; }
  bool cursor_visible() const { return cursor_; }
  const std::vector<long>& sleeps() const { return sleeps_; }
  long long slept_ms() const;
  int waits() const { return waits_; }
  std::size_t presses_left() const;
  struct Box { std::string caption, text; };
  const std::vector<Box>& boxes() const { return boxes_; }
  const std::vector<std::string>& downloads() const { return downloads_; }
  const std::vector<std::string>& opened() const { return opened_; }
  std::string utf8() const;  // every screen, readable, for failure messages

  // --- Console ---------------------------------------------------------------
  void wait_key() override;
  bool held(int vk) override;
  void sleep_ms(long ms) override;
  long long time_s() override { return epoch_s_ + now_ / 1000; }
  void show_cursor(bool visible) override { cursor_ = visible; }
  void message_box(std::string_view caption, std::string_view text) override;
  bool download(const std::string& url, const std::string& file) override;
  void open_url(const std::string& url) override { opened_.push_back(url); }
  [[noreturn]] void quit(int status, std::string_view farewell) override;
  std::string key_reports() const override { return "exact"; }  // the script gives downs and ups
  // A whole screen that does not fit the window waits for room as the
  // terminal does (screen_fit.h): the size line is recorded in the screen,
  // the clock jumps to the next resize, the presses held when the line
  // showed stay held for as long again, a leaving key ends the wait, and
  // every other press made meanwhile is not the game's. Nothing to wait for
  // (no resize, no leaving press): ScriptEnd.
  void whole(Leaves leaves) override;
  int screen_rows() const override { return size_at(now_).first; }
  int screen_cols() const override { return size_at(now_).second; }

  long long epoch_s_ = 1700000000;  // what time_s() starts from

 protected:
  // What the game wrote, recorded as Console::write hands it over (whole
  // characters only).
  void write_text(std::string_view gbk) override;
  void apply_attr(int) override {}
  void clear_screen() override;
  std::string read_line() override;
  // For a console that also draws what the window shows: the window took a
  // new size (told when the clock reaches it), and a whole screen's size
  // line shows instead of the screen.
  virtual void resized(int /*rows*/, int /*cols*/) {}
  virtual void size_line_shown(const std::string& /*gbk*/) {}

 private:
  struct Press {
    std::vector<int> keys;
    long long down = -1;  // -1: when a wait reaches it
    long long up = -1;
    long hold = kTapMs;
    bool consumed = false;
  };
  void advance(long long ms);
  std::pair<int, int> size_at(long long t) const;  // rows, columns
  void room();            // waits while a whole screen does not fit
  void see_size();        // tells resized() of a size not yet told
  bool wait_room();       // one wait: false when a leaving key ended it
  struct Resize {
    long long at;
    int rows, cols;
  };
  std::vector<Resize> resizes_;
  int rows_ = 0, cols_ = 0;
  std::pair<int, int> seen_{0, 0};  // the size resized() was last told
  Extent extent_;
  bool left_ = false;  // a leaving key ended the wait for room
  std::vector<Press> presses_;
  std::vector<std::string> lines_;
  std::size_t next_line_ = 0;
  std::vector<Screen> screens_;
  std::vector<long> sleeps_;
  std::vector<Box> boxes_;
  std::vector<std::string> downloads_, opened_;
  std::vector<std::pair<std::string, std::string>> served_;
  long long now_ = 0;
  long long written_ = 0;
  bool cursor_ = true;
  int waits_ = 0;
};

// Installs a console as con() for the lifetime of this object.
class ScriptRun {
 public:
  explicit ScriptRun(Console& c);
  ~ScriptRun();
};

}  // namespace qw
