#include "platform/replay/format.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/download_limits.h"
#include "platform/files.h"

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

// A word of a faulty line as an error shows it: escaped, at most 64 bytes.
std::string shown_word(std::string_view w) {
  constexpr std::size_t kShown = 64;
  return w.size() > kShown ? escape(w.substr(0, kShown)) + "..." : escape(w);
}

// A text field: "=" and the escaped bytes.
std::optional<std::string> text_field(std::string_view w) {
  if (w.empty() || w[0] != '=') return std::nullopt;
  return unescape(w.substr(1));
}

bool known(char k) {
  switch (static_cast<Kind>(k)) {
    case Kind::time: case Kind::wait: case Kind::held: case Kind::line: case Kind::box:
    case Kind::download: case Kind::frame: case Kind::quit: case Kind::bound: case Kind::site: case Kind::key:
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
      if (!a) return "not a number: " + shown_word(w[2]);
      if (e.kind == Kind::quit && (*a < 0 || *a > 255)) return "an exit status is 0 to 255";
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
    case Kind::line:
    case Kind::site: {
      if (std::string c = count(1); !c.empty()) return c;
      auto t = text_field(w[2]);
      if (!t) return std::string(e.kind == Kind::line ? "a typed line" : "a site") + " needs =TEXT with %XX escapes";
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
    case Kind::site:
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

// --- reading ------------------------------------------------------------------

std::optional<Event> Reader::fail(int line, std::string what) {
  if (!error_) error_ = Error{line, std::move(what)};
  return std::nullopt;
}

std::optional<std::string_view> Reader::line() {
  constexpr std::size_t kChunk = 64 * 1024;
  while (true) {
    std::size_t nl = buf_.find('\n', pos_);
    if (nl != std::string::npos || eof_) {
      if (pos_ == buf_.size()) return std::nullopt;
      if (nl == std::string::npos) nl = buf_.size();
      ++no_;
      std::string_view l(buf_.data() + pos_, nl - pos_);
      pos_ = nl == buf_.size() ? nl : nl + 1;
      if (l.size() > kMaxLine) {
        fail(no_, "the line is longer than " + std::to_string(kMaxLine) + " bytes");
        return std::nullopt;
      }
      if (nl == buf_.size() && header_.version_line > 0) {
        // Cut in the middle of its last line (a full disk, a crash): what
        // came before is the replay.
        cut_ = no_;
        return std::nullopt;
      }
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);  // a copy that went through Windows
      return l;
    }
    if (buf_.size() - pos_ > kMaxLine) {
      fail(no_ + 1, "the line is longer than " + std::to_string(kMaxLine) + " bytes");
      return std::nullopt;
    }
    buf_.erase(0, pos_);
    pos_ = 0;
    const std::size_t had = buf_.size();
    buf_.resize(had + kChunk);
    const std::size_t got = more_(buf_.data() + had, kChunk);
    buf_.resize(had + got);
    read_ += got;
    if (read_ > kMaxBytes) {
      fail(no_ + 1, "the file is larger than a replay can be (" + std::to_string(kMaxBytes) + " bytes)");
      return std::nullopt;
    }
    if (got == 0) eof_ = true;
  }
}

bool Reader::read_header() {
  bool magic = false, version = false;
  while (auto l = line()) {
    if (!magic) {
      auto w = words(*l);
      if (w[0] != kMagic) return fail(no_, "not a qiwen replay"), false;
      auto f = w.size() == 2 ? number(w[1]) : std::nullopt;
      if (!f || *f < 1) return fail(no_, "a damaged format line"), false;
      if (*f > kFormat)
        return fail(no_, "replay format " + std::to_string(*f) + " is newer than this game reads (" +
                             std::to_string(kFormat) + ")"),
               false;
      header_.format = static_cast<int>(*f);
      magic = true;
      continue;
    }
    if (l->empty() || (*l)[0] == '#') continue;
    auto w = words(*l);
    if ((*l)[0] >= 'a' && (*l)[0] <= 'z') {
      if (w[0] == "version" && w.size() == 2) {
        auto v = unescape(w[1]);
        if (!v) return fail(no_, "a damaged version"), false;
        header_.version = *v;
        header_.version_line = no_;
        version = true;
      } else if (w[0] == "input" && w.size() == 2) {
        auto v = unescape(w[1]);
        if (!v) return fail(no_, "a damaged input kind"), false;
        header_.input = *v;
      } else if (w[0] == "size" && w.size() == 3) {
        auto rows = number(w[1]), cols = number(w[2]);
        if (!rows || !cols || *rows < 0 || *cols < 0 || *rows > 10000 || *cols > 10000)
          return fail(no_, "a damaged size"), false;
        header_.rows = static_cast<int>(*rows);
        header_.cols = static_cast<int>(*cols);
      } else if (w[0] == "lang" && w.size() == 2) {
        auto v = unescape(w[1]);
        if (!v) return fail(no_, "a damaged language"), false;
        header_.lang = *v;
      } else {
        return fail(no_, "unknown header line"), false;
      }
      continue;
    }
    if (!version) return fail(no_, "the header names no game version"), false;
    first_ = event(*l);  // the first event, given by the first next()
    return !error_;
  }
  if (error_) return false;
  if (!magic) return fail(1, "the file is empty"), false;
  if (!version) return fail(no_ + 1, "the header names no game version"), false;
  return true;
}

std::optional<Event> Reader::event(std::string_view l) {
  if (ended_) return fail(no_, "an event after the recording stopped");
  if (events_ >= kMaxEvents) return fail(no_, "more than " + std::to_string(kMaxEvents) + " events");
  auto w = words(l);
  if (w.size() < 2 || w[1].size() != 1 || !known(w[1][0])) return fail(no_, "not an event");
  Event e;
  auto ms = number(w[0]);
  if (!ms || *ms < 0 || *ms > kMaxMs) return fail(no_, "a damaged time");
  if (*ms < last_ms_) return fail(no_, "the time goes back");
  e.ms = last_ms_ = *ms;
  e.kind = static_cast<Kind>(w[1][0]);
  e.line = no_;
  if (std::string why = fields(e, w); !why.empty()) return fail(no_, why);
  if (e.kind == Kind::bound) ended_ = true;
  ++events_;
  return e;
}

std::optional<Event> Reader::next() {
  if (first_) {
    std::optional<Event> e = std::move(first_);
    first_.reset();
    return e;
  }
  if (error_) return std::nullopt;
  while (auto l = line()) {
    if (l->empty() || (*l)[0] == '#') continue;
    return event(*l);
  }
  return std::nullopt;
}

Reader::Source text_source(std::string text) {
  auto kept = std::make_shared<std::string>(std::move(text));
  auto at = std::make_shared<std::size_t>(0);
  return [kept, at](char* buf, std::size_t cap) {
    const std::size_t n = std::min(cap, kept->size() - *at);
    std::copy_n(kept->data() + *at, n, buf);
    *at += n;
    return n;
  };
}

Parsed parse(std::string_view text) {
  Parsed p;
  if (text.size() > kMaxBytes) {
    int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + kMaxBytes, '\n'));
    p.error = Error{line, "the file is larger than a replay can be (" + std::to_string(kMaxBytes) + " bytes)"};
    return p;
  }
  Reader r(text_source(std::string(text)));
  if (!r.read_header()) {
    p.error = *r.error();
    return p;
  }
  Replay out;
  out.header = r.header();
  while (auto e = r.next()) out.events.push_back(std::move(*e));
  if (r.error()) {
    p.error = *r.error();
    return p;
  }
  out.cut = r.cut();
  p.replay = std::move(out);
  return p;
}

