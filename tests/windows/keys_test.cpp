// The console's key events: which end a wait, Ctrl+C as a key, and the
// presses that stand in for held keys where the asynchronous key state is
// blank (wine in a terminal).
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
    std::array<int, 2> keys;
  } cases[] = {
      {"a digit", down('0', false, '0'), true, false, {'0', 0}},
      {"a letter", down('D', false, 'd'), true, false, {'D', 0}},
      {"Ctrl+Z", down('Z', true, 0x1A), true, false, {'Z', kVkControl}},
      {"Ctrl+S", down('S', true, 0x13), true, false, {'S', kVkControl}},
      {"Ctrl alone", down(kVkControl, true), false, false, {kVkControl, kVkControl}},
      {"left Ctrl", down(0xA2, true), false, false, {0xA2, kVkControl}},
      {"Shift alone", down(0x10), false, false, {0x10, 0}},
      {"Alt alone", down(0x12), false, false, {0x12, 0}},
      {"Caps Lock", down(0x14), false, false, {0x14, 0}},
      {"the Windows key", down(0x5B), false, false, {0x5B, 0}},
      {"an arrow key", down(0x25), true, false, {0x25, 0}},
      {"Enter", down(0x0D, false, '\r'), true, false, {0x0D, 0}},
      {"a key going up", up('D'), false, false, {'D', 0}},
      {"Ctrl+C", down('C', true, 0x03), true, true, {'C', kVkControl}},
      {"Ctrl+C without its character", down('C', true), true, true, {'C', kVkControl}},
      {"C alone", down('C', false, 'c'), true, false, {'C', 0}},
      {"Ctrl+C going up", {false, 'C', true, 0x03}, false, false, {'C', kVkControl}},
      {"no key at all", down(0), false, false, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ends_wait(c.e), c.ends_wait) << c.name;
    EXPECT_EQ(is_ctrl_c(c.e), c.ctrl_c) << c.name;
    EXPECT_EQ(keys_of(c.e), c.keys) << c.name;
  }
}

TEST(PressesTest, AWaitConsumesThePressesInOrder) {
  Presses p(false);
  EXPECT_FALSE(p.take());
  p.arrived(down('D'), 0);
  p.arrived(down('S'), 500);
  EXPECT_EQ(p.waiting(), 2u);
  EXPECT_TRUE(p.take());
  EXPECT_TRUE(p.take());
  EXPECT_FALSE(p.take());
  // Without the stand-in, only the key state says what is held.
  p.arrived(down('D'), 1000);
  EXPECT_FALSE(p.latched('D', 1000));
}

TEST(PressesTest, ThePressThatEndsAWaitIsHeldForItsTestsOnly) {
  Presses p(true);
  p.arrived(down('D'), 1000);
  ASSERT_TRUE(p.take());
  EXPECT_TRUE(p.latched('D', 1001));
  EXPECT_FALSE(p.latched('S', 1001));
  EXPECT_FALSE(p.latched(kVkControl, 1001));
  EXPECT_TRUE(p.latched('D', 1000 + Presses::kLatchMs - 1));
  EXPECT_FALSE(p.latched('D', 1000 + Presses::kLatchMs)) << "a tap acts once";
  // The next wait releases it at once.
  p.arrived(down('D'), 1100);
  ASSERT_TRUE(p.take());
  EXPECT_FALSE(p.take());
  EXPECT_FALSE(p.latched('D', 1101));
}

TEST(PressesTest, AKeyTypedAheadEndsTheNextWaitButIsNotHeld) {
  Presses p(true);
  p.arrived(down('D'), 1000);  // during a three-second countdown
  EXPECT_TRUE(p.latched('D', 1010));
  ASSERT_TRUE(p.take());  // the wait after the countdown
  EXPECT_FALSE(p.latched('D', 3000));
}

TEST(PressesTest, KeysPressedTogetherAreHeldTogether) {
  Presses p(true);
  p.arrived(down('D'), 1000);
  p.arrived(down('S'), 1000 + Presses::kChordMs);
  p.arrived(down('A'), 1000 + Presses::kChordMs + 1);
  ASSERT_TRUE(p.take());
  EXPECT_TRUE(p.latched('D', 1050));
  EXPECT_TRUE(p.latched('S', 1050));
  EXPECT_FALSE(p.latched('A', 1050)) << "too late to count as the same chord";
  EXPECT_EQ(p.waiting(), 1u) << "S was part of D's press; A ends a wait of its own";
  EXPECT_EQ(p.taken_at(), 1000) << "the chord window is timed from its first press";
}

TEST(PressesTest, AChordKeyAfterTheWaitTookTheFirstEndsNoLaterWait) {
  // The wait took D and reads the input for the rest of the chord window.
  Presses p(false);
  p.arrived(down('D'), 1000);
  ASSERT_TRUE(p.take());
  p.arrived(down('S'), 1003);
  p.chord_ends();  // the wait returns
  EXPECT_FALSE(p.take()) << "S went down with D";
  p.arrived(down('A'), 1010);  // after the wait: a press however soon
  EXPECT_TRUE(p.take());
}

TEST(PressesTest, ACtrlChordHoldsCtrlAndItsLetter) {
  Presses p(true);
  p.arrived(down('Z', true), 0);
  ASSERT_TRUE(p.take());
  EXPECT_TRUE(p.latched(kVkControl, 10));
  EXPECT_TRUE(p.latched('Z', 10));
}

TEST(PressesTest, APressDuringTimedWorkIsHeldRightAway) {
  // The typewriter tests Ctrl+Z after every byte without waiting for a key.
  Presses p(true);
  p.arrived(down('Z', true), 5000);
  EXPECT_TRUE(p.latched('Z', 5030));
  EXPECT_FALSE(p.latched('Z', 5000 + Presses::kLatchMs));
  EXPECT_EQ(p.waiting(), 1u) << "and it still ends the next wait";
}

TEST(PressesTest, AFullBufferDropsTheOldestPresses) {
  Presses p(true);
  const std::size_t extra = 10;
  for (std::size_t i = 0; i < Presses::kMaxWaiting + extra; ++i)
    p.arrived(down('A' + static_cast<int>(i % 26)), static_cast<long long>(i) * 1000);
  EXPECT_EQ(p.waiting(), Presses::kMaxWaiting);
  ASSERT_TRUE(p.take());
  const long long first = static_cast<long long>(extra) * 1000;
  EXPECT_TRUE(p.latched('A' + static_cast<int>(extra % 26), first + 1)) << "the oldest kept is the first taken";
}

}  // namespace
}  // namespace qw::win
