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
    if (in_wait_ && during_wait_.size() < kMaxQueued) during_wait_.push_back({t, vk, ctrl});
    // A key already down goes down again: its auto-repeat (a Windows key
    // record tells no repeat apart from a press).
    repeat = repeat || down_.test(slot(vk));
    down_.set(slot(vk));
    with_ctrl_.set(slot(vk), ctrl);
    // Another key within the chord window of the chord's first press: held
    // by its own state, and no press of its own (it would end the next wait).
    if (!is_modifier(vk)) {
      if (!repeat && t - chord_at_ <= kChordMs && !chord_.test(slot(vk))) {
        chord_.set(slot(vk));
        return;
      }
      chord_at_ = t;
      chord_.reset();
      chord_.set(slot(vk));
    }
  } else {
    if (!repeat && !recent_.empty()) {
      // Another key within a few milliseconds: the same press, keys together.
      Press& last = recent_.back();
      if (!last.closed && t - last.at <= kChordMs && !last.keys.test(slot(vk))) {
        last.keys.set(slot(vk));
        if (ctrl) last.keys.set(slot(kVkControl));
        last.at = t;
        last.seen = false;
        return;
      }
    }
    Press p{t, {}};
    p.keys.set(slot(vk));
    if (ctrl) p.keys.set(slot(kVkControl));
    if (recent_.size() >= kMaxRecent) recent_.pop_front();
    recent_.push_back(p);
  }
  queue(t, vk, exact);
}

void KeyTimeline::queue(Ms t, int vk, bool exact) {
  if (!is_modifier(vk) && waiting_.size() < kMaxQueued) waiting_.push_back({t, exact});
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

void KeyTimeline::wait_begins(Ms) {
  recent_.clear();
  latched_.reset();
  in_wait_ = true;
  during_wait_.clear();
}

void KeyTimeline::chord_ends() {
  chord_at_ = -kChordMs - 1;
  if (!recent_.empty()) recent_.back().closed = true;
  // The chord's window runs both ways from the press taken: a modifier goes
  // down a little before its key.
  if (in_wait_)
    for (const Exact& e : during_wait_) {
      if (e.at < taken_at_ - kChordMs || e.at > taken_at_ + kChordMs) continue;
      latched_.set(slot(e.vk));
      if (e.ctrl) latched_.set(slot(kVkControl));
    }
  in_wait_ = false;
  during_wait_.clear();
}

bool KeyTimeline::take(Ms t) {
  prune(t);
  if (waiting_.empty()) return false;
  taken_at_ = waiting_.front().at;
  waiting_.pop_front();
  return true;
}

void KeyTimeline::sleep_begins(Ms t) {
  prune(t);
  std::erase_if(recent_, [](const Press& p) { return p.seen; });
  latched_.reset();
}

bool KeyTimeline::held(Ms t, int vk) {
  prune(t);
  std::size_t k = slot(vk);
  bool is = down_.test(k) || latched_.test(k) || (vk == kVkControl && (with_ctrl_ & down_).any());
  for (Press& p : recent_) {
    if (!p.keys.test(k)) continue;
    p.seen = true;
    is = true;
  }
  return is;
}

void KeyTimeline::prune(Ms t) {
  // A press is held at most kHeldMs: the oldest go first.
  while (!recent_.empty() && t - recent_.front().at >= kHeldMs) recent_.pop_front();
}

}  // namespace qw::term
