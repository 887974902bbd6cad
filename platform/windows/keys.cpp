/*
 * Classifies console key events and feeds them to the shared key timeline, where only a
 * non-modifier key-down becomes a press.
 */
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

// Either sign is enough: character 0x03 counts even when the ctrl flag is unset.
bool is_ctrl_c(const KeyEvent& e) { return e.down && ((e.ctrl && e.vk == 'C') || e.ch == 0x03); }

void feed(term::KeyTimeline& keys, const KeyEvent& e, unsigned repeats, long long now_ms, bool emulated) {
  if (!e.down) {
    // Modifier releases are passed on too, although their presses are filtered out below.
    if (!emulated && e.vk != 0) keys.release(now_ms, e.vk);
    return;
  }
  if (!ends_wait(e)) return;
  // A repeat count of 0 still gives one press.
  const std::size_t n = repeats ? repeats : 1;
  for (std::size_t r = 0; r < n && r < term::KeyTimeline::kMaxQueued; ++r) keys.press(now_ms, e.vk, e.ctrl, !emulated);
}

}  // namespace qw::win
