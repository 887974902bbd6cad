// The console's key events: which end a wait, Ctrl+C as a key, and how they
// feed the key timeline, on Windows and where the asynchronous key state is
// blank and presses stand in for held keys (wine in a terminal).
#include "platform/windows/keys.h"

#include <array>
#include <gtest/gtest.h>

#include "platform/console.h"

namespace qw::win {
namespace {

KeyEvent down(int vk, bool ctrl = false, unsigned ch = 0) { return {true, vk, ctrl, ch}; }
KeyEvent up(int vk) { return {false, vk, false, 0}; }

TEST(KeyEventTest, WhatEndsAWaitAndWhatItHolds) {
  struct Case {
    const char* name;
    KeyEvent e;
    bool ends_wait, ctrl_c;
  } cases[] = {
      {"a digit", down('0', false, '0'), true, false},
      {"a letter", down('D', false, 'd'), true, false},
      {"Ctrl+Z", down('Z', true, 0x1A), true, false},
      {"Ctrl+S", down('S', true, 0x13), true, false},
      {"Ctrl alone", down(kVkControl, true), false, false},
      {"left Ctrl", down(0xA2, true), false, false},
      {"Shift alone", down(0x10), false, false},
      {"Alt alone", down(0x12), false, false},
      {"Caps Lock", down(0x14), false, false},
      {"the Windows key", down(0x5B), false, false},
      {"an arrow key", down(0x25), true, false},
      {"Enter", down(0x0D, false, '\r'), true, false},
      {"a key going up", up('D'), false, false},
      {"Ctrl+C", down('C', true, 0x03), true, true},
      {"Ctrl+C without its character", down('C', true), true, true},
      {"C alone", down('C', false, 'c'), true, false},
      {"Ctrl+C going up", {false, 'C', true, 0x03}, false, false},
      {"no key at all", down(0), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ends_wait(c.e), c.ends_wait) << c.name;
    EXPECT_EQ(is_ctrl_c(c.e), c.ctrl_c) << c.name;
  }
}

// The console's wait for a key on the timeline at t: takes the oldest press;
// the chord window after it has passed when the wait returns.
bool wait_at(term::KeyTimeline& k, long long t) {
  k.wait_begins(t);
  if (!k.take(t)) return false;
  k.chord_ends();
  return true;
}

TEST(FeedTest, OnWindowsPressesWaitInOrderAndTheKeyStateSaysWhatIsHeld) {
  term::KeyTimeline k;
  feed(k, down('D'), 1, 0, false);
  feed(k, up('D'), 1, 50, false);
  feed(k, down('S'), 1, 500, false);
  EXPECT_EQ(k.queued(), 2u);
  EXPECT_FALSE(k.held(60, 'D')) << "let go";
  ASSERT_TRUE(wait_at(k, 1000));
  ASSERT_TRUE(wait_at(k, 1000));
  EXPECT_FALSE(wait_at(k, 1000));
  feed(k, down(kVkShift), 1, 1100, false);
  feed(k, down(0x14), 1, 1100, false);  // Caps Lock
  EXPECT_EQ(k.queued(), 0u) << "a modifier alone ends no wait";
}

TEST(FeedTest, KeysPressedTogetherAreOnePressOnWindowsAndUnderWine) {
  for (bool emulated : {false, true}) {
    term::KeyTimeline k;
    k.wait_begins(1000);
    feed(k, down('D'), 1, 1000, emulated);
    feed(k, down('S'), 1, 1000 + qw::kChordMs, emulated);
    feed(k, down('A'), 1, 1000 + 3 * qw::kChordMs, emulated);
    EXPECT_EQ(k.queued(), 2u) << emulated << ": S went down with D, A ends a wait of its own";
    ASSERT_TRUE(k.take(1050)) << emulated;
    EXPECT_EQ(k.taken_at(), 1000) << emulated << ": the chord window is timed from its first press";
    if (emulated) {
      EXPECT_TRUE(k.held(1050, 'D'));
      EXPECT_TRUE(k.held(1050, 'S'));
    }
  }
}

TEST(FeedTest, UnderWineAPressStandsInForAHeldKey) {
  term::KeyTimeline k;
  k.wait_begins(1000);  // a wait, and the key comes
  feed(k, down('Z', true, 0x1A), 1, 1000, true);
  feed(k, up('Z'), 1, 1001, true);  // wine tells the key-up at once: no release for a held key
  ASSERT_TRUE(k.take(1001));
  k.chord_ends();
  EXPECT_TRUE(k.held(1010, 'Z'));
  EXPECT_TRUE(k.held(1010, kVkControl)) << "a Ctrl chord holds Ctrl and its letter";
  EXPECT_FALSE(k.held(1010, 'S'));
  // The next wait lets it go, and a key typed ahead of a wait ends it but
  // is not held for its tests.
  feed(k, down('D'), 1, 1100, true);
  ASSERT_TRUE(wait_at(k, 3000));
  EXPECT_FALSE(k.held(3001, 'D'));
  EXPECT_FALSE(k.held(3001, 'Z'));
  // During timed work a press is held at once, for a short span only.
  feed(k, down('W'), 1, 5000, true);
  EXPECT_TRUE(k.held(5030, 'W'));
  EXPECT_FALSE(k.held(5000 + term::KeyTimeline::kHeldMs, 'W'));
}

TEST(FeedTest, EachRepeatIsAPressAndAFloodStaysBounded) {
  // A key held down repeats (wRepeatCount), and a paste or a stuck key
  // floods the input within a few milliseconds: every press is O(1) and
  // the timeline keeps at most its bound, on Windows and under wine. A full
  // queue takes no more, as a full console input buffer: the presses that
  // came first are the ones the waits take.
  for (bool emulated : {false, true}) {
    term::KeyTimeline k;
    feed(k, down('D'), 3, 0, emulated);
    EXPECT_EQ(k.queued(), 3u) << emulated;
    feed(k, down('D'), 65535, 1, emulated);
    EXPECT_EQ(k.queued(), term::KeyTimeline::kMaxQueued) << emulated;
    for (int i = 0; i < 20000; ++i) feed(k, down('A' + i % 26), 1, 2 + i / 100, emulated);
    EXPECT_EQ(k.queued(), term::KeyTimeline::kMaxQueued) << emulated;
    EXPECT_LE(k.stored(), term::KeyTimeline::kMaxQueued + term::KeyTimeline::kMaxRecent) << emulated;
    ASSERT_TRUE(k.take(300)) << emulated;
    EXPECT_EQ(k.taken_at(), 0) << emulated << ": the oldest press is kept, the newest dropped";
  }
}

}  // namespace
}  // namespace qw::win
