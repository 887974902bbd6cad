// Key presses as the Windows console input reports them.
//
// The console backend reads key events with ReadConsoleInput: the wait for a
// key consumes one press, as "pause>nul" consumed one key stroke. Whether a
// key is held is the asynchronous key state's answer (GetAsyncKeyState), not
// this file's; where that state stays blank (wine running in a terminal,
// whose console never reaches the desktop's key state) a press stands in for
// a held key for a short span, the way the terminal backend emulates held
// keys on legacy terminals. The presses go into the key timeline every
// backend shares (platform/term/key_timeline.h).
//
// Pure logic, no Windows header: tested in tests/windows/keys_test.cpp.
#pragma once

#include "platform/keys.h"
#include "platform/term/key_timeline.h"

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

// Hands one key event of the console input, read at now_ms, to the key
// timeline (platform/term/key_timeline.h), the one key queue and chord
// window of every backend: a key-down that ends a wait is a press, each of
// its `repeats` a press of its own (a key held down repeats, and each repeat
// is a key stroke for "pause>nul"); a modifier alone, and anything else,
// ends no wait. With `emulated` the asynchronous key state is blank (wine in
// a terminal) and the presses stand in for held keys, the way the terminal
// backend holds keys on legacy terminals (held until the next wait for a
// key begins, at most KeyTimeline::kHeldMs, once a key test saw it until the
// game next sleeps); without it the key-ups are told too, and held() is the
// key state's to answer (GetAsyncKeyState), never the timeline's. Called by
// the console's input reading for every key event. The queue's bound is the
// timeline's (a full queue takes no more presses); more repeats than it
// holds count as that many.
void feed(term::KeyTimeline& keys, const KeyEvent& e, unsigned repeats, long long now_ms, bool emulated);

}  // namespace qw::win
