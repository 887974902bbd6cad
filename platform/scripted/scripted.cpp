#include "platform/scripted/scripted.h"

#include <algorithm>
#include <fstream>

#include "platform/text.h"

namespace qw {

namespace {
// A game that writes this much without waiting for input is in a loop.
constexpr long long kMaxWritten = 64LL << 20;
// Nor does any session last this long on the virtual clock.
constexpr long long kMaxClockMs = 7LL * 24 * 3600 * 1000;
}  // namespace

std::string Screen::text() const {
  std::string t;
  for (const Piece& p : pieces) t += p.text;
  return t;
}

std::vector<std::string> Screen::lines() const {
  std::vector<std::string> out(1);
  for (char ch : text()) {
    if (ch == '\n')
      out.emplace_back();
    else
      out.back() += ch;
  }
  return out;
}

int Screen::attr_of(std::string_view needle) const {
  std::string all = text();
  std::size_t at = all.find(needle);
  if (at == std::string::npos) return -1;
  std::size_t off = 0;
  for (const Piece& p : pieces) {
    if (at < off + p.text.size()) return p.attr;
    off += p.text.size();
  }
  return -1;
}

std::vector<Piece> Screen::runs() const {
  std::vector<Piece> out;
  for (const Piece& p : pieces) {
    if (p.text.empty()) continue;
    if (!out.empty() && out.back().attr == p.attr)
      out.back().text += p.text;
    else
      out.push_back(p);
  }
  return out;
}

std::string Screen::utf8() const { return gbk_to_utf8(text()); }

Script::Script() { screens_.emplace_back(); }
Script::~Script() = default;

Script& Script::line(std::string text) {
  lines_.push_back(std::move(text));
  return *this;
}

Script& Script::press(std::initializer_list<int> keys, long hold_ms) {
  Press p;
  p.keys.assign(keys.begin(), keys.end());
  p.hold = hold_ms;
  presses_.push_back(std::move(p));
  return *this;
}

Script& Script::keys(std::string_view seq, long hold_ms) {
  for (char ch : seq) press(static_cast<unsigned char>(ch), hold_ms);
  return *this;
}

Script& Script::hold(std::vector<int> keys, long long at_ms, long long for_ms) {
  Press p;
  p.keys = std::move(keys);
  p.down = at_ms;
  p.up = at_ms + for_ms;
  presses_.push_back(std::move(p));
  return *this;
}

Script& Script::serve(std::string url, std::string body) {
  served_.emplace_back(std::move(url), std::move(body));
  return *this;
}

const Screen* Script::last_with(std::string_view needle) const {
  for (auto it = screens_.rbegin(); it != screens_.rend(); ++it)
    if (it->has(needle)) return &*it;
  return nullptr;
}

long long Script::slept_ms() const {
  long long t = 0;
  for (long s : sleeps_) t += s;
  return t;
}

std::size_t Script::presses_left() const {
  return static_cast<std::size_t>(std::count_if(presses_.begin(), presses_.end(), [](const Press& p) { return !p.consumed; }));
}

std::string Script::utf8() const {
  std::string out;
  for (std::size_t i = 0; i < screens_.size(); ++i) {
    out += "---- screen " + std::to_string(i) + " (at " + std::to_string(screens_[i].cleared_at_ms) + " ms)\n";
    out += screens_[i].utf8();
    out += '\n';
  }
  return out;
}

Script& Script::window(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  seen_ = {rows, cols};
  return *this;
}

Script& Script::resize(long long at_ms, int rows, int cols) {
  resizes_.push_back({at_ms, rows, cols});
  std::stable_sort(resizes_.begin(), resizes_.end(), [](const Resize& a, const Resize& b) { return a.at < b.at; });
  return *this;
}

std::pair<int, int> Script::size_at(long long t) const {
  std::pair<int, int> size{rows_, cols_};
  for (const Resize& r : resizes_)
    if (r.at <= t) size = {r.rows, r.cols};
  return size;
}

void Script::whole(Leaves leaves) {
  screens_.back().whole = true;
  screens_.back().leaves = leaves;
}

void Script::see_size() {
  const std::pair<int, int> now = size_at(now_);
  if (now == seen_) return;
  seen_ = now;
  resized(now.first, now.second);
}

void Script::room() {
  see_size();
  Screen& sc = screens_.back();
  if (!sc.whole || left_) return;
  for (;;) {
    auto [rows, cols] = size_at(now_);
    if (rows == 0 || extent_.fits(rows, cols)) return;
    sc.size_lines.push_back(size_line(extent_.cols(), extent_.rows(), cols, rows));
    size_line_shown(sc.size_lines.back());
    if (!wait_room()) return;
    see_size();
  }
}

bool Script::wait_room() {
  const Leaves& leaves = screens_.back().leaves;
  const long long from = now_;
  long long next = -1;  // the next resize
  for (const Resize& r : resizes_)
    if (r.at > now_) {
      next = r.at;
      break;
    }
  // The presses made while the line shows, in script order (one that waits
  // for a wait comes a player's pause after the one before): a leaving one
  // ends the wait, the others act on nothing.
  long long t = now_;
  for (Press& p : presses_) {
    if (p.consumed) continue;
    const bool waits = p.down < 0;
    const long long at = waits ? t + kReactMs : p.down;
    if (!waits && at <= from) continue;  // held before the line showed: the game's
    if (next >= 0 && at >= next) {
      if (waits) break;
      continue;
    }
    const bool ctrl = std::find(p.keys.begin(), p.keys.end(), kVkControl) != p.keys.end();
    bool leaving = false;
    for (int k : p.keys) leaving = leaving || (k != kVkControl && leaves.by(k, ctrl));
    if (leaving) {
      if (waits) p.up = at + p.hold;
      p.down = at;
      now_ = at;
      left_ = true;
      return false;
    }
    p.consumed = true;
    p.down = p.up = at;  // never held
    if (waits) t = at;
  }
  if (next < 0) throw ScriptEnd();  // nothing will ever give it room
  // The clock stands still for the game: what was held stays held.
  for (Press& p : presses_)
    if (p.down >= 0 && p.down <= from && from < p.up) p.up += next - from;
  now_ = next;
  return true;
}

void Script::write_text(std::string_view gbk) {
  if (screens_.back().whole) extent_.add(gbk);
  written_ += static_cast<long long>(gbk.size());
  if (written_ > kMaxWritten) throw ScriptEnd();
  auto& pieces = screens_.back().pieces;
  if (!pieces.empty() && pieces.back().attr == attr())
    pieces.back().text.append(gbk);
  else
    pieces.push_back(Piece{attr(), std::string(gbk)});
}

void Script::clear_screen() {
  extent_.reset();
  left_ = false;
  screens_.emplace_back();
  screens_.back().cleared_at_ms = now_;
}

void Script::advance(long long ms) {
  now_ += ms;
  if (now_ > kMaxClockMs) throw ScriptEnd();
}

void Script::wait_key() {
  room();
  ++waits_;
  auto it = std::find_if(presses_.begin(), presses_.end(), [](const Press& p) { return !p.consumed; });
  if (it == presses_.end()) throw ScriptEnd();
  // A resize before the press is seen when it comes: the screen may no
  // longer fit, and the press may be one made while the size line shows.
  for (;;) {
    const long long at = it->down < 0 ? now_ + kReactMs : it->down;
    auto r = std::find_if(resizes_.begin(), resizes_.end(), [&](const Resize& z) { return z.at > now_ && z.at < at; });
    if (r == resizes_.end()) break;
    now_ = r->at;
    room();
    it = std::find_if(presses_.begin(), presses_.end(), [](const Press& p) { return !p.consumed; });
    if (it == presses_.end()) throw ScriptEnd();
  }
  if (it->down < 0) {
    advance(kReactMs);
    it->down = now_;
    it->up = now_ + it->hold;
  } else if (it->down > now_) {
    now_ = it->down;
  }
  it->consumed = true;
}

bool Script::held(int vk) {
  for (const Press& p : presses_) {
    if (p.down < 0 || p.down > now_ || now_ >= p.up) continue;
    if (std::find(p.keys.begin(), p.keys.end(), vk) != p.keys.end()) return true;
  }
  return false;
}

void Script::sleep_ms(long ms) {
  sleeps_.push_back(ms);
  room();
  if (ms <= 0) return;
  // A resize during the sleep is seen when it comes; the sleep's time runs
  // only while the screen shows.
  long long left = ms;
  for (const Resize& r : resizes_) {
    if (r.at <= now_ || r.at >= now_ + left) continue;
    left -= r.at - now_;
    now_ = r.at;
    room();
  }
  advance(left);
}

void Script::message_box(std::string_view caption, std::string_view text) {
  room();
  boxes_.push_back(Box{std::string(caption), std::string(text)});
}

bool Script::download(const std::string& url, const std::string& file) {
  downloads_.push_back(url);
  for (const auto& [u, body] : served_) {
    if (u != url) continue;
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << body;
    return static_cast<bool>(f);
  }
  return false;
}

void Script::quit(int status, std::string_view farewell) { throw ScriptExit(status, std::string(farewell)); }

std::string Script::read_line() {
  screens_.back().whole = false;  // a typed line flows, however long
  if (next_line_ >= lines_.size()) throw ScriptEnd();
  return lines_[next_line_++];
}

ScriptRun::ScriptRun(Console& c) { install(&c); }
ScriptRun::~ScriptRun() { install(nullptr); }

}  // namespace qw
