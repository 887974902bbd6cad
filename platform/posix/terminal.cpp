// The game's console on a POSIX terminal (Linux, macOS; any emulator, tmux,
// SSH, the Linux console).
//
// The pieces, each in its own file: tty.* switches the terminal's modes and
// puts them back on every way out; term_output.* turns what the game draws
// into escape sequences and UTF-8; key_decoder.* turns what the terminal
// sends into key events and typed text; key_timeline.* answers "wait for a
// key" and "is this key held" from them; line_editor.* makes typed lines of
// them. This file joins them to the file descriptors and the clock. See
// docs/terminal.md for how held keys behave on each kind of terminal and
// what a typed line keeps of what was typed before it.
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/native.h"
#include "platform/posix/charset.h"
#include "platform/posix/poll_fds.h"
#include "platform/posix/process_posix.h"
#include "platform/term/key_decoder.h"
#include "platform/term/key_timeline.h"
#include "platform/term/line_editor.h"
#include "platform/term/term_output.h"
#include "platform/posix/tty.h"
#include "platform/process.h"
#include "platform/text.h"

namespace qw {

namespace {

using term::Input;
using term::KeyTimeline;
using term::LineEditor;
using term::Ms;

constexpr int kInterrupted = 130;  // Ctrl+C: what a shell reports for SIGINT
constexpr int kNoTerminal = 3;     // no terminal to play in, or it went away

// A lone ESC waits this long for the rest of its sequence.
constexpr Ms kEscMs = 50;
// The longest the console waits for the terminal to answer its queries at
// start; every terminal answers the device attributes request at once, so
// this bounds only a terminal that answers nothing at all.
constexpr Ms kAnswerMs = 1000;
// The longest a look at the keyboard before a key test, a wait or a sleep
// keeps reading while input keeps coming: an endless stream of input cannot
// hold the game there (the rest is read by the next look, in order), and a
// paste of a megabyte is still taken in by one or two looks.
constexpr Ms kDrainMs = 10;
// Inputs typed ahead for the next line, at most; newer ones are dropped.
constexpr std::size_t kMaxTypedAhead = 2 * LineEditor::kMaxBytes;

// The kitty keyboard flags the game asks for: disambiguate (1), report event
// types (2), report all keys as escape codes (8), with their text (16): every
// key as CSI u with its press, repeat and release, the modifier keys
// included, and what a key types in the same report.
constexpr const char* kKittyPush = "\x1b[>27u";
constexpr const char* kKittyPop = "\x1b[<u";
constexpr const char* kFocusOn = "\x1b[?1004h";
constexpr const char* kFocusOff = "\x1b[?1004l";
constexpr const char* kAltScreen = "\x1b[?1049h";

// The steady clock. (<chrono> cannot be used: its headers hold a literal
// the GBK execution character set lacks.)
Ms now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Ms>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool write_all(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t w = ::write(fd, s.data(), s.size());
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (w <= 0) return false;
    s.remove_prefix(static_cast<std::size_t>(w));
  }
  return true;
}

// One line on the shell's screen (Chinese, then the same in English) and
// the end of the program.
[[noreturn]] void give_up(std::string_view chinese, const char* english) {
  term::tty::restore();
  std::string line = term::for_terminal(chinese);
  line += " (";
  line += english;
  line += ")\n";
  write_all(2, line);
  std::exit(kNoTerminal);
}

[[noreturn]] void end_of_input() { give_up("输入已结束,游戏退出", "end of input: the game ends"); }

class TerminalConsole final : public Console {
 public:
  TerminalConsole(int in, int out, bool gbk) : in_(in), out_fd_(out), gbk_(gbk), out_(!gbk), echo_(out_) {
    dec_.set_text(true, gbk);
    // The console's grey on black unless the player wants the theme's own.
    const char* colours = std::getenv("QIWEN_COLORS");
    if (colours && std::string_view(colours) == "terminal") out_.set_colours(term::Colours::terminal);
  }
  ~TerminalConsole() override { term::tty::restore(); }

  // The alternate screen, and the kitty keyboard protocol where the
  // terminal has it.
  void start() {
    std::string leave = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
    term::tty::set_leave(leave);
    term::tty::set_enter(kAltScreen, "");
    term::tty::raw();
    update_size();
    // The protocol's query, then the device attributes request: an answer
    // to the first before the answer to the second means the protocol is
    // there.
    send(std::string(kAltScreen) + "\x1b[H\x1b[2J\x1b[?u\x1b[c");
    int flags = ask();
    if (flags < 0) return;
    kitty_ = true;
    // The flags stack belongs to the alternate screen: pop before leaving it.
    term::tty::set_leave(std::string("\x1b[?2026l\x1b[0m\x1b[?25h") + kFocusOff + kKittyPop + "\x1b[?1049l");
    send(std::string(kKittyPush) + "\x1b[?u\x1b[c");
    flags = ask();
    // Releases are reported only when the terminal took flag 2.
    events_ = flags >= 0 && (flags & 2) != 0;
    dec_.set_event_types(events_);
    term::tty::set_enter(kAltScreen, std::string(kKittyPush) + (events_ ? kFocusOn : ""));
    // Losing the keyboard loses the releases of what is held: say so.
    if (events_) send(kFocusOn);
  }

