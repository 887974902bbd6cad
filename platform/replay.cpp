#include "platform/replay.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/download_limits.h"
#include "platform/files.h"
#include "platform/text.h"

namespace qw::replay {

namespace {

constexpr char kHex[] = "0123456789abcdef";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The words of a line, split at single spaces.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  while (true) {
    std::size_t sp = line.find(' ');
    out.push_back(line.substr(0, sp));
    if (sp == std::string_view::npos) break;
    line.remove_prefix(sp + 1);
  }
  return out;
}

// A whole number of at most 18 digits, optionally negative.
std::optional<long long> number(std::string_view w) {
  bool neg = !w.empty() && w[0] == '-';
  if (neg) w.remove_prefix(1);
  if (w.empty() || w.size() > 18) return std::nullopt;
  long long n = 0;
  for (char c : w) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return neg ? -n : n;
}

// A text field: "=" and the escaped bytes.
std::optional<std::string> text_field(std::string_view w) {
  if (w.empty() || w[0] != '=') return std::nullopt;
  return unescape(w.substr(1));
}

bool known(char k) {
  switch (static_cast<Kind>(k)) {
    case Kind::time: case Kind::wait: case Kind::held: case Kind::line: case Kind::box:
    case Kind::download: case Kind::frame: case Kind::quit: case Kind::bound: case Kind::key:
    case Kind::typed: case Kind::resize: case Kind::focus:
      return true;
  }
  return false;
}

// A key event's flags as written: "-", or "c" (Ctrl), "x" (exact), "cx".
std::string key_flags(long long b) {
  std::string f;
  if (b & kCtrl) f += 'c';
  if (b & kExact) f += 'x';
  return f.empty() ? "-" : f;
}

// The fields after the time and the letter, as each kind has them; the
// error's text, or empty.
std::string fields(Event& e, const std::vector<std::string_view>& w) {
  const std::size_t n = w.size() - 2;
  auto count = [&](std::size_t want) { return n == want ? std::string() : "wrong number of fields for '" + std::string(1, static_cast<char>(e.kind)) + "'"; };
  switch (e.kind) {
    case Kind::wait:
    case Kind::box:
    case Kind::bound:
      return count(0);
    case Kind::time:
    case Kind::quit: {
      if (std::string c = count(1); !c.empty()) return c;
      auto a = number(w[2]);
      if (!a) return "not a number: " + std::string(w[2].substr(0, 20));
      e.a = *a;
      return {};
    }
    case Kind::held: {
      if (std::string c = count(2); !c.empty()) return c;
      auto a = number(w[2]), b = number(w[3]);
      if (!a || *a < 0 || !b || *b < 0 || *b > 255) return "a key test needs a count and a key code (0-255)";
      e.a = *a;
      e.b = *b;
      return {};
    }
    case Kind::line: {
      if (std::string c = count(1); !c.empty()) return c;
      auto t = text_field(w[2]);
      if (!t) return "a typed line needs =TEXT with %XX escapes";
      e.text = std::move(*t);
      return {};
    }
    case Kind::download: {
      if (std::string c = count(2); !c.empty()) return c;
      auto a = number(w[2]);
      auto t = text_field(w[3]);
      if (!a || (*a != 0 && *a != 1) || !t) return "a download needs 0 or 1 and =TEXT";
      if (t->size() > static_cast<std::size_t>(DownloadLimits{}.max_bytes)) return "the download is longer than a download can be";
      e.a = *a;
      e.text = std::move(*t);
      return {};
    }
    case Kind::key: {
      if (std::string c = count(3); !c.empty()) return c;
      auto vk = number(w[3]);
      long long flags = -1;
      for (long long b = 0; b <= (kCtrl | kExact); ++b)
        if (w[4] == key_flags(b)) flags = b;
      if ((w[2] != "d" && w[2] != "r" && w[2] != "u") || !vk || *vk < 0 || *vk > 255 || flags < 0)
        return "a key needs d, r or u, a key code (0-255) and its flags (-, c, x or cx)";
      e.text = std::string(w[2]);
      e.a = *vk;
      e.b = flags;
      return {};
    }
    case Kind::typed: {
      if (std::string c = count(1); !c.empty()) return c;
      auto t = text_field(w[2]);
      if (!t || t->empty() || t->size() > 4) return "a typed character needs =TEXT of 1 to 4 bytes";
      e.text = std::move(*t);
      return {};
    }
    case Kind::resize: {
      if (std::string c = count(2); !c.empty()) return c;
      auto rows = number(w[2]), cols = number(w[3]);
      if (!rows || !cols || *rows < 0 || *cols < 0 || *rows > 10000 || *cols > 10000) return "a damaged size";
      e.a = *rows;
      e.b = *cols;
      return {};
    }
    case Kind::focus: {
      if (std::string c = count(1); !c.empty()) return c;
      auto a = number(w[2]);
      if (!a || (*a != 0 && *a != 1)) return "a focus change needs 0 (lost) or 1 (got)";
      e.a = *a;
      return {};
    }
    case Kind::frame: {
      if (std::string c = count(1); !c.empty()) return c;
      if (w[2].size() != 16 || !std::all_of(w[2].begin(), w[2].end(), [](char c) { return hex_value(c) >= 0 && !(c >= 'A' && c <= 'F'); }))
        return "a frame needs 16 lowercase hex digits";
      e.text = std::string(w[2]);
      return {};
    }
  }
  return "unknown event";
}

}  // namespace

