#include "platform/term/term_console.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/input_log.h"
#include "platform/text.h"

namespace qw::term {

namespace {

// The console's width: a longer line wraps there too.
constexpr int kConsoleCols = 80;

}  // namespace

TermConsole::TermConsole(bool utf8, bool text_gbk) : out_(utf8), echo_(out_), text_gbk_(text_gbk), layout_(utf8) {
  layout_.positions_only();  // needs() reads where its text ends, never its cells
}

void TermConsole::apply_attr(int attr) {
  out_.set_attr(attr);
  attr_ = attr;
}

void TermConsole::write_text(std::string_view gbk) {
  out_.write(gbk);
  keep(gbk);
}

void TermConsole::keep(std::string_view gbk) {
  if (drawn_.empty() || drawn_.back().first != attr_) drawn_.emplace_back(attr_, std::string());
  drawn_.back().second += gbk;
  if (layout_cols_ > 0) {
    layout_.write(gbk);
    layout_scrolled_ += layout_.scrolled();
  }
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(gbk[i]);
    if (b == '\n' || b == '\r') {
      line_cells_ = 0;
    } else if (b == '\t') {
      line_cells_ = (line_cells_ / 8 + 1) * 8;
    } else {
      bool pair = b >= 0x81 && i + 1 < gbk.size();
      line_cells_ += pair ? 2 : 1;
      i += pair ? 1 : 0;
    }
    widest_ = std::max(widest_, line_cells_);
  }
}

// --- what the game asks -----------------------------------------------------

// A screen drawn and cleared without a wait in between (the jet-pack's last
// frame before the story after it) still goes out, as a frame of its own:
// every screen the game draws reaches the screen. A screen only cleared
// (two clears with nothing drawn between, as from the main menu into a
// chapter menu) does not: it would be a blank frame.
void TermConsole::clear_screen() {
  if (out_.drawn()) flush();
  out_.clear();
  drawn_.clear();
  widest_ = line_cells_ = 0;
  layout_.clear();
  layout_scrolled_ = 0;
  overflow_ = false;
}

void TermConsole::wait_key() {
  settle();  // what came before the wait was typed ahead
  press_wait();
  typed_.clear();  // the keys' now, not a line's
}

bool TermConsole::held(int vk) {
  drain();
  typed_.clear();
  return keys_.held(now(), vk);
}

void TermConsole::sleep_ms(long ms) {
  settle();
  keys_.sleep_begins(now());
  Ms until = pacer_.deadline(now(), ms);  // against fixed deadlines: the pace holds over a series
  yield();
  pump_until(until, [this] { return now(); }, [this](int t) { pump(t); });
}

long long TermConsole::time_s() { return static_cast<long long>(std::time(nullptr)); }

void TermConsole::show_cursor(bool visible) {
  cursor_ = visible;
  out_.cursor(visible);
}

void TermConsole::message_box(std::string_view caption, std::string_view text) {
  out_.cursor(false);
  out_.box(caption, text);
  box_ = {std::string(caption), std::string(text)};  // for a redraw meanwhile
  settle();
  press_wait();
  box_.reset();
  keys_.wait_begins(now());  // the key that closed the box was the box's
  typed_.clear();
  out_.redraw();
  if (cursor_) out_.cursor(true);
  flush();
}

bool TermConsole::download(const std::string& url, const std::string& file) {
  settle();
  return transfer(url, file);
}

void TermConsole::open_url(const std::string& url) {
  flush();
  open(url);
}

void TermConsole::quit(int status, std::string_view farewell) {
  flush();
  end(status, farewell);
  std::abort();  // (never reached: end() does not return)
}

