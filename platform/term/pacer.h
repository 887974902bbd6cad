// The pace of the game's timed work (the typewriter's 30 ms a character,
// the jet-pack's 100 ms a frame): each sleep ends at a fixed deadline, one
// period after the deadline of the sleep before, not one period after it
// was asked for. The time a frame takes to draw and the lateness of each
// wake-up (a loaded machine wakes a sleeper a millisecond or two late) are
// then taken out of the next period instead of adding up over a story or a
// flight.
//
// The rule, for a sleep of `ms` asked for at `now`:
// - asked for less than one period after the previous deadline (the usual
//   case: drawing and waking took less than a period), it ends one period
//   after that deadline. That is always later than now: a sleep never ends
//   before it began, and no two frames go out back to back;
// - asked for later than that (the machine stalled, the game was stopped
//   and continued, a key wait or a typed line came in between), or the
//   first of its kind, it ends one period from now: the pace starts anew,
//   the time lost is not caught up by hurried frames.
// The console core asks it at every sleep (TermConsole::sleep_ms) and
// restarts it whenever the game waits for the player.
#pragma once

#include "platform/term/key_timeline.h"

namespace qw::term {

class Pacer {
 public:
  // The deadline of a sleep of `ms` (0 or less: now) asked for at `now`.
  Ms deadline(Ms now, Ms ms) {
    if (ms <= 0) {
      paced_ = false;
      return now;
    }
    Ms from = paced_ && now - last_ < ms ? last_ : now;
    last_ = from + ms;
    paced_ = true;
    return last_;
  }
  // The next sleep starts a pace of its own.
  void restart() { paced_ = false; }

 private:
  Ms last_ = 0;
  bool paced_ = false;
};

}  // namespace qw::term
