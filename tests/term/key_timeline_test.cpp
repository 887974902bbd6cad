// The held-key rules on synthetic timelines (milliseconds): what a wait
// takes, and what a key test sees, on terminals that report releases
// (exact) and on those that only send presses (emulated).
#include "platform/term/key_timeline.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"

namespace qw::term {
namespace {

constexpr Ms kHeld = KeyTimeline::kHeldMs;
constexpr Ms kChord = KeyTimeline::kChordMs;

// A press as a legacy terminal sends it (no release will come).
void tap(KeyTimeline& k, Ms t, int vk, bool ctrl = false) { k.press(t, vk, ctrl, false); }

// Timed work: a key test every `pace` ms, a sleep right after each (the
// jet-pack's W, the typewriter's Ctrl+Z). `arrivals` are the times the key
// arrives. Returns the numbers of the frames whose test saw it held.
std::vector<int> frames_held(Ms pace, int frames, std::vector<Ms> arrivals) {
  KeyTimeline k;
  std::vector<int> held;
  std::size_t next = 0;
  for (int f = 0; f < frames; ++f) {
    Ms t = f * pace;
    while (next < arrivals.size() && arrivals[next] <= t) tap(k, arrivals[next++], 'W');
    if (k.held(t, 'W')) held.push_back(f);
    k.sleep_begins(t);
  }
  return held;
}

TEST(EmulatedKeys, ThePressThatEndsAWaitIsHeldForTheTestsAfterIt) {
  KeyTimeline k;
  k.wait_begins(0);
  EXPECT_FALSE(k.take(0));
  tap(k, 100, 'D');
  ASSERT_TRUE(k.take(100));
  EXPECT_TRUE(k.held(101, 'D'));
  EXPECT_TRUE(k.held(102, 'D')) << "a second test in the same turn sees it too";
  EXPECT_FALSE(k.held(101, 'S'));
  k.wait_begins(130);  // the next turn waits: the press is over
  EXPECT_FALSE(k.held(131, 'D'));
  EXPECT_FALSE(k.take(131));
}

TEST(EmulatedKeys, AKeyTypedAheadEndsTheNextWaitButMovesNothing) {
  KeyTimeline k;
  k.sleep_begins(0);  // a three-second countdown
  tap(k, 2950, 'D');  // just before the countdown ends: well within the span
  k.wait_begins(3000);
  EXPECT_TRUE(k.take(3000)) << "it ends the wait";
  EXPECT_FALSE(k.held(3000, 'D')) << "but is no longer held";
}

TEST(EmulatedKeys, APressCountsOnlyAShortSpanWithoutAWait) {
  KeyTimeline k;
  k.wait_begins(0);
  tap(k, 10, 'S');
  ASSERT_TRUE(k.take(10));
  EXPECT_TRUE(k.held(10 + kHeld - 1, 'S'));
  EXPECT_FALSE(k.held(10 + kHeld, 'S')) << "the game did long work before testing";
}

TEST(EmulatedKeys, KeysArrivingTogetherAreOnePressHeldTogether) {
  KeyTimeline k;
  k.wait_begins(0);
  tap(k, 100, 'D');
  tap(k, 100 + kChord, 'S');
  ASSERT_TRUE(k.take(100 + kChord));
  EXPECT_TRUE(k.held(125, 'D'));
  EXPECT_TRUE(k.held(125, 'S'));
  EXPECT_FALSE(k.take(125)) << "one press, one wait";

  KeyTimeline apart;
  tap(apart, 100, 'D');
  tap(apart, 100 + kChord + 1, 'S');
  EXPECT_TRUE(apart.take(130));
  EXPECT_TRUE(apart.take(130)) << "farther apart they are two presses";

  KeyTimeline twice;
  tap(twice, 100, 'D');
  tap(twice, 105, 'D');
  EXPECT_TRUE(twice.take(110));
  EXPECT_TRUE(twice.take(110)) << "the same key twice is two presses, not a chord";
}

TEST(EmulatedKeys, AControlByteIsCtrlAndItsLetter) {
  KeyTimeline k;
  k.wait_begins(0);
  tap(k, 50, 'E', true);
  ASSERT_TRUE(k.take(50));
  EXPECT_TRUE(k.held(51, kVkControl));
  EXPECT_TRUE(k.held(51, 'E'));
  EXPECT_FALSE(k.held(51, 'Z'));
}

TEST(EmulatedKeys, EveryPressIsQueuedAndEachWaitTakesOne) {
  KeyTimeline k;
  for (Ms t : {0, 100, 200}) tap(k, t, 'A');
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(k.take(300)) << i;
  EXPECT_FALSE(k.take(300));
}

TEST(EmulatedKeys, CtrlZDuringAStoryCutsItAndEndsTheNextWait) {
  // The typewriter: a byte, a 30 ms sleep, the Ctrl+Z test, and so on.
  KeyTimeline k;
  bool cut = false;
  Ms t = 0;
  for (; t < 3000 && !cut; t += 30) {
    if (t == 900) tap(k, 905, 'Z', true);
    k.sleep_begins(t);
    cut = k.held(t + 30, kVkControl) && k.held(t + 30, 'Z');
  }
  EXPECT_TRUE(cut);
  EXPECT_EQ(t, 930) << "cut at the first test after the press";
  k.wait_begins(t + 1);  // "press any key to go on"
  EXPECT_TRUE(k.take(t + 1)) << "the same press ends that wait";
  EXPECT_FALSE(k.held(t + 1, 'Z'));
}

TEST(EmulatedKeys, InTimedWorkATapActsExactlyOnce) {
  // Wherever it falls between two tests: just after one, in the middle,
  // just before the next; at the jet-pack's pace and the typewriter's.
  for (Ms pace : {100, 30}) {
    for (Ms offset : {Ms{1}, pace / 2, pace - 1, pace}) {
      Ms at = 5 * pace + offset;
      auto held = frames_held(pace, 20, {at});
      ASSERT_EQ(held.size(), 1u) << "pace " << pace << ", offset " << offset;
      EXPECT_EQ(held[0] * pace, 5 * pace + (offset == 0 ? 0 : pace)) << "at the first test after it";
    }
  }
}

TEST(EmulatedKeys, AHeldKeyKeepsActingOnceItsRepeatStarts) {
  // W held from 10 ms to 1500 ms: the press, then after the terminal's
  // repeat delay (500 ms) a repeat every 33 ms. Frames every 102 ms.
  std::vector<Ms> arrivals{10};
  for (Ms t = 510; t <= 1500; t += 33) arrivals.push_back(t);
  auto held = frames_held(102, 25, arrivals);
  std::vector<int> expect{1};                  // the press, at the next test
  for (int f = 5; f <= 15; ++f) expect.push_back(f);  // 510 ms to the last repeat
  EXPECT_EQ(held, expect) << "frames 2-4 fall in the repeat delay: the trade-off";
}

TEST(ExactKeys, AreHeldFromPressToReleaseWhateverTheGameDoes) {
  KeyTimeline k;
  k.press(0, 'W', false, true);
  k.wait_begins(10);
  EXPECT_TRUE(k.take(10));
  k.sleep_begins(20);
  EXPECT_TRUE(k.held(20, 'W'));
  k.wait_begins(5000);
  EXPECT_TRUE(k.held(5000, 'W')) << "no span, no wait ends it";
  k.release(5001, 'W');
  EXPECT_FALSE(k.held(5001, 'W'));
}

TEST(ExactKeys, KeysHeldTogetherAreHeldTogether) {
  KeyTimeline k;
  k.press(0, 'D', false, true);
  k.press(40, 'S', false, true);
  EXPECT_TRUE(k.held(50, 'D') && k.held(50, 'S'));
  k.release(60, 'D');
  EXPECT_FALSE(k.held(61, 'D'));
  EXPECT_TRUE(k.held(61, 'S'));
  EXPECT_TRUE(k.take(61));
  EXPECT_TRUE(k.take(61)) << "two presses";
}

TEST(ExactKeys, KeysPressedWithinTheChordWindowAreOnePress) {
  // The first key's press, then the others at these offsets after it: how
  // many waits they end. (The console waits out the window after taking
  // the first, so all of a chord's keys are down at the turn's tests.)
  struct Case {
    const char* what;
    std::vector<std::pair<Ms, int>> then;
    int presses;
  };
  const Case cases[] = {
      {"two keys 2 ms apart", {{2, 'S'}}, 1},
      {"the window's last millisecond", {{kChord, 'S'}}, 1},
      {"just past the window", {{kChord + 1, 'S'}}, 2},
      {"three keys within the window", {{1, 'S'}, {kChord, 'A'}}, 1},
      {"the window runs from the chord's first press", {{kChord - 1, 'S'}, {kChord + 1, 'A'}}, 2},
      {"the same key again is a press of its own", {{5, 'D'}}, 2},
      {"Ctrl going down in the window is no key of the chord", {{3, kVkControl}, {6, 'S'}}, 1},
  };
  for (const Case& c : cases) {
    KeyTimeline k;
    k.wait_begins(0);
    k.press(100, 'D', false, true);
    for (auto [dt, vk] : c.then) k.press(100 + dt, vk, false, true);
    int presses = 0;
    while (k.take(200)) ++presses;
    EXPECT_EQ(presses, c.presses) << c.what;
    for (auto [dt, vk] : c.then) EXPECT_TRUE(k.held(200, vk)) << c.what << ": every key held by its own state";
  }
}

TEST(ExactKeys, AChordKeyArrivingAfterTheWaitTookTheFirstEndsNoLaterWait) {
  KeyTimeline k;
  k.wait_begins(0);
  k.press(100, 'D', false, true);
  ASSERT_TRUE(k.take(100));
  EXPECT_EQ(k.taken_at(), 100) << "the window is timed from the press";
  k.press(103, 'S', false, true);  // while the console waits out the window
  EXPECT_TRUE(k.held(120, 'D') && k.held(120, 'S'));
  k.chord_ends();  // the console's wait returns
  k.wait_begins(150);
  EXPECT_FALSE(k.take(150)) << "S belonged to D's turn";
  k.press(400, 'S', false, true, true);  // S repeating: a press again
  EXPECT_TRUE(k.take(400));
}

TEST(ExactKeys, APressAfterTheWaitReturnedIsAPressOfItsOwnHoweverSoon) {
  // The wait took S at 100 and returned when its window had passed; the
  // game tested keys and drew the turn, and D goes down in the same
  // millisecond the window ended: it ends the next wait.
  KeyTimeline k;
  k.wait_begins(0);
  k.press(100, 'S', false, true);
  ASSERT_TRUE(k.take(100));
  k.chord_ends();
  k.press(100 + kChord, 'D', false, true);
  k.wait_begins(100 + kChord);
  EXPECT_TRUE(k.take(100 + kChord));
  EXPECT_TRUE(k.held(100 + kChord, 'S') && k.held(100 + kChord, 'D'));
}

TEST(EmulatedKeys, APressAfterTheWaitReturnedIsAPressOfItsOwnHoweverSoon) {
  // As with exact keys: the wait took S at 100 and returned at the end of
  // its window; D comes while the game tests keys and draws, within the
  // window of S's arrival, and must still end the next wait.
  KeyTimeline k;
  k.wait_begins(0);
  tap(k, 100, 'S');
  ASSERT_TRUE(k.take(100));
  k.chord_ends();
  EXPECT_TRUE(k.held(100 + kChord, 'S'));
  tap(k, 100 + kChord, 'D');
  k.wait_begins(100 + kChord);
  EXPECT_TRUE(k.take(100 + kChord)) << "D was lost to S's chord";
}

TEST(ExactKeys, TheWaitEndsTheChordWhenItsWindowHasPassed) {
  // wait_press on a scripted clock: each pump call advances it and may
  // deliver a key.
  KeyTimeline k;
  Ms clock = 0;
  std::vector<std::pair<Ms, int>> arrivals{{100, 'D'}, {103, 'S'}};
  std::size_t next = 0;
  auto now = [&] { return clock; };
  auto pump = [&](int timeout) {
    Ms until = next < arrivals.size() ? arrivals[next].first : clock + 1000;
    if (timeout >= 0 && clock + timeout < until) until = clock + timeout;
    clock = until;
    for (; next < arrivals.size() && arrivals[next].first <= clock; ++next)
      k.press(arrivals[next].first, arrivals[next].second, false, true);
  };
  wait_press(k, now, pump);
  EXPECT_EQ(clock, 100 + kChord) << "the wait returns when the window has passed";
  EXPECT_TRUE(k.held(clock, 'D') && k.held(clock, 'S'));
  // A keydown stamped inside the window (the page's event time) but taken
  // in only after the wait returned: the turn is over.
  k.press(100 + kChord - 1, 'A', false, true);
  k.wait_begins(clock);
  EXPECT_TRUE(k.take(clock)) << "A came after the wait: a press of its own";
  EXPECT_FALSE(k.take(clock)) << "S was D's";
}

// A press during a wait, held this long, on the console's wait (a scripted
// clock: each pump call advances it and may deliver what comes next).
// Returns whether the key tests after the wait see it, and whether they do
// again after the game slept.
struct Event {
  Ms at;
  int vk;
  bool down;
  bool ctrl = false;
};
std::pair<bool, bool> tested_after_wait(KeyTimeline& k, std::vector<Event> events, int vk) {
  Ms clock = 0;
  std::size_t next = 0;
  auto now = [&] { return clock; };
  auto pump = [&](int timeout) {
    Ms until = next < events.size() ? events[next].at : clock + 1000;
    if (timeout >= 0 && clock + timeout < until) until = clock + timeout;
    clock = until;
    for (; next < events.size() && events[next].at <= clock; ++next) {
      const Event& e = events[next];
      if (e.down)
        k.press(e.at, e.vk, e.ctrl, true);
      else
        k.release(e.at, e.vk);
    }
  };
  wait_press(k, now, pump);
  const bool at_test = k.held(clock, vk);
  k.sleep_begins(clock);
  return {at_test, k.held(clock + 1, vk)};
}

TEST(ExactKeys, ATapOfTheWaitsChordIsHeldAtItsTestsEvenIfReleasedBeforeThem) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    int vk;
    bool at_test, after_sleep;
  };
  const Case cases[] = {
      {"a 0 ms tap: press and release in one read", {{100, '2', true}, {100, '2', false}}, '2', true, false},
      {"a 5 ms tap", {{100, '2', true}, {105, '2', false}}, '2', true, false},
      {"a 19 ms tap", {{100, '2', true}, {119, '2', false}}, '2', true, false},
      {"a chord's second key tapped within the window",
       {{100, 'D', true}, {103, 'S', true}, {104, 'S', false}}, 'S', true, false},
      {"Ctrl+E tapped whole (xdotool): Ctrl too",
       {{100, kVkControl, true}, {100, 'E', true, true}, {100, 'E', false}, {100, kVkControl, false}},
       kVkControl, true, false},
      {"a tap without Ctrl holds no Ctrl", {{100, 'W', true}, {101, 'W', false}}, kVkControl, false, false},
      {"Ctrl released first: the letter came with it", {{100, 'E', true, true}, {101, 'E', false}}, kVkControl,
       true, false},
      {"a long hold is held by its own state, past the sleep", {{100, 'W', true}, {500, 'W', false}}, 'W', true, true},
      {"a three-key chord tapped: its last key too",
       {{100, 'D', true}, {101, 'D', false}, {102, 'A', true}, {103, 'A', false}, {104, 'S', true}, {105, 'S', false}},
       'S', true, false},
      {"Ctrl tapped well before the key is no part of it",
       {{50, kVkControl, true}, {51, kVkControl, false}, {100, 'E', true}, {101, 'E', false}}, kVkControl, false,
       false},
      {"Ctrl tapped at the window's far edge before the key is",
       {{100 - kChord, kVkControl, true}, {101 - kChord, kVkControl, false}, {100, 'E', true}, {101, 'E', false}},
       kVkControl, true, false},
      {"a key tapped after the window is no key of this turn",
       {{100, 'D', true}, {100 + kChord + 1, 'S', true}, {100 + kChord + 1, 'S', false}}, 'S', false, false},
  };
  for (const Case& c : cases) {
    KeyTimeline k;
    EXPECT_EQ(tested_after_wait(k, c.events, c.vk), std::make_pair(c.at_test, c.after_sleep)) << c.what;
  }
}

