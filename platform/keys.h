// Virtual-key codes: the one vocabulary of keys for the game and every
// backend. They are the Windows console's own codes, so the Windows backend
// passes them through and the others translate what their input gives into
// them. The game itself tests only the digits '0'..'9' (0x30-0x39), the
// letters 'A'..'Z' (0x41-0x5A, whatever the shift state) and kVkControl.
//
// The names are not the Windows headers' VK_* names: <windows.h> defines
// those as macros, and this header is included beside it.
#pragma once

namespace qw {

enum Vk : int {
  kVkNone = 0,  // a key the game has no code for
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkAlt = 0x12,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkDelete = 0x2E,
  kVkNumpad0 = 0x60,  // the keypad's digits, 0x60-0x69: not the main row's
};

// The chord window, in milliseconds. Keys a player presses together go down
// a few milliseconds apart, and the first alone ends the game's wait for a
// key; so every backend, having taken the press that ends a wait, lets the
// other keys of its chord come for this long before the game tests which
// keys are held, and counts the presses of other keys within it as that one
// press. The cost: every wait for a key ends this much after its key.
constexpr long long kChordMs = 20;

}  // namespace qw