 protected:  // under Console's set_attr, write and clear
  void apply_attr(int attr) override { out_.set_attr(attr); }

  void write_text(std::string_view gbk) override { out_.write(gbk); }

  // A screen drawn and cleared without a wait in between (the jet-pack's
  // last frame before the story after it) still goes out, as a frame of its
  // own: every screen the game draws reaches the terminal.
  void clear_screen() override {
    flush();
    out_.clear();
  }

 public:

  void wait_key() override {
    flush();
    drain();  // what came before the wait was typed ahead
    term::wait_press(keys_, now_ms, [this](int ms) { pump(ms); });
    typed_.clear();  // the keys' now, not a line's
  }

  bool held(int vk) override {
    drain();
    typed_.clear();
    return keys_.held(now_ms(), vk);
  }

  void sleep_ms(long ms) override {
    flush();
    drain();
    keys_.sleep_begins(now_ms());
    term::pump_until(now_ms() + (ms > 0 ? ms : 0), now_ms, [this](int t) { pump(t); });
  }

  long long time_s() override { return static_cast<long long>(std::time(nullptr)); }

  void show_cursor(bool visible) override {
    cursor_ = visible;
    out_.cursor(visible);
  }

  void message_box(std::string_view caption, std::string_view text) override {
    out_.cursor(false);
    out_.box(caption, text);
    flush();
    drain();
    box_ = {std::string(caption), std::string(text)};  // for a redraw meanwhile
    term::wait_press(keys_, now_ms, [this](int ms) { pump(ms); });
    box_.reset();
    keys_.wait_begins(now_ms());  // the key that closed the box was the box's
    typed_.clear();
    out_.redraw();
    if (cursor_) out_.cursor(true);
    flush();
  }

  bool download(const std::string& url, const std::string& file) override {
    flush();
    // The keys are read meanwhile: Ctrl+C ends the game (and the download)
    // at once.
    return run_download(url, file, DownloadLimits{}, DownloadWatch{in_, [this] { pump(0); }});
  }

  void open_url(const std::string& url) override {
    flush();
    run_open_url(url);
  }

  [[noreturn]] void quit(int status, std::string_view farewell) override {
    flush();
    term::tty::restore();
    if (!farewell.empty()) {
      // One line break after it: the farewells bring their own.
      std::string text = term::for_terminal(farewell);
      if (text.empty() || text.back() != '\n') text += '\n';
      write_all(out_fd_, text);
    }
    std::exit(status);
  }

 protected:
  // Reads a line in raw mode through the line editor, echoing in the
  // attribute in force. What it reads first is what was typed ahead for it:
  // everything typed since the last line ended, unless a wait for a key or a
  // key test came in between (then those presses were the keys'); any press
  // still queued for a wait is the line's now and goes. What is typed after
  // the Enter stays for the next line (and ends a wait that comes first,
  // holding no key).
  std::string read_line() override {
    drain();
    keys_.drop_queued();
    reading_ = true;
    editor_.begin(&echo_);
    while (!editor_.ended()) {
      while (!typed_.empty() && !editor_.ended()) {
        Input in = typed_.front().in;
        typed_.pop_front();
        if (in.type == Input::text && !gbk_) {
          std::string g = utf8_to_gbk(in.typed());
          in.text_size = static_cast<unsigned char>(g.size() <= in.chars.size() ? g.size() : 0);
          for (std::size_t i = 0; i < in.text_size; ++i) in.chars[i] = g[i];
        }
        editor_.feed(in);
      }
      editor_.render();
      flush();
      if (!editor_.ended()) pump(-1);
    }
    reading_ = false;
    out_.invalidate();  // after a typed line the whole screen is drawn again
    for (const Typed& k : typed_)
      if (k.in.type == Input::key) keys_.queue(k.at, k.in.vk, k.in.exact);
    return editor_.line();
  }

 private:
  // Ctrl+C: the player's way to close the game. It ends cleanly, with the
  // farewell (the save code) on the shell's screen.
  [[noreturn]] void interrupt() { quit(kInterrupted, farewell()); }

  void send(std::string_view bytes) {
    if (!write_all(out_fd_, bytes)) end_of_input();
  }

  // Everything drawn since the last flush in one write, and `then` after it.
  void flush(std::string_view then = {}) {
    if (term::tty::continued()) redraw_all();
    if (term::tty::resized()) update_size();
    frame_.clear();
    out_.take(frame_);
    frame_ += then;
    if (!frame_.empty()) send(frame_);
  }