std::optional<Error> check_version(const Header& h, std::string_view version) {
  if (h.version == version) return std::nullopt;
  return Error{h.version_line, "made by version " + escape(h.version) + " of the game; this is " + std::string(version)};
}

Opened open(const std::string& path, std::string_view version) {
  Opened o;
  auto reader = [&path]() -> std::optional<Reader> {
    std::FILE* f = open_regular_file(path);
    if (!f) return std::nullopt;
    std::shared_ptr<std::FILE> file(f, [](std::FILE* p) { std::fclose(p); });
    return Reader([file](char* buf, std::size_t cap) { return std::fread(buf, 1, cap, file.get()); });
  };
  // Once through for its faults, before anything is shown; then from the top.
  std::optional<Reader> check = reader();
  if (!check) {
    o.error = Error{0, "the file cannot be read"};
    return o;
  }
  if (check->read_header()) {
    if (std::optional<Error> e = check_version(check->header(), version)) {
      o.error = *e;
      return o;
    }
    while (check->next()) {
    }
  }
  if (check->error()) {
    o.error = *check->error();
    return o;
  }
  o.reader = reader();
  if (!o.reader || !o.reader->read_header()) {
    o.reader.reset();
    o.error = Error{0, "the file cannot be read"};
  }
  return o;
}

// --- writing ----------------------------------------------------------------

Writer::Writer(Sink sink, const Header& h) : sink_(std::move(sink)) { put(format_header(h)); }

bool Writer::put(std::string_view bytes) {
  std::string why = sink_(bytes);
  bytes_ += bytes.size();
  if (why.empty()) return true;
  stopped_ = true;
  failure_ = std::move(why);
  return false;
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
    ++events_;
    put(last);
    return false;
  }
  ++events_;
  return put(line);
}

Writer::Sink file_sink(std::FILE* f) {
  std::shared_ptr<std::FILE> file(f, [](std::FILE* p) {
    if (p) std::fclose(p);
  });
  return [file](std::string_view s) -> std::string {
    errno = 0;
    const bool ok = std::fwrite(s.data(), 1, s.size(), file.get()) == s.size();
    if (std::fflush(file.get()) == 0 && ok) return {};
    return errno ? std::strerror(errno) : "the write failed";
  };
}

}  // namespace qw::replay
