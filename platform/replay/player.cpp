#include "platform/replay/player.h"

#include <cstdlib>

#include "platform/texts.h"

namespace qw::replay {

Player::Player(Console& out, Reader r, double speed, bool echo)
    : Relay(out), r_(std::move(r)), speed_(speed > 0 ? speed : 1.0), echo_(echo) {
  advance();
}

Player::Player(Console& out, const Replay& r, double speed, bool echo)
    : Relay(out), r_(text_source({})), memory_(r.events), in_memory_(true), speed_(speed > 0 ? speed : 1.0),
      cut_(r.cut), echo_(echo) {
  advance();
}

std::optional<Event> Player::next_event() {
  if (!in_memory_) return r_.next();
  if (memory_at_ == memory_.size()) return std::nullopt;
  return memory_[memory_at_++];
}

void Player::advance() {
  ahead_.reset();
  typed_.clear();
  // The raw input is there to read; the game is played from the answers.
  // Only the typed characters before a line are kept, for its echo.
  while (std::optional<Event> e = next_event()) {
    if (!is_raw(e->kind)) {
      ahead_ = std::move(e);
      return;
    }
    if (e->kind == Kind::typed && typed_.size() < 256) typed_.push_back(std::move(*e));
  }
  // A file changed since it was checked.
  if (r_.error()) diverged(r_.error()->line, r_.error()->what);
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
  if (const int cut = cut_ > 0 ? cut_ : r_.cut(); cut > 0)
    out_.quit(0, fill_in(platform_texts().replay_cut, {std::to_string(cut)}));
  else
    out_.quit(0, platform_texts().replay_over);
  std::abort();
}

void Player::diverged(int line, const std::string& what) {
  out_.quit(kDiverged, fill_in(platform_texts().replay_diverged, {std::to_string(line), what}));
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
  taken_ = std::move(*ahead_);
  advance();
  return taken_;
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

std::optional<std::string> Player::fetch(const std::string&, const std::string&) {
  const Event& e = take(Kind::download);
  if (e.a == 0) return std::nullopt;
  return e.text;  // as it arrived when the game was recorded
}

std::string Player::site(std::string) {
  // A replay made before sites were recorded was made without one.
  const Event* e = peek();
  if (!e || e->kind != Kind::site) return {};
  return take(Kind::site).text;
}

void Player::quit(int, std::string_view) {
  frame();
  const Event* e = peek();
  if (e && e->kind == Kind::quit) take(Kind::quit);
  over();
}

std::string Player::read_line() {
  frame();
  // The backend's echo of the typed line, which is not the game's drawing:
  // each character at the time it was typed, when they make the line
  // (else, edited, the line at once).
  if (echo_ && peek() && peek()->kind == Kind::line) {
    std::string typed;
    for (const Event& c : typed_) typed += c.text;
    if (typed == peek()->text) {
      const std::vector<Event> chars = typed_;
      for (const Event& c : chars) {
        pace(c.ms);
        out_.write(c.text);
      }
    } else {
      const std::string& line = peek()->text;
      pace(peek()->ms);
      out_.write(line);
    }
  }
  std::string line = take(Kind::line).text;
  if (echo_) out_.write("\n");
  return line;
}

}  // namespace qw::replay
