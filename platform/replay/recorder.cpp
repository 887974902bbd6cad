#include "platform/replay/recorder.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text.h"
#include "platform/texts.h"

namespace qw::replay {

Recorder::Recorder(Console& out, Writer& w, std::function<long long()> now, std::string file)
    : Relay(out), w_(w), now_(std::move(now)), file_(std::move(file)), start_(now_()) {
  set_input_log(this);
}

Recorder::~Recorder() { set_input_log(nullptr); }

void Recorder::write(Kind k, long long a, long long b, std::string text) {
  Event e;
  e.ms = std::max(0LL, now_() - start_);
  e.kind = k;
  e.a = a;
  e.b = b;
  e.text = std::move(text);
  w_.add(e);
}

void Recorder::add(Kind k, long long a, long long b, std::string text) {
  write(k, a, b, std::move(text));
  keys_up_ = 0;
}

// The raw input leaves the count of key tests alone: a playback, which
// skips it, counts the tests between the answers.
void Recorder::raw(const RawInput& in) {
  switch (in.type) {
    case RawInput::down:
    case RawInput::repeat:
    case RawInput::up: {
      if (in.vk < 0 || in.vk > 255) return;
      const char* what = in.type == RawInput::down ? "d" : in.type == RawInput::repeat ? "r" : "u";
      write(Kind::key, in.vk, (in.ctrl ? kCtrl : 0) | (in.exact && in.type != RawInput::up ? kExact : 0), what);
      return;
    }
    case RawInput::typed: {
      std::string gbk = in.utf8 ? utf8_to_gbk(in.text) : std::string(in.text);
      if (!gbk.empty() && gbk.size() <= 4) write(Kind::typed, 0, 0, std::move(gbk));
      return;
    }
    case RawInput::focus_in:
    case RawInput::focus_out:
      write(Kind::focus, in.type == RawInput::focus_in ? 1 : 0, 0, {});
      return;
    case RawInput::resize:
      if (in.rows >= 0 && in.cols >= 0 && in.rows <= 10000 && in.cols <= 10000) write(Kind::resize, in.rows, in.cols, {});
      return;
  }
}

void Recorder::tell() {
  if (told_ || w_.failure().empty()) return;
  told_ = true;
  const PlatformTexts& t = platform_texts();
  out_.message_box(t.record_caption, fill_in(t.record_failed, {file_, w_.failure()}));
}

void Recorder::frame() {
  tell();
  if (digest_.value() == framed_) return;
  framed_ = digest_.value();
  add(Kind::frame, 0, 0, digest_.hex());
}

void Recorder::wait_key() {
  frame();
  out_.wait_key();
  add(Kind::wait);
}

bool Recorder::held(int vk) {
  bool down = out_.held(vk);
  if (down)
    add(Kind::held, keys_up_, vk);
  else
    ++keys_up_;
  return down;
}

void Recorder::sleep_ms(long ms) {
  frame();
  out_.sleep_ms(ms);
}

long long Recorder::time_s() {
  long long t = out_.time_s();
  add(Kind::time, t);
  return t;
}

void Recorder::message_box(std::string_view caption, std::string_view text) {
  digest_.box(caption, text);
  frame();
  out_.message_box(caption, text);
  add(Kind::box);
}

std::optional<std::string> Recorder::fetch(const std::string& url, const std::string& file) {
  std::optional<std::string> got = out_.fetch(url, file);
  add(Kind::download, got ? 1 : 0, 0, got.value_or(""));
  return got;
}

std::string Recorder::site(std::string configured) {
  std::string base = out_.site(std::move(configured));
  add(Kind::site, 0, 0, base);
  return base;
}

void Recorder::quit(int status, std::string_view farewell) {
  frame();
  add(Kind::quit, status);
  out_.quit(status, farewell);
  std::abort();  // (a backend's quit never returns)
}

std::string Recorder::read_line() {
  frame();
  std::string line = out_line();
  add(Kind::line, 0, 0, line);
  return line;
}

}  // namespace qw::replay
