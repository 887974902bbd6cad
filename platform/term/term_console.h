// The console logic of every backend whose screen is a terminal: the POSIX
// terminal (platform/posix/terminal.cpp) and the web page's xterm.js
// (platform/web/console_web.cpp). Written once here, above the transport.
//
// TermConsole does everything the game asks of a Console with the shared
// pieces: the frames (TermOutput), the key waits and key tests
// (KeyTimeline), the typed lines (LineEditor, its echo through the output
// model), the message box, Ctrl+C. A backend derives from it and gives only
// its transport, the protected hooks below: how input is waited for and
// read, the clock, how bytes reach the screen, the download, the browser,
// and how the program ends.
//
// Sleeps end at fixed deadlines (term::Pacer): a period after the deadline
// of the sleep before while a series keeps up, so the typewriter and the
// jet-pack keep their timers' pace however late each wake-up comes; a wait
// for the player or a typed line starts the pace anew.
//
// The flow:
//   the game's call (wait_key, held, sleep_ms, read_line, message_box...)
//     -> flush(): before_frame(), then the frame's bytes to send()
//     -> settle(): flush(), before_wait(), the input that has come (drain)
//     -> pump(timeout): the backend waits for input and hands each input
//        to input(t, in), the one way in
//
// The input's one way in is input() (keys, text, focus), a new size's is
// resize(); both tell platform/input_log.h, which a replay's recorder
// listens to. A screen that must be seen whole (Console::whole) is
// measured as it is drawn (screen_fit.h); flush() shows it only when it
// fits, else wait_for_room() shows the size line and waits there. The
// kinds of input (the kitty protocol, win32-input-mode, legacy bytes) are
// the backend's: learnt from its start-up queries' answers and decoded by
// its KeyDecoder into the Inputs that reach input().
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/screen_fit.h"
#include "platform/term/key_decoder.h"
#include "platform/term/key_timeline.h"
#include "platform/term/line_editor.h"
#include "platform/term/pacer.h"
#include "platform/term/term_output.h"

namespace qw::term {

class TermConsole : public Console {
 public:
  // Inputs typed ahead for the next line, at most; newer ones are dropped.
  static constexpr std::size_t kMaxTypedAhead = 2 * LineEditor::kMaxBytes;
  // The longest a look at the input before a key test, a wait or a sleep
  // keeps reading while input keeps coming: an endless stream of input
  // cannot hold the game there (the rest is read by the next look, in
  // order), and a paste of a megabyte is still taken in by one or two looks.
  static constexpr Ms kDrainMs = 10;

  void wait_key() override;
  bool held(int vk) override;
  void sleep_ms(long ms) override;
  long long time_s() override;
  void show_cursor(bool visible) override;
  void message_box(std::string_view caption, std::string_view text) override;
  bool download(const std::string& url, const std::string& file) override;
  void open_url(const std::string& url) override;
  [[noreturn]] void quit(int status, std::string_view farewell) override;
  void whole(Leaves leaves) override;
  int screen_rows() const override { return out_.rows(); }
  int screen_cols() const override { return out_.cols(); }

 protected:
  // `utf8`: the screen shows UTF-8 (else GBK as it is). `text_gbk`: the
  // text inputs the backend hands input() hold GBK (else UTF-8).
  TermConsole(bool utf8, bool text_gbk);

  // --- the transport: what each backend gives --------------------------

  // The steady clock in milliseconds. Called by the core at every wait,
  // test and input.
  virtual Ms now() = 0;
  // Waits up to timeout_ms (-1: until something comes; 0: only looks) for
  // input, and hands every input that came to input(), in order, with its
  // time on now()'s clock. Returns whether anything came. May end the
  // program (the input ended; Ctrl+C through input()). Called by the
  // core's waits, sleeps and line reads, and by drain().
  virtual bool pump(int timeout_ms) = 0;
  // Shows bytes on the screen (a frame, or the backend's own sequences).
  // Called by flush(); may end the program when the screen is gone.
  virtual void send(std::string_view bytes) = 0;
  // Runs the download (platform/process.h's rules), after the frame has
  // gone out and the input so far was taken.
  virtual bool transfer(const std::string& url, const std::string& file) = 0;
  // Opens url in the browser, after the frame has gone out.
  virtual void open(const std::string& url) = 0;
  // Ends the program with `status`, after the last frame has gone out:
  // puts the screen back, shows the farewell (GBK) where it outlives the
  // game's screen. Called by quit() only.
  [[noreturn]] virtual void end(int status, std::string_view farewell) = 0;