TEST(ExactKeys, ALatchLastsUntilTheNextWaitAndNeverCoversAKeyTypedAhead) {
  KeyTimeline k;
  EXPECT_TRUE(tested_after_wait(k, {{100, '2', true}, {100, '2', false}}, '2').first);
  k.wait_begins(300);
  EXPECT_FALSE(k.held(300, '2')) << "the next wait: the tap is over";

  // Pressed and released while the game was busy: it ends the next wait and,
  // as on the console, is no longer down at its test.
  KeyTimeline ahead;
  ahead.press(50, '0', false, true);
  ahead.release(50, '0');
  EXPECT_FALSE(tested_after_wait(ahead, {}, '0').first);

  // A wait right after the key tests, no sleep between (a menu's next wait).
  KeyTimeline again;
  again.wait_begins(0);
  again.press(100, '2', false, true);
  again.release(100, '2');
  ASSERT_TRUE(again.take(100));
  again.chord_ends();
  EXPECT_TRUE(again.held(100 + kChord, '2'));
  again.wait_begins(200);
  EXPECT_FALSE(again.held(200, '2')) << "a new wait: the tap is over";

  // Presses read in the wait's last read, stamped at and past the window's end.
  KeyTimeline edge;
  edge.wait_begins(0);
  edge.press(100, 'D', false, true);
  ASSERT_TRUE(edge.take(100));
  for (auto [vk, at] : {std::pair{'S', 100 + kChord}, std::pair{'A', 100 + kChord + 1}}) {
    edge.press(at, vk, false, true);
    edge.release(at, vk);
  }
  edge.chord_ends();
  EXPECT_TRUE(edge.held(200, 'S')) << "at the window's end";
  EXPECT_FALSE(edge.held(200, 'A')) << "past it";

  // A press stamped inside the window but taken in after the wait returned.
  KeyTimeline late;
  tested_after_wait(late, {{100, 'D', true}, {100, 'D', false}}, 'D');
  late.press(100 + kChord - 1, 'A', false, true);
  late.release(100 + kChord, 'A');
  EXPECT_FALSE(late.held(200, 'A'));
}

