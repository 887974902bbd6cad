// Key presses as the Windows console input reports them.
//
// The console backend reads key events with ReadConsoleInput: the wait for a
// key consumes one press, as "pause>nul" consumed one key stroke. Whether a
// key is held is the asynchronous key state's answer (GetAsyncKeyState), not
// this file's; where that state stays blank (wine running in a terminal,
// whose console never reaches the desktop's key state) a press stands in for
// a held key for a short span, the way the terminal backend emulates held
// keys on legacy terminals.
//
// Pure logic, no Windows header: tested in tests/windows/keys_test.cpp.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <deque>
#include <vector>

#include "platform/keys.h"

namespace qw::win {

// One key event of the console input (KEY_EVENT_RECORD, reduced).
struct KeyEvent {
  bool down = false;
  int vk = 0;          // wVirtualKeyCode
  bool ctrl = false;   // a Ctrl key was down with it (dwControlKeyState)
  unsigned ch = 0;     // the character it types (uChar), 0 for none
};

// Shift, Ctrl, Alt, the Windows keys, the lock keys: keys that only change
// what other keys do.
bool is_modifier(int vk);

// Whether a key-down ends a wait for a key. A modifier alone does not, so
// the wait that Ctrl+Z ends is ended by the Z, when both are down.
bool ends_wait(const KeyEvent& e);

// Ctrl+C typed as a key (the console delivers it as a key event while the
// game reads keys): the player ends the game.
bool is_ctrl_c(const KeyEvent& e);

// The virtual-key codes a press holds: its own, and kVkControl when Ctrl
// was down with it. The second entry is 0 when there is none.
std::array<int, 2> keys_of(const KeyEvent& e);

// The presses read from the console input and not yet consumed by a wait,
// oldest first, as the console input buffer keeps them.
class Presses {
 public:
  // How long a press stands in for a held key when the asynchronous key
  // state is blank: long enough for the key tests that follow the wait it
  // ends and for the typewriter's next test, short enough that a tap acts
  // once.
  static constexpr long long kLatchMs = 200;
  // The chord window (platform/keys.h): a press of another key this soon
  // after a chord's first press is part of that press. It is held with it
  // and ends no wait of its own; the console's wait, having taken a press,
  // reads the input until the window has passed.
  static constexpr long long kChordMs = qw::kChordMs;
  // Presses kept for waits to come; older ones go first when it overflows.
  static constexpr std::size_t kMaxWaiting = 256;

  // latch: whether presses stand in for held keys (see above).
  explicit Presses(bool latch) : latch_(latch) {}

  // A key-down that ends a wait arrived at now_ms.
  void arrived(const KeyEvent& e, long long now_ms);

  // A wait for a key begins: what was held by a press is released (a key
  // typed ahead ends this wait but is no longer held for its tests). Then
  // consumes the oldest press if there is one and returns whether it did;
  // that press, and those that came with it, count as held again while
  // they are younger than kLatchMs.
  bool take();

  // Whether a press holds vk at now_ms (always false without the latch).
  bool latched(int vk, long long now_ms) const;

  std::size_t waiting() const { return queue_.size(); }

  // When the press take() consumed arrived.
  long long taken_at() const { return taken_at_; }
  // The wait has read the input through the chord window and returns: a
  // press after this is a press of its own, however soon it comes.
  void chord_ends() { chord_at_ = -kChordMs - 1; }

 private:
  struct Press {
    std::array<int, 2> keys;
    long long at;
    std::vector<std::array<int, 2>> with;  // the chord's other keys
  };
  void latch(const Press& p);
  bool latch_;
  std::deque<Press> queue_;
  std::deque<Press> held_;  // presses standing in for held keys
  long long taken_at_ = 0;
  // The newest chord: its first press and its keys.
  long long chord_at_ = -kChordMs - 1;
  std::bitset<256> chord_;
};

}  // namespace qw::win
