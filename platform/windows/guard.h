// What the game changes about the Windows console, and putting it back.
//
// The game's texts are GBK, so the console shows them through code page 936
// whatever the machine's own code page; keys are read one event at a time,
// with Ctrl+C, Ctrl+S and Ctrl+Z arriving as keys. The guard records the
// console as it was found, takes it over, and puts every piece back once, on
// whichever way out comes first: the end of main, quit(), Ctrl+C or
// Ctrl+Break, the window closed, a crash. A piece the console would not
// report is left alone, and a code page it would not take is not put back.
//
// Pure logic over ConsoleApi, so the tests can fake the console
// (tests/windows/guard_test.cpp); platform/windows/console_win.cpp gives it the
// real one.
#pragma once

#include <atomic>

#include "platform/windows/code_page.h"

namespace qw::win {

// Console input mode bits (ENABLE_*_INPUT of the console API).
constexpr unsigned long kProcessedInput = 0x0001;
constexpr unsigned long kLineInput = 0x0002;
constexpr unsigned long kEchoInput = 0x0004;

// While the game reads keys: no line editing, no echo, and Ctrl+C is a key.
constexpr unsigned long play_mode(unsigned long found) {
  return found & ~(kProcessedInput | kLineInput | kEchoInput);
}
// While a typed line is read: line editing with echo, as the console's own.
constexpr unsigned long line_mode(unsigned long found) { return found | kProcessedInput | kLineInput | kEchoInput; }

struct Cursor {
  unsigned long size = 25;  // percent of the cell
  bool visible = true;
};

// The console calls the guard makes; each getter returns false when the
// console refuses to answer.
class ConsoleApi {
 public:
  virtual ~ConsoleApi() = default;
  virtual bool output_cp(unsigned* cp) = 0;
  virtual bool set_output_cp(unsigned cp) = 0;
  virtual bool input_cp(unsigned* cp) = 0;
  virtual bool set_input_cp(unsigned cp) = 0;
  virtual bool input_mode(unsigned long* mode) = 0;
  virtual bool set_input_mode(unsigned long mode) = 0;
  virtual bool attr(int* attr) = 0;
  virtual bool set_attr(int attr) = 0;
  virtual bool cursor(Cursor* c) = 0;
  virtual bool set_cursor(const Cursor& c) = 0;
};

class ConsoleGuard {
 public:
  // Records the console as found, then sets code page 936 for output and
  // input and the play input mode.
  explicit ConsoleGuard(ConsoleApi& api);
  ~ConsoleGuard() { restore(); }
  ConsoleGuard(const ConsoleGuard&) = delete;
  ConsoleGuard& operator=(const ConsoleGuard&) = delete;

  // Switches the input between reading keys and reading a typed line.
  void play() { mode(false); }
  void line() { mode(true); }

  // Puts back what was changed: attribute, cursor, input mode, input and
  // output code pages. The first call does it, from any thread; later calls
  // do nothing.
  void restore();
  bool restored() const { return restored_.load(); }

 private:
  void mode(bool line);
  ConsoleApi& api_;
  std::atomic<bool> restored_{false};
  bool have_out_cp_ = false, have_in_cp_ = false, have_mode_ = false, have_attr_ = false, have_cursor_ = false;
  unsigned out_cp_ = 0, in_cp_ = 0;
  unsigned long mode_ = 0;
  int attr_ = 7;
  Cursor cursor_;
};

}  // namespace qw::win