TEST(ExactKeys, CtrlAloneEndsNoWaitButIsHeld) {
  KeyTimeline k;
  k.press(0, kVkControl, false, true);
  EXPECT_FALSE(k.take(1));
  EXPECT_TRUE(k.held(1, kVkControl));
  k.press(5, 'Z', true, true);
  EXPECT_TRUE(k.take(6));
  EXPECT_TRUE(k.held(6, kVkControl) && k.held(6, 'Z'));
  k.release(7, kVkControl);
  EXPECT_FALSE(k.held(7, kVkControl)) << "Z still down, Ctrl up";
}

TEST(ExactKeys, CtrlFromTheModifiersWhenItsKeyIsNotReported) {
  KeyTimeline k;
  k.press(0, 'Z', true, true);
  EXPECT_TRUE(k.held(1, kVkControl));
  k.release(2, 'Z');
  EXPECT_FALSE(k.held(2, kVkControl));
}

TEST(ExactKeys, RepeatsAreQueuedLikePresses) {
  KeyTimeline k;
  k.press(0, 'D', false, true);
  k.press(500, 'D', false, true, true);
  k.press(533, 'D', false, true, true);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(k.take(600)) << i;
  EXPECT_FALSE(k.take(600));
}

// A Windows key record tells no repeat from a press: a key already down
// that goes down again is its auto-repeat, a press of its own even within
// the chord window of another key's press (S and D held, D repeating).
TEST(ExactKeys, AKeyDownAgainIsItsRepeat) {
  KeyTimeline k;
  k.press(0, 'D', false, true);
  EXPECT_TRUE(k.take(0));
  k.chord_ends();
  k.press(700, 'S', false, true);
  k.press(705, 'D', false, true);  // D's repeat, 5 ms after S went down
  EXPECT_TRUE(k.take(710));
  EXPECT_TRUE(k.take(710)) << "the repeat ends a wait of its own";
  EXPECT_TRUE(k.held(710, 'D') && k.held(710, 'S'));
}