  // Optional hooks, each called at one moment:
  // at the start of every flush, before the frame is taken: the backend
  // notices what changed the screen behind the model (a new size: resize();
  // a job-control stop: redraw());
  virtual void before_frame() {}
  // whenever the game is about to wait (a key, a sleep, a line, a box, a
  // download), after the frame went out (the page keeps the save file);
  virtual void before_wait() {}
  // at the start of every sleep, after the input so far was taken: a
  // backend that shares its thread lets the others run once (the page: one
  // turn of the browser's event loop, so a busy loop of short sleeps still
  // paints);
  virtual void yield() {}
  // when a typed line begins (true) and ends (false).
  virtual void reading(bool /*on*/) {}

  // --- what the backend calls --------------------------------------------

  // The one way an input reaches the console (from pump()): a key press,
  // repeat or release, a typed character, focus lost. Ctrl+C ends the game
  // here (interrupt()). Query answers are the backend's own business and
  // never come here.
  void input(Ms t, const Input& in);
  // The screen's size in cells, when it is learnt or changes.
  void resize(int rows, int cols);
  // Whose colours grey on black are (the console's unless the player asks
  // for the theme's own); at start-up.
  void colours(Colours c) { out_.set_colours(c); }
  // The screen shows something else than the model thinks: the next frame
  // draws it all, the message box open included.
  void redraw();
  // Everything drawn since the last flush, as one send().
  void flush();
  // Reads what has come, for at most max_ms.
  void drain(Ms max_ms = kDrainMs);

  // Under Console's set_attr, write and clear, and its stream reads.
  void apply_attr(int attr) override;
  void write_text(std::string_view gbk) override;
  void clear_screen() override;
  std::string read_line() override;

 private:
  struct Typed {
    Ms at;
    Input in;
  };
  // flush(), before_wait(), drain(): before the game waits.
  void settle();
  void press_wait();
  // The clock of the key timeline: the console's, but standing still while
  // the size line shows, so that what was held before it is held after.
  Ms keys_now();
  Ms keys_at(Ms t) const { return (waiting_room_ ? room_at_ : t) - paused_; }
  // The screen so far, from the output model's cells, kept from now on to
  // lay it out again at another size: when the window has no room for it.
  void keep_cells();
  void keep(std::string_view gbk);  // the screen's text, from the cells first
  // A whole screen larger than the window: one line says what it needs,
  // and the game waits until the window has it (no timer running) or a
  // leaving key is pressed; then the screen goes out whole.
  void wait_for_room();
  void lay_out_again();

  TermOutput out_;
  EchoOn<TermOutput> echo_;  // the line editor's echo: the output model
  LineEditor editor_;
  KeyTimeline keys_;
  Pacer pacer_;  // the deadlines of the sleeps
  std::deque<Typed> typed_;  // typed ahead for the next line
  bool text_gbk_;
  bool reading_ = false;     // a line is being read
  bool cursor_ = true;
  std::optional<std::pair<std::string, std::string>> box_;  // caption, text: the box shown
  std::string frame_;
  int attr_ = 7;
  bool whole_ = false;  // the screen since the last clear must be seen whole
  Leaves leaves_;       // its leaving keys
  Extent extent_;       // what it needs (a whole one only)
  // The screen as drawn, kept only while the window is smaller than it.
  bool kept_on_ = false;
  std::vector<std::pair<int, std::string>> kept_;
  bool left_ = false;  // a leaving key ended the wait for room: nothing more of this screen shows
  bool waiting_room_ = false;  // in wait_for_room(): a flush meanwhile draws nothing
  Ms room_at_ = 0;             // when the size line began to show
  Ms paused_ = 0;              // how long it showed, in all
  bool in_wait_ = false;       // the flush before a wait for a key
  bool begun_ = false;         // that wait began in the wait for room
};

}  // namespace qw::term