std::string Error::message() const { return line > 0 ? "line " + std::to_string(line) + ": " + what : what; }

std::string escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b > 0x20 && b < 0x7F && b != '%') {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::optional<std::string> unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(field[i]);
    if (b == '%') {
      if (i + 2 >= field.size()) return std::nullopt;
      int hi = hex_value(field[i + 1]), lo = hex_value(field[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi << 4 | lo);
      i += 2;
    } else if (b > 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::string format_event(const Event& e) {
  std::string s = std::to_string(e.ms) + ' ' + static_cast<char>(e.kind);
  switch (e.kind) {
    case Kind::time:
    case Kind::quit:
    case Kind::focus:
      s += ' ' + std::to_string(e.a);
      break;
    case Kind::key:
      s += ' ' + e.text + ' ' + std::to_string(e.a) + ' ' + key_flags(e.b);
      break;
    case Kind::typed:
      s += " =" + escape(e.text);
      break;
    case Kind::resize:
      s += ' ' + std::to_string(e.a) + ' ' + std::to_string(e.b);
      break;
    case Kind::held:
      s += ' ' + std::to_string(e.a) + ' ' + std::to_string(e.b);
      break;
    case Kind::line:
      s += " =" + escape(e.text);
      break;
    case Kind::download:
      s += ' ' + std::to_string(e.a) + " =" + escape(e.text);
      break;
    case Kind::frame:
      s += ' ' + e.text;
      break;
    case Kind::wait:
    case Kind::box:
    case Kind::bound:
      break;
  }
  return s + '\n';
}

std::string format_header(const Header& h) {
  std::string s = std::string(kMagic) + ' ' + std::to_string(h.format) + '\n';
  s += "version " + escape(h.version) + '\n';
  if (!h.input.empty()) s += "input " + escape(h.input) + '\n';
  if (h.rows > 0 && h.cols > 0) s += "size " + std::to_string(h.rows) + ' ' + std::to_string(h.cols) + '\n';
  if (!h.lang.empty()) s += "lang " + escape(h.lang) + '\n';
  return s;
}

Parsed parse(std::string_view text) {
  Parsed p;
  auto fail = [&p](int line, std::string what) {
    p.error = Error{line, std::move(what)};
    return p;
  };
  if (text.size() > kMaxBytes) {
    int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + kMaxBytes, '\n'));
    return fail(line, "the file is larger than a replay can be (" + std::to_string(kMaxBytes) + " bytes)");
  }
  Replay r;
  bool magic = false, version = false, in_events = false, ended = false;
  int no = 0;
  while (!text.empty()) {
    ++no;
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      // The first line of something else entirely says so before "cut".
      if (magic) return fail(no, "the line is cut short (the file ends without a line break)");
      nl = text.size();
    }
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == text.size() ? nl : nl + 1);
    if (line.size() > kMaxLine) return fail(no, "the line is longer than " + std::to_string(kMaxLine) + " bytes");
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a copy that went through Windows
    if (!magic) {
      auto w = words(line);
      if (w[0] != kMagic) return fail(no, "not a qiwen replay");
      auto f = w.size() == 2 ? number(w[1]) : std::nullopt;
      if (!f || *f < 1) return fail(no, "a damaged format line");
      if (*f > kFormat)
        return fail(no, "replay format " + std::to_string(*f) + " is newer than this game reads (" +
                            std::to_string(kFormat) + ")");
      r.header.format = static_cast<int>(*f);
      magic = true;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    auto w = words(line);
    if (!in_events && line[0] >= 'a' && line[0] <= 'z') {
      if (w[0] == "version" && w.size() == 2) {
        auto v = unescape(w[1]);
        if (!v) return fail(no, "a damaged version");
        r.header.version = *v;
        r.header.version_line = no;
        version = true;
      } else if (w[0] == "input" && w.size() == 2) {
        auto v = unescape(w[1]);
        if (!v) return fail(no, "a damaged input kind");
        r.header.input = *v;
      } else if (w[0] == "size" && w.size() == 3) {
        auto rows = number(w[1]), cols = number(w[2]);
        if (!rows || !cols || *rows < 0 || *cols < 0 || *rows > 10000 || *cols > 10000) return fail(no, "a damaged size");
        r.header.rows = static_cast<int>(*rows);
        r.header.cols = static_cast<int>(*cols);
      } else if (w[0] == "lang" && w.size() == 2) {
        auto v = unescape(w[1]);
        if (!v) return fail(no, "a damaged language");
        r.header.lang = *v;
      } else {
        return fail(no, "unknown header line");
      }
      continue;
    }
    if (!version) return fail(no, "the header names no game version");
    in_events = true;
    if (ended) return fail(no, "an event after the recording stopped");
    if (r.events.size() >= kMaxEvents) return fail(no, "more than " + std::to_string(kMaxEvents) + " events");
    if (w.size() < 2 || w[1].size() != 1 || !known(w[1][0])) return fail(no, "not an event");
    Event e;
    auto ms = number(w[0]);
    if (!ms || *ms < 0 || *ms > kMaxMs) return fail(no, "a damaged time");
    if (!r.events.empty() && *ms < r.events.back().ms) return fail(no, "the time goes back");
    e.ms = *ms;
    e.kind = static_cast<Kind>(w[1][0]);
    e.line = no;
    if (std::string why = fields(e, w); !why.empty()) return fail(no, why);
    if (e.kind == Kind::bound) ended = true;
    r.events.push_back(std::move(e));
  }
  if (!magic) return fail(1, "the file is empty");
  if (!version) return fail(no + 1, "the header names no game version");
  p.replay = std::move(r);
  return p;
}