TEST(ExactKeys, LosingTheKeyboardReleasesEverything) {
  KeyTimeline k;
  k.press(0, 'W', false, true);
  k.press(0, kVkControl, false, true);
  k.release_all();
  EXPECT_FALSE(k.held(1, 'W'));
  EXPECT_FALSE(k.held(1, kVkControl));
}

TEST(KeyTimeline, TheQueueIsBounded) {
  KeyTimeline k;
  for (int i = 0; i < 300; ++i) tap(k, i * 100, 'A');
  EXPECT_EQ(k.queued(), KeyTimeline::kMaxQueued);
  EXPECT_TRUE(k.held(29950, 'A')) << "a press past the bound still counts as held";
}

TEST(KeyTimeline, AFullQueueDropsTheNewestPresses) {
  // The bound as written in docs/terminal.md, counted by the waits that end:
  // 256 presses wait, the oldest first; the 44 after them are dropped.
  for (bool exact : {false, true}) {
    KeyTimeline k;
    for (int i = 0; i < 300; ++i) k.press(i * 1000, 'A' + i % 2, false, exact);
    int taken = 0;
    Ms last = -1;
    while (k.take(400000)) {
      ++taken;
      last = k.taken_at();
    }
    EXPECT_EQ(taken, 256) << (exact ? "exact" : "emulated");
    EXPECT_EQ(last, 255 * 1000) << "the newest are the ones dropped";
  }
}

