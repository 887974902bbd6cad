// The game's console on a POSIX terminal (Linux, macOS; any emulator, tmux,
// SSH, the Linux console).
//
// The console logic (frames, waits, key tests, typed lines, the message box,
// Ctrl+C) is term_console.*, shared with the web page; this file is only the
// transport under it: the file descriptors and poll(), the clock, the
// terminal's modes and signals (tty.*), the start-up queries (the kitty
// keyboard protocol, win32-input-mode), the bytes decoded into inputs
// (key_decoder.*), curl.
// See docs/terminal.md for how held keys behave on each kind of terminal and
// what a typed line keeps of what was typed before it.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/native.h"
#include "platform/texts.h"
#include "platform/posix/big5.h"
#include "platform/posix/charset.h"
#include "platform/posix/io.h"
#include "platform/posix/poll_fds.h"
#include "platform/posix/process_posix.h"
#include "platform/term/key_decoder.h"
#include "platform/term/term_console.h"
#include "platform/posix/tty.h"
#include "platform/process.h"
#include "platform/text.h"

namespace qw {

namespace {

using term::Input;
using term::Ms;

// The longest the console waits for the terminal to answer its queries at
// start; every terminal answers the device attributes request at once, so
// this bounds only a terminal that answers nothing at all.
constexpr Ms kAnswerMs = 1000;

// The keys the game asks for (tty::Screen): the kitty keyboard flags 27,
// disambiguate (1), report event types (2), report all keys as escape codes
// (8), with their text (16): every key as CSI u with its press, repeat and
// release, the modifier keys included, and what a key types in the same
// report; else win32-input-mode (Windows Terminal, ConPTY, xterm.js): every
// key as a Windows key record, down and up, asked about with DECRQM.
constexpr const char* kWin32Ask = "\x1b[?9001$p";
using Screen = term::tty::Screen;

// A line on the shell's screen (PlatformTexts) and the end of the program.
[[noreturn]] void give_up(const std::string& line) {
  term::tty::restore();
  posix::write_all(2, term::for_terminal(line));
  std::exit(kNoTerminalStatus);
}

[[noreturn]] void end_of_input() { give_up(platform_texts().input_ended); }

class TerminalConsole final : public term::TermConsole {
 public:
  // `gbk`: the terminal shows GBK as it is; `big5`: the frames (UTF-8) go
  // out as Big5, and what is typed arrives in two-byte characters as in GBK.
  TerminalConsole(int in, int out, bool gbk, bool big5)
      : TermConsole(!gbk, gbk || big5), in_(in), out_fd_(out), big5_(big5) {
    dec_.set_text(true, gbk || big5);
    // The console's grey on black unless the player wants the theme's own.
    const char* colours = std::getenv("QIWEN_COLORS");
    if (colours && std::string_view(colours) == "terminal") this->colours(term::Colours::terminal);
  }
  ~TerminalConsole() override { term::tty::restore(); }

  // The alternate screen, and the exact keys where the terminal has them:
  // the kitty keyboard protocol, else win32-input-mode.
  void start() {
    term::tty::set_screen(Screen{});
    term::tty::raw();
    update_size();
    // DECRQM about win32-input-mode and the kitty protocol's query, then
    // the device attributes request: answers before the answer to the last
    // say what the terminal has.
    send(term::tty::enter_bytes(Screen{}) + "\x1b[H\x1b[2J" + kWin32Ask + "\x1b[?u\x1b[c");
    int flags = ask();
    if (flags >= 0) {
      start_kitty();
    } else if (win32_ == term::kModeSet || win32_ == term::kModeReset || win32_ == term::kModeAlwaysSet) {
      start_win32();
    }
  }

  std::string key_reports() const override { return exact_ ? "exact" : "presses"; }

 private:
  void start_kitty() {
    // The flags stack belongs to the alternate screen: popped before leaving
    // it, pushed again once it is entered after a stop.
    Screen s{Screen::kitty, false};
    term::tty::set_screen(s);
    send(term::tty::keys_on(s) + "\x1b[?u\x1b[c");
    int flags = ask();
    // Releases are reported only when the terminal took flag 2.
    bool events = flags >= 0 && (flags & 2) != 0;
    exact_ = events;
    dec_.set_event_types(events);
    // Losing the keyboard loses the releases of what is held: say so.
    if (events) focus(s);
  }

  // Focus reports on, beside the keys of `s` (already on).
  void focus(Screen s) {
    term::tty::set_screen(Screen{s.keys, true});
    send(term::tty::keys_on(Screen{Screen::legacy, true}));  // (the focus reports alone)
  }

  // The mode set, and asked about again: the keys are records only if the
  // terminal says it is set now.
  void start_win32() {
    Screen s{Screen::win32, false};
    term::tty::set_screen(s);
    dec_.set_win32(true);  // records may come at once
    send(term::tty::keys_on(s) + kWin32Ask + "\x1b[c");
    ask();
    if (win32_ != term::kModeSet && win32_ != term::kModeAlwaysSet) {
      dec_.set_win32(false);
      send(term::tty::keys_off(s));
      term::tty::set_screen(Screen{});
      return;
    }
    exact_ = true;
    focus(s);
  }