std::optional<Error> check_version(const Header& h, std::string_view version) {
  if (h.version == version) return std::nullopt;
  return Error{h.version_line, "made by version " + escape(h.version) + " of the game; this is " + std::string(version)};
}

Parsed load(const std::string& path, std::string_view version) {
  Parsed p;
  std::optional<std::string> text = read_regular_file(path, kMaxBytes + 1);
  if (!text) {
    p.error = Error{0, "the file cannot be read"};
    return p;
  }
  p = parse(*text);
  if (p.replay) {
    if (std::optional<Error> e = check_version(p.replay->header, version)) {
      p.replay.reset();
      p.error = *e;
    }
  }
  return p;
}

// --- the digest ------------------------------------------------------------

void Digest::tag(char t) {
  byte(0xFF);  // never a byte of GBK text
  byte(static_cast<unsigned char>(t));
}

void Digest::text(std::string_view gbk) {
  for (char ch : gbk) byte(static_cast<unsigned char>(ch));
}

void Digest::attr(int attr) {
  if (attr == attr_) return;
  attr_ = attr;
  tag('A');
  byte(static_cast<unsigned char>(attr));
}

void Digest::box(std::string_view caption, std::string_view text) {
  tag('B');
  this->text(caption);
  tag('b');
  this->text(text);
  tag('b');
}

std::string Digest::hex() const {
  std::string s(16, '0');
  for (int i = 0; i < 16; ++i) s[static_cast<std::size_t>(i)] = kHex[(h_ >> (60 - 4 * i)) & 15];
  return s;
}

// --- writing ----------------------------------------------------------------

Writer::Writer(Sink sink, const Header& h) : sink_(std::move(sink)) {
  std::string head = format_header(h);
  bytes_ = head.size();
  sink_(head);
}

bool Writer::add(const Event& e) {
  if (stopped_) return false;
  std::string line = format_event(e);
  // Room is kept for the bound event itself.
  Event end;
  end.ms = e.ms;
  end.kind = Kind::bound;
  const std::string last = format_event(end);
  if (bytes_ + line.size() + last.size() > kMaxBytes || events_ + 2 > kMaxEvents) {
    stopped_ = true;
    bytes_ += last.size();
    ++events_;
    sink_(last);
    return false;
  }
  bytes_ += line.size();
  ++events_;
  sink_(line);
  return true;
}

Writer::Sink file_sink(std::FILE* f) {
  std::shared_ptr<std::FILE> file(f, [](std::FILE* p) {
    if (p) std::fclose(p);
  });
  return [file](std::string_view s) {
    std::fwrite(s.data(), 1, s.size(), file.get());
    std::fflush(file.get());
  };
}

// --- the relay --------------------------------------------------------------

void Relay::show_cursor(bool visible) {
  digest_.cursor(visible);
  out_.show_cursor(visible);
}