  // After a job-control stop the terminal has been taken again (tty.h):
  // what it shows is the shell's, so the whole screen goes out anew.
  void take_back() {
    if (!term::tty::continued()) return;
    redraw_all();
    flush();
  }
  void redraw_all() {
    update_size();
    out_.redraw();
    if (box_) {
      out_.cursor(false);
      out_.box(box_->first, box_->second);
    } else {
      out_.cursor(cursor_);
    }
  }

  void update_size() {
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0) out_.set_size(ws.ws_row, ws.ws_col);
  }

  // Waits up to the safety bound for the answer to the device attributes
  // request; returns the kitty flags answered before it, or -1.
  int ask() {
    answered_ = false;
    flags_ = -1;
    // An answer cut in two by a slow link must not pass for a lone Escape.
    esc_ms_ = kAnswerMs;
    Ms until = now_ms() + kAnswerMs;
    for (Ms t = now_ms(); !answered_ && t < until; t = now_ms()) pump(static_cast<int>(until - t));
    esc_ms_ = kEscMs;
    return flags_;
  }

  // Reads whatever the terminal sent within timeout_ms (-1: until it sends
  // something) and acts on it. Returns the bytes read; a lone Escape that
  // has waited long enough counts as one.
  std::size_t pump(int timeout_ms) {
    take_back();  // a stop that came while the game was not waiting
    if (dec_.pending()) {
      Ms waited = now_ms() - pending_since_;
      if (waited >= esc_ms_) {
        dec_.flush(inputs_);
        handle();
        return 1;
      }
      if (timeout_ms < 0 || timeout_ms > esc_ms_ - waited) timeout_ms = static_cast<int>(esc_ms_ - waited);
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
      return 0;
    }
    if (r < 0) end_of_input();
    if (r == 0) return 0;
    char buf[4096];
    ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    if (n <= 0) end_of_input();
    bool was_pending = dec_.pending();
    dec_.feed(std::string_view(buf, static_cast<std::size_t>(n)), inputs_);
    if (dec_.pending() && !was_pending) pending_since_ = now_ms();
    handle();
    return static_cast<std::size_t>(n);
  }

  // Reads what has come, for at most max_ms (what is left waits for the
  // next look, in order).
  void drain(Ms max_ms = kDrainMs) {
    for (Ms until = now_ms() + max_ms; pump(0) > 0 && now_ms() < until;) {
    }
  }

  // An input for the next typed line.
  void keep(Ms t, const Input& in) {
    if (typed_.size() < kMaxTypedAhead) typed_.push_back({t, in});
  }

  void handle() {
    Ms t = now_ms();
    for (const Input& in : inputs_) {
      switch (in.type) {
        case Input::key:
          if (in.vk == 'C' && in.ctrl && in.event != Input::release) interrupt();
          if (in.event == Input::release) {
            keys_.release(t, in.vk);
            break;
          }
          // While a line is read its keys are the line's; else a key is
          // both a press and, if a line comes before a wait, the line's.
          if (!reading_) keys_.press(t, in.vk, in.ctrl, in.exact, in.event == Input::repeat);
          keep(t, in);
          break;
        case Input::text:
          keep(t, in);
          break;
        case Input::kitty_flags:
          flags_ = in.flags;
          break;
        case Input::device_attributes:
          answered_ = true;
          break;
        case Input::focus_out:
          keys_.release_all();
          break;
        case Input::focus_in:
          break;
      }
    }
    inputs_.clear();
  }

  struct Typed {
    Ms at;
    Input in;
  };

  int in_, out_fd_;
  bool gbk_;
  term::TermOutput out_;
  term::EchoOn<term::TermOutput> echo_;  // the line editor's echo: the output model
  LineEditor editor_;
  std::deque<Typed> typed_;  // typed ahead for the next line
  bool reading_ = false;     // a line is being read
  term::KeyDecoder dec_;
  KeyTimeline keys_;
  std::vector<Input> inputs_;
  std::string frame_;
  Ms pending_since_ = 0;
  Ms esc_ms_ = kEscMs;
  bool kitty_ = false, events_ = false, cursor_ = true;
  bool answered_ = false;
  std::optional<std::pair<std::string, std::string>> box_;  // caption, text: the box shown
  int flags_ = -1;
};

}  // namespace

std::unique_ptr<Console> open_native_console() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    give_up("没有可用的终端,请在终端窗口里运行本游戏", "no terminal: run the game in a terminal window");
  bool gbk = term::locale_is_gbk();
  if (!term::tty::take(STDIN_FILENO, STDOUT_FILENO))
    give_up("无法设置终端", "the terminal's modes cannot be set");
  auto console = std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO, gbk);
  console->start();
  return console;
}

}  // namespace qw
