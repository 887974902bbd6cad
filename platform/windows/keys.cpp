#include "platform/windows/keys.h"

#include "platform/console.h"

namespace qw::win {

bool is_modifier(int vk) {
  switch (vk) {
    case kVkShift:
    case kVkControl:
    case kVkAlt:
    case 0x14:  // VK_CAPITAL
    case 0x5B:  // VK_LWIN
    case 0x5C:  // VK_RWIN
    case 0x90:  // VK_NUMLOCK
    case 0x91:  // VK_SCROLL
      return true;
    default:
      return vk >= 0xA0 && vk <= 0xA5;  // VK_LSHIFT .. VK_RMENU
  }
}

bool ends_wait(const KeyEvent& e) { return e.down && e.vk != 0 && !is_modifier(e.vk); }

bool is_ctrl_c(const KeyEvent& e) { return e.down && ((e.ctrl && e.vk == 'C') || e.ch == 0x03); }

std::array<int, 2> keys_of(const KeyEvent& e) { return {e.vk, e.ctrl ? kVkControl : 0}; }

void Presses::arrived(const KeyEvent& e, long long now_ms) {
  Press p{keys_of(e), now_ms, {}};
  while (!held_.empty() && now_ms - held_.front().at >= kLatchMs) held_.pop_front();
  latch(p);  // held during timed work (the typewriter's Ctrl+Z test)
  const std::size_t key = static_cast<std::size_t>(e.vk) & 0xFF;
  if (now_ms - chord_at_ <= kChordMs && !chord_.test(key)) {
    chord_.set(key);  // pressed together with the chord's first key
    if (!queue_.empty() && queue_.back().at == chord_at_) queue_.back().with.push_back(p.keys);
    return;
  }
  chord_at_ = now_ms;
  chord_.reset();
  chord_.set(key);
  if (queue_.size() == kMaxWaiting) queue_.pop_front();  // a full input buffer
  queue_.push_back(p);
}

bool Presses::take() {
  held_.clear();
  if (queue_.empty()) return false;
  Press first = queue_.front();
  queue_.pop_front();
  taken_at_ = first.at;
  latch(first);
  for (const Press& p : queue_)
    if (p.at - first.at <= kChordMs) latch(p);  // pressed together: held together
  return true;
}

void Presses::latch(const Press& p) {
  if (latch_) held_.push_back(p);
}

bool Presses::latched(int vk, long long now_ms) const {
  for (const Press& p : held_) {
    if (now_ms - p.at >= kLatchMs) continue;
    if (p.keys[0] == vk || p.keys[1] == vk) return true;
    for (const auto& k : p.with)
      if (k[0] == vk || k[1] == vk) return true;
  }
  return false;
}

}  // namespace qw::win