void Relay::set_farewell(std::string (*make)()) {
  Console::set_farewell(make);
  out_.set_farewell(make);
}

void Relay::write_text(std::string_view gbk) {
  digest_.text(gbk);
  out_.write(gbk);
}

void Relay::apply_attr(int attr) {
  digest_.attr(attr);
  out_.set_attr(attr);
}

void Relay::clear_screen() {
  digest_.clear();
  out_.clear();
}

// --- recording --------------------------------------------------------------

Recorder::Recorder(Console& out, Writer& w, std::function<long long()> now)
    : Relay(out), w_(w), now_(std::move(now)), start_(now_()) {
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

void Recorder::frame() {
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

bool Recorder::download(const std::string& url, const std::string& file) {
  bool ok = out_.download(url, file);
  std::string body;
  if (ok) body = read_regular_file(file, static_cast<std::size_t>(DownloadLimits{}.max_bytes)).value_or("");
  add(Kind::download, ok ? 1 : 0, 0, std::move(body));
  return ok;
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

// --- playing ----------------------------------------------------------------

Player::Player(Console& out, Replay r, double speed, bool echo)
    : Relay(out), r_(std::move(r)), speed_(speed > 0 ? speed : 1.0), echo_(echo) {
  // The raw input is there to read; the game is played from the answers.
  std::erase_if(r_.events, [](const Event& e) { return is_raw(e.kind); });
}

void Player::set_farewell(std::string (*)()) {}

void Player::pace(long long ms) {
  if (ms > clock_) clock_ = ms;
  long long due = static_cast<long long>(static_cast<double>(clock_) / speed_);
  long long wait = due > paced_ ? due - paced_ : 0;
  paced_ += wait;
  out_.sleep_ms(static_cast<long>(wait));
}

void Player::over() {
  out_.quit(0, "回放结束 (the replay is over)\n");
  std::abort();
}

void Player::diverged(int line, const std::string& what) {
  out_.quit(kDiverged, "回放与录制不符 (the game went another way than the replay): line " + std::to_string(line) +
                           ": " + what + "\n");
  std::abort();
}

const Event& Player::take(Kind k) {
  const Event* e = peek();
  if (!e || e->kind == Kind::bound) over();
  if (e->kind != k)
    diverged(e->line, std::string("the game asked for '") + static_cast<char>(k) + "', the replay has '" +
                          static_cast<char>(e->kind) + "'");
  pace(e->ms);
  keys_up_ = 0;
  ++next_;
  return *e;
}

void Player::frame() {
  // The recorder wrote a frame only where the drawing had changed.
  if (digest_.value() == framed_) return;
  const Event* e = peek();
  // The recording ended in the middle of what follows (Ctrl+C, a crash):
  // its last frame has been shown.
  if (!e || e->kind == Kind::bound) over();
  if (e->kind != Kind::frame) diverged(e->line, "the game drew a frame the recording does not have");
  if (e->text != digest_.hex()) diverged(e->line, "the frame differs from the recorded one");
  framed_ = digest_.value();
  take(Kind::frame);
}

void Player::wait_key() {
  frame();
  take(Kind::wait);
}

bool Player::held(int vk) {
  const Event* e = peek();
  if (e && e->kind == Kind::held && e->a == keys_up_) {
    if (e->b != vk) diverged(e->line, "the game tested another key");
    take(Kind::held);
    return true;
  }
  ++keys_up_;
  return false;
}

void Player::sleep_ms(long ms) {
  frame();
  clock_ += ms > 0 ? ms : 0;
  pace(clock_);
}

long long Player::time_s() { return take(Kind::time).a; }

void Player::message_box(std::string_view caption, std::string_view text) {
  // Not shown: every backend's box waits for a key of its own.
  digest_.box(caption, text);
  frame();
  take(Kind::box);
}

bool Player::download(const std::string&, const std::string& file) {
  const Event& e = take(Kind::download);
  if (e.a == 0) return false;
  // The version file as it arrived when the game was recorded (not a save).
  std::FILE* f = create_file(file);
  if (!f) return false;
  bool ok = std::fwrite(e.text.data(), 1, e.text.size(), f) == e.text.size();
  return std::fclose(f) == 0 && ok;
}

void Player::quit(int, std::string_view) {
  frame();
  const Event* e = peek();
  if (e && e->kind == Kind::quit) take(Kind::quit);
  over();
}

std::string Player::read_line() {
  frame();
  std::string line = take(Kind::line).text;
  // The backend's echo of the typed line, which is not the game's drawing.
  if (echo_) {
    out_.write(line);
    out_.write("\n");
  }
  return line;
}

}  // namespace qw::replay
