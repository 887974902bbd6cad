// The game's console in a web page (the Emscripten build).
//
// The page (web/page.js) holds an xterm.js terminal for the screen and
// listens to the keyboard. The console logic (frames, waits, key tests,
// typed lines, the message box, Ctrl+C) is term_console.*, shared with the
// POSIX terminal; this file is only the transport under it: the page's
// queued events (keydown and keyup, exact: every release is reported, and
// all keys are released when the page loses focus) as inputs, the frames to
// xterm.js, the download through fetch, the save file kept in the browser.
//
// The game's calls block (wait for a key, sleep, read a line); built with
// Asyncify, each of them awaits the page's next event or a timer instead,
// so the game's call tree runs unchanged on the browser's one thread. The
// page queues its events with their times; they are taken when the game
// next waits, tests a key or reads a line. See docs/web.md.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/download.h"
#include "platform/native.h"
#include "platform/term/term_console.h"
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

using term::Input;
using term::Ms;

// The page's event kinds (web/page.js).
enum Kind { kNone = 0, kDown = 1, kUp = 2, kBlur = 3, kPaste = 4 };

// The terminal's size in the page, in cells.
constexpr int kRows = 40;
constexpr int kCols = 100;
// The text of one event (a paste) is cut to this many bytes; the line
// editor bounds the line itself.
constexpr std::size_t kMaxLine = term::LineEditor::kMaxBytes;

// The length of the UTF-8 character that starts with b (1 for a stray byte).
std::size_t utf8_length(unsigned char b) {
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

class WebConsole final : public term::TermConsole {
 public:
  // The page shows UTF-8, and its text is UTF-8.
  WebConsole() : TermConsole(true, false) { resize(kRows, kCols); }
  std::string key_reports() const override { return "exact"; }  // keydown and keyup

 protected:  // the transport: the page's event queue, xterm.js, fetch
  Ms now() override { return static_cast<Ms>(emscripten_get_now()); }

  // Takes the events the page queued; waits up to timeout_ms (-1: until one
  // comes) when there is none.
  bool pump(int timeout_ms) override {
    bool any = take();
    if (!any && timeout_ms != 0) {
      qiwen_js_wait(timeout_ms);
      any = take();
    }
    return any;
  }

  void send(std::string_view bytes) override { qiwen_js_show(bytes.data(), static_cast<int>(bytes.size())); }

  // One turn of the browser's event loop, so that the page paints and its
  // events arrive even in a busy loop of short sleeps.
  void yield() override {
    qiwen_js_wait(0);
    take();
  }

  // Whenever the game waits: the save file is kept in the browser.
  void before_wait() override { qiwen_js_keep(); }

  // At a prompt the page lets text be pasted.
  void reading(bool on) override { qiwen_js_line_mode(on ? 1 : 0); }

  // The same limits and the same rule for an answer as curl's elsewhere
  // (platform/download.h); the page only fetches.
  bool transfer(const std::string& url, const std::string& file) override {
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

  void open(const std::string& url) override {
    if (download::is_web_address(url)) qiwen_js_open(url.c_str());
  }

  [[noreturn]] void end(int status, std::string_view farewell) override {
    qiwen_js_keep();
    // The exit status has no shell to go to: the page only notes it.
    qiwen_js_end(status, gbk_to_utf8(farewell).c_str());
    for (;;) qiwen_js_stop();
  }

 private:
  // Hands every queued event to the console as inputs: a keydown is a key
  // press (or repeat), exact, followed by the character it types; a keyup
  // a release; the page losing the keyboard a focus out; a paste its
  // characters. Returns whether there was any.
  bool take() {
    bool any = false;
    int ev[5] = {0, 0, 0, 0, 0};
    while (qiwen_js_next(ev)) {
      any = true;
      Ms at = ev[4];
      char buf[kMaxLine + 1];
      int n = qiwen_js_text(buf, static_cast<int>(sizeof buf));
      // (Up to its terminating NUL: a character that did not fit is left out.)
      std::string_view text(buf, n > 0 ? std::min(static_cast<std::size_t>(n), std::strlen(buf)) : 0);
      Input in;
      in.vk = ev[1];
      in.ctrl = ev[2] != 0;
      in.exact = true;
      switch (ev[0]) {
        case kDown:
          in.event = ev[3] != 0 ? Input::repeat : Input::press;
          input(at, in);
          break;
        case kUp:
          in.event = Input::release;
          input(at, in);
          break;
        case kBlur:
          in.type = Input::focus_out;
          input(at, in);
          break;
        default:
          break;
      }
      if (ev[0] == kDown || ev[0] == kPaste) type(at, text);
    }
    return any;
  }

  // The characters of a text (UTF-8) as text inputs, one character each.
  void type(Ms at, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
      std::size_t n = utf8_length(static_cast<unsigned char>(utf8[i]));
      if (n > utf8.size() - i) break;  // cut short by the bound
      Input in;
      in.type = Input::text;
      for (std::size_t k = 0; k < n; ++k) in.chars[k] = utf8[i + k];
      in.text_size = static_cast<unsigned char>(n);
      input(at, in);
      i += n;
    }
  }
};

}  // namespace

std::unique_ptr<Console> open_native_console() { return std::make_unique<WebConsole>(); }

}  // namespace qw
