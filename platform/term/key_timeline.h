// Which keys are held, and the presses waiting for a wait, on one clock.
//
// The game asks two things of the keyboard: "wait for one key press" (the
// console input buffer: every press is queued, each wait takes the oldest)
// and "is this key down right now" (the asynchronous key state). A terminal
// tells presses; whether it also tells releases depends on the terminal:
//
//  * exact (the kitty keyboard protocol with event types, a web page's
//    keydown and keyup): a key is held from its press to its release, like
//    the console's key state. Ctrl is held while a Ctrl key is, or while a
//    key pressed with Ctrl is when the terminal does not report the Ctrl key
//    by itself. Keys pressed together arrive a few milliseconds apart, the
//    first alone ending the wait: presses of other keys within kChordMs of
//    a chord's first press are that press (no press of their own), and the
//    console, having taken a press, waits until kChordMs after it before
//    the game tests keys, so that the whole chord is down by then. A press
//    that came during the wait within kChordMs of the press it took (that
//    press too) is latched: held at the key tests after the wait even if
//    it was released before them (a tap, or a press and its release in one
//    read), until the game next sleeps or waits. A key still down is held
//    by its own state, as before.
//
//  * emulated (every other terminal: only presses arrive, a held key
//    repeating). A press counts as held from its arrival
//      - until the next wait for a key begins: the press that ends a wait is
//        held for the key tests after it, while a key typed ahead during a
//        countdown ends the next wait but moves nothing;
//      - at most kHeldMs after it arrived;
//      - and, once a key test has seen it, until the game next sleeps: in
//        timed work (the typewriter's Ctrl+Z test, the jet-pack's W test,
//        key tests with sleeps between and no wait) a tap acts at exactly one
//        test. Each auto-repeat is a new press, so a key held down keeps
//        acting once its repeat has started.
//    Presses of different keys arriving within kChordMs are one press with
//    those keys held together (D and S); a control byte is Ctrl and its
//    letter together.
//
// Pure: the times are given by the caller (milliseconds on any steady
// clock), so the rules are tested on synthetic timelines.
#pragma once

#include <bitset>
#include <deque>
#include <vector>

#include "platform/keys.h"

namespace qw::term {

using Ms = long long;

class KeyTimeline {
 public:
  // Presses of different keys this close together are one chord (the chord
  // window of platform/keys.h).
  static constexpr Ms kChordMs = qw::kChordMs;
  // The longest a press counts as held without a release. Longer than the
  // slowest timed work's pace (the jet-pack tests W every 100 ms plus the
  // frame), so a tap that comes just after one test is seen by the next.
  static constexpr Ms kHeldMs = 150;
  // Presses waiting for a wait, at most; newer ones are dropped (they still
  // count as held), as a full console input buffer takes no more.
  static constexpr std::size_t kMaxQueued = 256;
  // Recent emulated presses remembered for the key tests, at most; past it
  // the oldest is forgotten first (in a flood of presses the newer ones hold
  // the same keys). Every press costs O(1) whatever came before it.
  static constexpr std::size_t kMaxRecent = 256;

  // --- what the terminal reported --------------------------------------
  // A key went down (or repeated) at t. `ctrl`: Ctrl was down with it.
  // `exact`: its release will be reported. A modifier key alone (Shift,
  // Ctrl, Alt) is held but ends no wait, as on the console.
  void press(Ms t, int vk, bool ctrl, bool exact, bool repeat = false);
  // A press that only waits for a wait, held by nobody: typed ahead after a
  // line's Enter (an exact key's press and release were told already). A
  // modifier key alone ends no wait.
  void queue(Ms t, int vk, bool exact);
  // An exact key came up.
  void release(Ms t, int vk);
  // The terminal lost the keyboard (focus out): no release will come for
  // what is held now.
  void release_all();

  // --- what the game does ------------------------------------------------
  // A wait for a key begins: every emulated press so far is over.
  void wait_begins(Ms t);
  // Takes the oldest press no wait has taken; false when there is none.
  bool take(Ms t);
  // When the press take() took arrived: the console waits until kChordMs
  // after it for the chord's other keys before it returns from the wait
  // (wait_press below). Costs every wait for a key up to kChordMs of latency.
  Ms taken_at() const { return taken_at_; }
  // The console's wait is over and the game tests keys now: a press after
  // this is a press of its own, however soon it comes. The exact presses of
  // the wait's chord window are latched from here.
  void chord_ends();
  // The game sleeps: an emulated press a key test has seen is over, and so
  // is every latched one.
  void sleep_begins(Ms t);
  // Whether the key is held at t (a key test: it marks what it saw).
  bool held(Ms t, int vk);

  // Presses no wait has taken yet.
  std::size_t queued() const { return waiting_.size(); }
  // Drops every press no wait has taken (a typed line took them).
  void drop_queued() { waiting_.clear(); }
  // The presses kept in all (for the wait, the key tests and the latch): at
  // most 2 * kMaxQueued + kMaxRecent.
  std::size_t stored() const { return waiting_.size() + recent_.size() + during_wait_.size(); }

 private:
  struct Waiting {  // a press for a wait
    Ms at;
    bool exact;
  };
  struct Press {  // an emulated press, for the key tests
    Ms at;
    std::bitset<256> keys;
    bool seen = false;    // a key test saw it held
    bool closed = false;  // the wait it ended is over: it takes no more keys
  };
  void prune(Ms t);

  struct Exact {  // an exact press during a wait, for the latch
    Ms at;
    int vk;
    bool ctrl;
  };

  std::deque<Waiting> waiting_;
  std::deque<Press> recent_;    // oldest first; over ones are removed
  std::bitset<256> down_;       // exact: held now
  std::bitset<256> with_ctrl_;  // exact: went down with Ctrl
  Ms taken_at_ = 0;
  // exact: the newest chord's first press and its keys.
  Ms chord_at_ = -kChordMs - 1;
  std::bitset<256> chord_;
  // exact: the presses since the wait began (at most kMaxQueued), and the
  // keys latched for the tests after it.
  bool in_wait_ = false;
  std::vector<Exact> during_wait_;
  std::bitset<256> latched_;
};

// The console's wait for a key, for a backend that reads its input with
// pump(timeout_ms) (-1: until something comes; it hands what came to the
// timeline) on the clock now(): takes the oldest press, waiting for one,
// then reads on until the chord window after it has passed, so that the
// chord's other keys are down before the game tests keys.
template <class Now, class Pump>
void pump_until(Ms until, Now now, Pump pump) {
  for (Ms t = now(); t < until; t = now()) pump(static_cast<int>(until - t));
}
// `begun`: the wait began already (the terminal console's wait for room,
// within this wait, which a leaving key ended: that press is this wait's).
template <class Now, class Pump>
void wait_press(KeyTimeline& keys, Now now, Pump pump, bool begun = false) {
  if (!begun) keys.wait_begins(now());
  while (!keys.take(now())) pump(-1);
  pump_until(keys.taken_at() + KeyTimeline::kChordMs, now, pump);
  keys.chord_ends();
}

}  // namespace qw::term