 protected:  // the transport: the file descriptors, the clock, curl
  Ms now() override { return posix::now_ms(); }

  // Reads whatever the terminal sent within timeout_ms (-1: until it sends
  // something) and acts on it. Returns whether bytes came; a lone Escape
  // that has waited long enough counts as one.
  bool pump(int timeout_ms) override {
    take_back();  // a stop that came while the game was not waiting
    if (dec_.pending()) {
      // What has begun waits for its rest (key_decoder.h): a lone Escape,
      // or an answer split in transit.
      if (dec_.expire(now(), inputs_)) {
        handle();
        return true;
      }
      Ms left = dec_.deadline() - now();
      if (timeout_ms < 0 || timeout_ms > left) timeout_ms = static_cast<int>(left);
    }
    pollfd p{in_, POLLIN, 0};
    int r = posix::poll_fds(&p, 1, timeout_ms);  // (select() on macOS, whose poll() refuses terminals)
    if (r < 0 && errno == EINTR) {
      take_back();
      // A new size while the game waits or sleeps: the screen is drawn
      // again at once, not only with the next frame.
      if (timeout_ms != 0 && term::tty::resized()) {
        update_size();
        flush();
      }
      return false;
    }
    if (r < 0) end_of_input();
    if (r == 0) return false;
    char buf[4096];
    ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (n <= 0) end_of_input();
    // An unfinished sequence waits from its last byte: a long string that
    // comes in pieces is not cut in the middle.
    dec_.feed(now(), std::string_view(buf, static_cast<std::size_t>(n)), inputs_);
    handle();
    return true;
  }

  void send(std::string_view bytes) override {
    if (!posix::write_all(out_fd_, big5_ ? std::string_view(big5_out_.convert(bytes)) : bytes)) end_of_input();
  }

  // A job-control stop or a new size since the last frame (tty.h).
  void before_frame() override {
    if (term::tty::continued()) taken_again();
    if (term::tty::resized()) update_size();
  }

  bool transfer(const std::string& url, const std::string& file) override {
    // The keys are read meanwhile: Ctrl+C ends the game (and the download)
    // at once.
    return run_download(url, file, DownloadLimits{}, DownloadWatch{in_, [this] { pump(0); }});
  }

  void open(const std::string& url) override { run_open_url(url); }

  [[noreturn]] void end(int status, std::string_view farewell) override {
    term::tty::restore();
    if (!farewell.empty()) {
      // One line break after it: the farewells bring their own.
      std::string text = term::for_terminal(farewell);
      if (text.empty() || text.back() != '\n') text += '\n';
      posix::write_all(out_fd_, text);
    }
    std::exit(status);
  }

 private:
  // After a job-control stop the terminal has been taken again (tty.h):
  // what it shows is the shell's, so the whole screen goes out anew.
  void take_back() {
    if (!term::tty::continued()) return;
    taken_again();
    flush();
  }
  // Meanwhile the keyboard was another's: no release will come for what
  // was held (as when the terminal loses the focus).
  void taken_again() {
    Input lost;
    lost.type = Input::focus_out;
    input(now(), lost);
    update_size();
    redraw();
  }

  void update_size() {
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0) resize(ws.ws_row, ws.ws_col);
  }

  // Waits up to the safety bound for the answer to the device attributes
  // request; returns the kitty flags answered before it, or -1 (and notes
  // DECRQM's answer about win32-input-mode in win32_).
  int ask() {
    answered_ = false;
    flags_ = -1;
    win32_ = -1;
    // An answer cut in two by a slow link must not pass for a lone Escape.
    dec_.set_least_wait(kAnswerMs);
    Ms until = now() + kAnswerMs;
    for (Ms t = now(); !answered_ && t < until; t = now()) pump(static_cast<int>(until - t));
    dec_.set_least_wait(0);
    return flags_;
  }

  // The decoded inputs: the query answers are the start-up's, the rest the
  // console's.
  void handle() {
    Ms t = now();
    for (const Input& in : inputs_) {
      if (in.type == Input::kitty_flags) flags_ = in.flags;
      else if (in.type == Input::device_attributes) answered_ = true;
      else if (in.type == Input::mode_state) win32_ = in.mode == term::kWin32InputMode ? in.flags : win32_;
      else input(t, in);
    }
    inputs_.clear();
  }

  int in_, out_fd_;
  bool big5_;
  term::Big5Out big5_out_;
  term::KeyDecoder dec_;
  std::vector<Input> inputs_;
  bool answered_ = false;
  int flags_ = -1;
  int win32_ = -1;  // DECRQM's answer about win32-input-mode, -1 for none
  bool exact_ = false;  // releases are reported (kitty with event types, win32-input-mode)
};

}  // namespace

std::unique_ptr<Console> open_native_console() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    give_up(platform_texts().no_terminal);
  bool gbk = term::locale_is_gbk();
  bool big5 = !gbk && term::locale_is_big5();
  if (!term::tty::take(STDIN_FILENO, STDOUT_FILENO))
    give_up(platform_texts().terminal_modes);
  auto console = std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO, gbk, big5);
  console->start();
  return console;
}

}  // namespace qw
