#include "platform/term/key_timeline.h"

#include "platform/console.h"
#include "platform/term/key_decoder.h"

namespace qw::term {

namespace {
bool is_modifier(int vk) { return vk == kVkShift || vk == kVkControl || vk == kVkAlt; }
std::size_t slot(int vk) { return static_cast<std::size_t>(vk) & 0xFF; }
}  // namespace

void KeyTimeline::press(Ms t, int vk, bool ctrl, bool exact, bool repeat) {
  prune(t);
  if (exact) {
    down_.set(slot(vk));
    with_ctrl_.set(slot(vk), ctrl);
    if (is_modifier(vk)) return;
    // Another key within the chord window of the chord's first press: held
    // by its own state, and no press of its own (it would end the next wait).
    if (!repeat && t - chord_at_ <= kChordMs && !chord_.test(slot(vk))) {
      chord_.set(slot(vk));
      return;
    }
    chord_at_ = t;
    chord_.reset();
    chord_.set(slot(vk));
  } else if (!repeat && !presses_.empty()) {
    // Another key within a few milliseconds: the same press, keys together.
    Press& last = presses_.back();
    if (!last.exact && t - last.at <= kChordMs && !last.keys.test(slot(vk))) {
      last.keys.set(slot(vk));
      if (ctrl) last.keys.set(slot(kVkControl));
      last.at = t;
      last.seen = false;
      return;
    }
  }
  Press p{t, {}, exact};
  p.keys.set(slot(vk));
  if (ctrl && !exact) p.keys.set(slot(kVkControl));
  if (queued() >= kMaxQueued) p.taken = true;  // held, but the buffer is full
  presses_.push_back(p);
}

void KeyTimeline::release(Ms, int vk) {
  down_.reset(slot(vk));
  with_ctrl_.reset(slot(vk));
  // Ctrl itself came up: keys pressed with it no longer stand for it.
  if (vk == kVkControl) with_ctrl_.reset();
}

void KeyTimeline::release_all() {
  down_.reset();
  with_ctrl_.reset();
}

void KeyTimeline::wait_begins(Ms t) {
  prune(t);
  for (Press& p : presses_) p.over = true;
}

bool KeyTimeline::take(Ms t) {
  for (Press& p : presses_) {
    if (p.taken) continue;
    p.taken = true;
    taken_at_ = p.at;
    prune(t);
    return true;
  }
  return false;
}

void KeyTimeline::sleep_begins(Ms t) {
  prune(t);
  for (Press& p : presses_)
    if (p.seen) p.over = true;
}

bool KeyTimeline::held(Ms t, int vk) {
  std::size_t k = slot(vk);
  bool is = down_.test(k) || (vk == kVkControl && (with_ctrl_ & down_).any());
  for (Press& p : presses_) {
    if (p.exact || p.over || t - p.at >= kHeldMs || !p.keys.test(k)) continue;
    p.seen = true;
    is = true;
  }
  return is;
}

std::size_t KeyTimeline::queued() const {
  std::size_t n = 0;
  for (const Press& p : presses_) n += !p.taken;
  return n;
}

void KeyTimeline::prune(Ms t) {
  // What no wait will take and no key test will see again can go.
  while (!presses_.empty()) {
    const Press& p = presses_.front();
    if (!p.taken || !(p.exact || p.over || t - p.at >= kHeldMs)) break;
    presses_.pop_front();
  }
}

}  // namespace qw::term
