#include "platform/term/term_console.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/input_log.h"
#include "platform/text.h"

namespace qw::term {

TermConsole::TermConsole(bool utf8, bool text_gbk) : out_(utf8), echo_(out_), text_gbk_(text_gbk) {}

void TermConsole::apply_attr(int attr) {
  out_.set_attr(attr);
  attr_ = attr;
}

// A whole screen is measured as it is drawn; its text is kept only from the
// moment the window has no room for it.
void TermConsole::write_text(std::string_view gbk) {
  if (whole_) {
    extent_.add(gbk);
    if (kept_on_ || !extent_.fits(out_.rows(), out_.cols())) [[unlikely]]
      keep(gbk);
  }
  out_.write(gbk);
}

void TermConsole::keep(std::string_view gbk) {
  if (!kept_on_) keep_cells();
  if (kept_.empty() || kept_.back().first != attr_) kept_.emplace_back(attr_, std::string());
  kept_.back().second += gbk;
}

void TermConsole::keep_cells() {
  kept_.clear();
  out_.text_runs(kept_);  // all of it fitted so far: the cells hold it
  kept_on_ = true;
}

void TermConsole::whole(Leaves leaves) {
  whole_ = true;
  leaves_ = leaves;
}

Ms TermConsole::keys_now() { return keys_at(now()); }

// --- what the game asks -----------------------------------------------------

// A screen drawn and cleared without a wait in between (the jet-pack's last
// frame before the story after it) still goes out, as a frame of its own:
// every screen the game draws reaches the screen. A screen only cleared
// (two clears with nothing drawn between, as from the main menu into a
// chapter menu) does not: it would be a blank frame.
void TermConsole::clear_screen() {
  if (out_.drawn()) flush();
  out_.clear();
  whole_ = kept_on_ = left_ = false;
  extent_.reset();
  kept_.clear();
}

void TermConsole::wait_key() {
  in_wait_ = true;
  settle();  // what came before the wait was typed ahead
  in_wait_ = false;
  press_wait();
  typed_.clear();  // the keys' now, not a line's
}

bool TermConsole::held(int vk) {
  drain();
  typed_.clear();
  return keys_.held(keys_now(), vk);
}

void TermConsole::sleep_ms(long ms) {
  settle();
  keys_.sleep_begins(keys_now());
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
  keys_.wait_begins(keys_now());  // the key that closed the box was the box's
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
  // A typed line wraps and scrolls as on the console: its screen flows from
  // here on, however long the line.
  whole_ = kept_on_ = false;
  kept_.clear();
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
  // A whole screen that the new size cannot hold: kept before the model
  // loses what no longer fits.
  if (whole_ && !kept_on_ && !extent_.fits(rows, cols)) keep_cells();
  if (rows != out_.rows() || cols != out_.cols()) {
    RawInput r;
    r.type = RawInput::resize;
    r.rows = rows;
    r.cols = cols;
    log_input(r);
  }
  out_.set_size(rows, cols);
}

void TermConsole::input(Ms at, const Input& in) {
  log_raw(in, text_gbk_);
  const Ms t = keys_at(at);
  switch (in.type) {
    case Input::key:
      if (in.vk == 'C' && in.ctrl && in.event != Input::release) interrupt();
      // While the size line shows only the screen's leaving keys act.
      if (waiting_room_ && in.event != Input::release) {
        if (!leaves_.by(in.vk, in.ctrl)) break;
        if (in.vk != kVkControl) left_ = true;
      }
      if (in.event == Input::release) {
        keys_.release(t, in.vk);
        break;
      }
      // While a line is read its keys are the line's; else a key is both a
      // press and, if a line comes before a wait, the line's.
      if (!reading_) keys_.press(t, in.vk, in.ctrl, in.exact, in.event == Input::repeat);
      [[fallthrough]];
    case Input::text:
      if (waiting_room_ && in.type == Input::text) break;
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
  if (whole_ && !left_) {
    if (!extent_.fits(out_.rows(), out_.cols()))
      wait_for_room();
    else if (kept_on_)
      lay_out_again();  // the room came with the size learnt here: the cells kept only what fitted before
  }
  if (left_) return;  // the size line stays until the next screen
  frame_.clear();
  out_.take(frame_);
  if (!frame_.empty()) send(frame_);
}

void TermConsole::wait_for_room() {
  if (!kept_on_) keep_cells();
  // Within a wait for a key, the wait begins here: a leaving key pressed
  // while the line shows is the press that ends it.
  if (in_wait_ && !begun_) {
    keys_.wait_begins(keys_now());
    begun_ = true;
  }
  waiting_room_ = true;
  room_at_ = now();
  while (!left_ && !extent_.fits(out_.rows(), out_.cols())) {
    // One line, on a blank screen: what the screen needs, what there is.
    TermOutput note(out_.transcodes());
    note.set_size(out_.rows(), out_.cols());
    note.cursor(false);
    note.write(size_line(extent_.cols(), extent_.rows(), out_.cols(), out_.rows()));
    std::string f;
    note.take(f);
    send(f);
    // Until the size changes or a leaving key comes (Ctrl+C still ends
    // the game).
    int was_rows = out_.rows(), was_cols = out_.cols();
    while (!left_ && out_.rows() == was_rows && out_.cols() == was_cols) {
      pump(-1);
      before_frame();
    }
  }
  paused_ += now() - room_at_;
  waiting_room_ = false;
  pacer_.restart();
  if (left_) {
    out_.invalidate();  // the terminal shows the size line, not the model's frame
    return;
  }
  lay_out_again();
}

// The screen laid out again at this size from the text kept, drawn whole
// (the box open over it again).
void TermConsole::lay_out_again() {
  out_.clear();
  for (const auto& [attr, text] : kept_) {
    out_.set_attr(attr);
    out_.write(text);
  }
  out_.set_attr(attr_);
  kept_.clear();
  kept_on_ = false;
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
  wait_press(keys_, [this] { return keys_now(); }, [this](int ms) { pump(ms); }, std::exchange(begun_, false));
}

}  // namespace qw::term