// Reads a line through the line editor, echoing in the attribute in force.
// What it reads first is what was typed ahead for it: everything typed since
// the last line ended, unless a wait for a key or a key test came in between
// (then those presses were the keys'); any press still queued for a wait is
// the line's now and goes. What is typed after the Enter stays for the next
// line (and ends a wait that comes first, holding no key).
std::string TermConsole::read_line() {
  pacer_.restart();
  before_wait();
  drain();
  keys_.drop_queued();
  reading_ = true;
  reading(true);
  editor_.begin(&echo_);
  while (!editor_.ended()) {
    while (!typed_.empty() && !editor_.ended()) {
      Input in = typed_.front().in;
      typed_.pop_front();
      if (in.type == Input::text && !text_gbk_) {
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
  reading(false);
  reading_ = false;
  // The echo is part of the screen: laid out again with it at a new size.
  // A typed line longer than the screen wraps and scrolls as on the
  // console: that screen may then be taller than the terminal, until the
  // next clear.
  keep(editor_.line() + "\n");
  auto [cols, rows] = needs();
  if (cols > out_.cols() || rows > out_.rows()) overflow_ = true;
  out_.invalidate();  // after a typed line the whole screen is drawn again
  for (const Typed& k : typed_)
    if (k.in.type == Input::key) keys_.queue(k.at, k.in.vk, k.in.exact);
  return editor_.line();
}

// --- what the backend calls -------------------------------------------------

namespace {

// An input as the replay's log of raw input tells it (platform/input_log.h).
void log_raw(const Input& in, bool text_gbk) {
  RawInput r;
  switch (in.type) {
    case Input::key:
      r = RawInput::key(in.event == Input::press    ? RawInput::down
                        : in.event == Input::repeat ? RawInput::repeat
                                                    : RawInput::up,
                        in.vk, in.ctrl, in.exact);
      break;
    case Input::text:
      r.type = RawInput::typed;
      r.text = in.typed();
      r.utf8 = !text_gbk;
      break;
    case Input::focus_in: r.type = RawInput::focus_in; break;
    case Input::focus_out: r.type = RawInput::focus_out; break;
    case Input::kitty_flags:
    case Input::device_attributes:
    case Input::mode_state:
      return;  // answers to the backend's queries, not input
  }
  log_input(r);
}

}  // namespace

void TermConsole::resize(int rows, int cols) {
  if (rows != out_.rows() || cols != out_.cols()) {
    RawInput r;
    r.type = RawInput::resize;
    r.rows = rows;
    r.cols = cols;
    log_input(r);
  }
  out_.set_size(rows, cols);
}

void TermConsole::input(Ms t, const Input& in) {
  log_raw(in, text_gbk_);
  switch (in.type) {
    case Input::key:
      if (in.vk == 'C' && in.ctrl && in.event != Input::release) interrupt();
      if (in.event == Input::release) {
        keys_.release(t, in.vk);
        break;
      }
      // While a line is read its keys are the line's; else a key is both a
      // press and, if a line comes before a wait, the line's.
      if (!reading_) keys_.press(t, in.vk, in.ctrl, in.exact, in.event == Input::repeat);
      [[fallthrough]];
    case Input::text:
      if (typed_.size() < kMaxTypedAhead) typed_.push_back({t, in});
      break;
    case Input::focus_out:
      keys_.release_all();
      break;
    case Input::focus_in:
    case Input::kitty_flags:  // (answers to the start-up queries: the backend's)
    case Input::device_attributes:
    case Input::mode_state:
      break;
  }
}

void TermConsole::redraw() {
  out_.redraw();
  if (box_) {
    out_.cursor(false);
    out_.box(box_->first, box_->second);
  } else {
    out_.cursor(cursor_);
  }
}

void TermConsole::flush() {
  if (waiting_room_) return;  // (a new size seen by pump(): the wait looks at it)
  before_frame();
  // While a line is typed its echo may wrap and scroll, as on the console.
  if (!reading_ && !overflow_) {
    auto [cols, rows] = needs();
    if (cols > out_.cols() || rows > out_.rows()) wait_for_room();
  }
  frame_.clear();
  out_.take(frame_);
  if (!frame_.empty()) send(frame_);
}

std::pair<int, int> TermConsole::needs() {
  int cols = std::min(widest_, kConsoleCols);
  int width = std::max(cols, out_.cols());
  // The rows it takes, laid out as wide: those on the layout's screen and
  // those it scrolled away. Laid out again only when that width or the
  // terminal's height changes; else each write lays out only itself.
  if (width != layout_cols_ || layout_.rows() != out_.rows()) {
    layout_.set_size(out_.rows(), width);
    layout_.clear();
    layout_cols_ = width;
    for (const auto& [attr, text] : drawn_) layout_.write(text);
    layout_scrolled_ = layout_.scrolled();
  }
  return {cols, layout_.pos().row + 1 + layout_scrolled_};
}

void TermConsole::wait_for_room() {
  waiting_room_ = true;
  for (;;) {
    auto [need_cols, rows] = needs();
    if (need_cols <= out_.cols() && rows <= out_.rows()) break;
    int cols = std::max(need_cols, out_.cols());
    // One line, on a blank screen: what the screen needs, what there is.
    std::string say = "终端窗口太小:这个画面需要 " + std::to_string(cols) + " 列 × " + std::to_string(rows) +
                      " 行,现在是 " + std::to_string(out_.cols()) + " 列 × " + std::to_string(out_.rows()) +
                      " 行。请把窗口调大。";
    TermOutput note(out_.transcodes());
    note.set_size(out_.rows(), out_.cols());
    note.cursor(false);
    note.write(say);
    std::string f;
    note.take(f);
    send(f);
    // Until the size changes (or any input: Ctrl+C still ends the game).
    int was_rows = out_.rows(), was_cols = out_.cols();
    while (out_.rows() == was_rows && out_.cols() == was_cols) {
      pump(-1);
      before_frame();
    }
  }
  waiting_room_ = false;
  // Nothing of the game moved meanwhile: what was pressed is not the game's.
  keys_.drop_queued();
  typed_.clear();
  // The screen laid out again at this size, drawn whole (the box open
  // over it again).
  out_.clear();
  for (const auto& [attr, text] : drawn_) {
    out_.set_attr(attr);
    out_.write(text);
  }
  out_.set_attr(attr_);
  redraw();
}

void TermConsole::drain(Ms max_ms) {
  for (Ms until = now() + max_ms; pump(0) && now() < until;) {
  }
}

void TermConsole::settle() {
  flush();
  before_wait();
  drain();
}

// The wait for one press, and the chord window after it.
void TermConsole::press_wait() {
  pacer_.restart();  // the sleeps after a wait for the player keep a pace of their own
  wait_press(keys_, [this] { return now(); }, [this](int ms) { pump(ms); });
}

}  // namespace qw::term