TEST(KeyTimeline, AFloodOfPressesKeepsItsMemoryBounded) {
  // A paste: presses of every key in a few milliseconds, no wait taking
  // them; then one more, later. What is kept never passes the two bounds,
  // and an untaken press at the front does not keep the others alive.
  KeyTimeline k;
  for (int i = 0; i < 200000; ++i) tap(k, i / 100000, 'A' + i % 26);
  EXPECT_LE(k.stored(), KeyTimeline::kMaxQueued + KeyTimeline::kMaxRecent);
  EXPECT_TRUE(k.held(2, 'Z')) << "the newest presses still count as held";
  tap(k, 1000, 'Q');
  EXPECT_EQ(k.stored(), KeyTimeline::kMaxQueued + 1) << "the old presses' held span is over";
  EXPECT_FALSE(k.held(1000, 'Z'));
  EXPECT_TRUE(k.held(1000, 'Q'));

  // The same flood of exact keys during a wait: the presses kept for the
  // latch are bounded too.
  KeyTimeline exact;
  exact.wait_begins(0);
  for (int i = 0; i < 200000; ++i) {
    exact.press(i / 100000, 'A' + i % 26, false, true);
    exact.release(i / 100000, 'A' + i % 26);
  }
  EXPECT_LE(exact.stored(), 2 * KeyTimeline::kMaxQueued + KeyTimeline::kMaxRecent);
}

TEST(KeyTimeline, KeysTypedAfterALineEndAWaitButHoldNothing) {
  for (bool exact : {false, true}) {
    KeyTimeline k;
    k.queue(0, '0', exact);
    k.queue(5, kVkControl, exact);  // a modifier alone ends no wait
    EXPECT_FALSE(k.held(10, '0')) << "its release, if any, was told while the line was read";
    k.wait_begins(20);
    EXPECT_TRUE(k.take(20));
    EXPECT_FALSE(k.take(20));
    EXPECT_FALSE(k.held(20, '0'));
  }
}

TEST(KeyTimeline, ATypedLineTakesThePressesTypedBeforeIt) {
  KeyTimeline k;
  tap(k, 0, '1');
  tap(k, 100, kVkReturn);
  k.drop_queued();
  k.wait_begins(200);
  EXPECT_FALSE(k.take(200)) << "the next wait waits for a new press";
  tap(k, 300, 'D');
  EXPECT_TRUE(k.take(300));
}

}  // namespace
}  // namespace qw::term
