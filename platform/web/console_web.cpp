// The game's console in a web page (the Emscripten build).
//
// The page (web/page.js) holds an xterm.js terminal for the screen and
// listens to the keyboard; this file joins it to the shared terminal pieces:
// term_output.* turns what the game draws into the ANSI frames xterm.js
// shows, key_timeline.* answers "wait for a key" and "is this key held"
// from the page's keydown and keyup events, which are exact (every release
// is reported, and all keys are released when the page loses focus).
//
// The game's calls block (wait for a key, sleep, read a line); built with
// Asyncify, each of them awaits the page's next event or a timer instead,
// so the game's call tree runs unchanged on the browser's one thread. The
// page queues its events with their times; this file takes them when the
// game next waits, tests a key or reads a line. See docs/web.md.
#include <emscripten.h>

#include <ctime>
#include <string>
#include <string_view>

#include "platform/download.h"
#include "platform/gbk_char.h"
#include "platform/native.h"
#include "platform/term/key_decoder.h"
#include "platform/term/key_timeline.h"
#include "platform/term/line_editor.h"
#include "platform/term/term_output.h"
#include "platform/text.h"

// --- the page's side (web/pre.js defines Module.qiwen) ---------------------

// Resolves when the page has an event queued, or after timeout_ms (negative:
// no timeout).
EM_ASYNC_JS(void, qiwen_js_wait, (int timeout_ms), { await Module.qiwen.wait(timeout_ms); });
// Takes the oldest queued event into ev[0..4] (kind, vk, ctrl, repeat, time
// in ms); returns 0 when there is none. Its text, if any, is kept for
// qiwen_js_text.
EM_JS(int, qiwen_js_next, (int* ev), { return Module.qiwen.next(ev); });
// Copies the text of the event qiwen_js_next took (UTF-8, at most cap - 1
// bytes and a terminating NUL); returns its length.
EM_JS(int, qiwen_js_text, (char* buf, int cap), { return Module.qiwen.text(buf, cap); });
// Shows bytes of ANSI output on the terminal.
EM_JS(void, qiwen_js_show, (const char* bytes, int n), { Module.qiwen.show(bytes, n); });
// Whether the game reads a typed line (the page then lets text keys type).
EM_JS(void, qiwen_js_line_mode, (int on), { Module.qiwen.lineMode(on); });
// Fetches url from the page's site within max_ms, following the browser's
// redirects: the final status into *status (0: no answer, or more than cap
// bytes of it), the body into buf[0..cap); returns the body's length. What
// counts is platform/download.h's to say.
EM_ASYNC_JS(int, qiwen_js_download, (const char* url, char* buf, int cap, int max_ms, int* status),
            { return await Module.qiwen.download(UTF8ToString(url), buf, cap, max_ms, status); });
EM_JS(void, qiwen_js_open, (const char* url), { Module.qiwen.open(UTF8ToString(url)); });
// Keeps the save file in the browser when the game changed it.
EM_JS(void, qiwen_js_keep, (), { Module.qiwen.keep(); });
// The game is over: the page shows the farewell and lets the tab go.
EM_JS(void, qiwen_js_end, (int status, const char* farewell), { Module.qiwen.end(status, UTF8ToString(farewell)); });
// Never resolves: the game's stack stays suspended for good.
EM_ASYNC_JS(void, qiwen_js_stop, (), { await new Promise(() => {}); });

namespace qw {

namespace {

using term::Ms;

// The page's event kinds (web/page.js).
enum Kind { kNone = 0, kDown = 1, kUp = 2, kBlur = 3, kPaste = 4 };

// The terminal's size in the page, in cells.
constexpr int kRows = 40;
constexpr int kCols = 100;
constexpr int kInterrupted = 130;  // Ctrl+C, as on the terminal
// The text of one event (a paste) is cut to this many bytes; the line
// editor bounds the line itself.
constexpr std::size_t kMaxLine = term::LineEditor::kMaxBytes;

Ms now_ms() { return static_cast<Ms>(emscripten_get_now()); }

struct Event {
  int kind = kNone, vk = 0;
  bool ctrl = false, repeat = false;
  Ms at = 0;
};

// The typed characters of a text (UTF-8), as the line editor's text inputs:
// GBK, one character each.
void feed_text(term::LineEditor& editor, const std::string& utf8) {
  std::string gbk = utf8_to_gbk(utf8);
  for (std::size_t i = 0; i < gbk.size();) {
    std::size_t n = gbk::is_lead(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
    term::Input in;
    in.type = term::Input::text;
    for (std::size_t k = 0; k < n; ++k) in.chars[k] = gbk[i + k];
    in.text_size = static_cast<unsigned char>(n);
    editor.feed(in);
    i += n;
  }
}

class WebConsole final : public Console {
 public:
  WebConsole() : out_(true), echo_(out_) { out_.set_size(kRows, kCols); }

  void apply_attr(int attr) override { out_.set_attr(attr); }

  void write_text(std::string_view gbk) override { out_.write(gbk); }

  // Every screen the game draws reaches the page, also one cleared without a
  // wait in between (the jet-pack's last frame before the menu after it).
  void clear_screen() override {
    flush();
    out_.clear();
  }

  void wait_key() override {
    settle();
    term::wait_press(keys_, now_ms, [this](int ms) { pump(ms); });
  }

  bool held(int vk) override {
    drain();
    return keys_.held(now_ms(), vk);
  }

  void sleep_ms(long ms) override {
    settle();
    keys_.sleep_begins(now_ms());
    Ms until = now_ms() + (ms > 0 ? ms : 0);
    // At least one turn of the browser's event loop, so that the page paints
    // and its events arrive even in a busy loop of short sleeps.
    pump(0, true);
    term::pump_until(until, now_ms, [this](int t) { pump(t); });
  }

  long long time_s() override { return static_cast<long long>(std::time(nullptr)); }

  void show_cursor(bool visible) override {
    cursor_ = visible;
    out_.cursor(visible);
  }

  void message_box(std::string_view caption, std::string_view text) override {
    out_.cursor(false);
    out_.box(caption, text);
    settle();
    term::wait_press(keys_, now_ms, [this](int ms) { pump(ms); });
    keys_.wait_begins(now_ms());  // the key that closed the box was the box's
    out_.redraw();
    if (cursor_) out_.cursor(true);
    flush();
  }

  // The same limits and the same rule for an answer as curl's elsewhere.
  bool download(const std::string& url, const std::string& file) override {
    settle();
    const DownloadLimits limits;
    if (!download::is_web_address(url)) return false;
    std::string body(static_cast<std::size_t>(limits.max_bytes), '\0');
    int status = 0;
    const int n = qiwen_js_download(url.c_str(), body.data(), static_cast<int>(limits.max_bytes),
                                    limits.max_seconds * 1000, &status);
    if (status == 0 || n < 0 || n > limits.max_bytes) return false;
    body.resize(static_cast<std::size_t>(n));
    return download::keep(download::Answer{status, std::move(body)}, limits, file);
  }

  void open_url(const std::string& url) override {
    flush();
    if (download::is_web_address(url)) qiwen_js_open(url.c_str());
  }

  [[noreturn]] void quit(int status, std::string_view farewell) override {
    flush();
    qiwen_js_keep();
    // The exit status has no shell to go to: the page only notes it.
    qiwen_js_end(status, gbk_to_utf8(farewell).c_str());
    for (;;) qiwen_js_stop();
  }

 protected:
  std::string read_line() override {
    // The echo goes through the output model, in the colour in force. What
    // was typed since the game last waited for a key or tested one is the
    // line's (still queued in the page: no drain here); a press the game
    // took in but no wait has taken goes, as on the terminal.
    keys_.drop_queued();
    flush();
    qiwen_js_keep();
    qiwen_js_line_mode(1);
    editor_.begin(&echo_);
    for (bool ended = false; !ended;) {
      Event e;
      while (!next(e)) qiwen_js_wait(-1);
      do {
        if (e.kind == kBlur) keys_.release_all();
        if (e.kind == kUp) keys_.release(e.at, e.vk);
        if (e.kind == kDown) {
          if (e.ctrl && e.vk == 'C') interrupt();
          term::Input in;
          in.vk = e.vk;
          in.ctrl = e.ctrl;
          in.exact = true;
          in.event = e.repeat ? term::Input::repeat : term::Input::press;
          ended = editor_.feed(in);
        }
        if (!ended && (e.kind == kDown || e.kind == kPaste)) feed_text(editor_, text_);
      } while (!ended && next(e));  // a batch: what the page queued so far
      editor_.render();
      flush();
    }
    qiwen_js_line_mode(0);
    return editor_.line();
  }

 private:
  [[noreturn]] void interrupt() { quit(kInterrupted, farewell()); }

  // Before the game waits: what it drew shows, the save file is kept, the
  // events so far are taken.
  void settle() {
    flush();
    qiwen_js_keep();
    drain();
  }

  void flush() {
    frame_.clear();
    out_.take(frame_);
    if (!frame_.empty()) qiwen_js_show(frame_.data(), static_cast<int>(frame_.size()));
  }

  // Takes one queued event; its text goes to text_.
  bool next(Event& e) {
    int ev[5] = {0, 0, 0, 0, 0};
    if (!qiwen_js_next(ev)) return false;
    e.kind = ev[0];
    e.vk = ev[1];
    e.ctrl = ev[2] != 0;
    e.repeat = ev[3] != 0;
    e.at = ev[4];
    char buf[kMaxLine + 1];
    int n = qiwen_js_text(buf, static_cast<int>(sizeof buf));
    text_.assign(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    return true;
  }

  // Acts on the events the page queued; waits up to timeout_ms (-1: until
  // one comes) when there is none, or always when `yield`. Returns whether
  // there was any.
  bool pump(int timeout_ms, bool yield = false) {
    bool any = drain();
    if ((!any && timeout_ms != 0) || yield) {
      qiwen_js_wait(yield && any ? 0 : timeout_ms);
      any = drain() || any;
    }
    return any;
  }

  bool drain() {
    bool any = false;
    for (Event e; next(e);) {
      any = true;
      switch (e.kind) {
        case kDown:
          if (e.vk == 'C' && e.ctrl) interrupt();
          keys_.press(e.at, e.vk, e.ctrl, true, e.repeat);
          break;
        case kUp:
          keys_.release(e.at, e.vk);
          break;
        case kBlur:
          keys_.release_all();
          break;
        default:
          break;  // a paste while playing types nothing
      }
    }
    return any;
  }

  term::TermOutput out_;
  term::KeyTimeline keys_;
  term::EchoOn<term::TermOutput> echo_;  // the line editor's echo: the output model
  term::LineEditor editor_;
  std::string frame_, text_;
  bool cursor_ = true;
};

}  // namespace

std::unique_ptr<Console> open_native_console() { return std::make_unique<WebConsole>(); }

}  // namespace qw
