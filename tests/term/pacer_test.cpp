// The pace of sleeps against fixed deadlines, on a virtual clock: what a
// series of sleeps adds up to when each wake-up comes late, and what a
// stall does to the frames after it.
#include "platform/term/pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace qw::term {
namespace {

// A series of `n` sleeps of `ms`, each asked for `draw` ms after the last
// one ended and ending `late(k)` ms after its deadline; returns the times
// the sleeps ended.
template <class Late>
std::vector<Ms> series(Pacer& p, Ms& clock, int n, Ms ms, Ms draw, Late late) {
  std::vector<Ms> woke;
  for (int k = 0; k < n; ++k) {
    clock += draw;
    Ms until = p.deadline(clock, ms);
    EXPECT_GT(until, clock) << "sleep " << k << " would end before it began";
    clock = until + late(k);
    woke.push_back(clock);
  }
  return woke;
}

TEST(Pacer, LateWakeUpsDoNotAddUpOverASeries) {
  struct Case {
    Ms ms, draw;
    int n;
  } cases[] = {{30, 0, 600}, {100, 1, 113}, {30, 2, 1000}};
  for (const Case& c : cases) {
    Pacer p;
    Ms clock = 5000;
    // Each wake-up 0 to 6 ms late: a loaded machine.
    std::vector<Ms> woke = series(p, clock, c.n, c.ms, c.draw, [](int k) { return static_cast<Ms>(k % 7); });
    Ms span = woke.back() - 5000;
    // The last wake-up's own lateness and the first draw are all that is
    // left of them: not n times the lateness.
    EXPECT_LE(span, c.n * c.ms + c.draw + 6) << c.ms << " ms x " << c.n;
    EXPECT_GE(span, c.n * c.ms) << c.ms << " ms x " << c.n;
  }
}

TEST(Pacer, AStallStartsThePaceAnewWithoutHurriedFrames) {
  Pacer p;
  Ms clock = 0;
  series(p, clock, 10, 100, 0, [](int) { return 0; });
  EXPECT_EQ(clock, 1000);
  // The game was stopped for a second and a half after the tenth frame.
  clock += 1500;
  std::vector<Ms> woke = series(p, clock, 5, 100, 0, [](int) { return 0; });
  EXPECT_EQ(woke, (std::vector<Ms>{2600, 2700, 2800, 2900, 3000})) << "a full period after the stall, then the pace";
  // Late by most of a period: the next deadline still lies ahead, a period
  // after the one missed.
  clock += 95;
  EXPECT_EQ(p.deadline(clock, 100), 3100);
  // Late by exactly a period or more: from now.
  clock = 3100 + 100;
  EXPECT_EQ(p.deadline(clock, 100), 3300);
  clock = 3300 + 250;
  EXPECT_EQ(p.deadline(clock, 100), 3650);
}

TEST(Pacer, ARestartAZeroSleepAndAClockBehindTheDeadline) {
  Pacer p;
  EXPECT_EQ(p.deadline(1000, 30), 1030);
  EXPECT_EQ(p.deadline(1040, 30), 1060);
  p.restart();  // a key wait in between
  EXPECT_EQ(p.deadline(1045, 30), 1075) << "after a restart the period counts from now";
  EXPECT_EQ(p.deadline(1080, 0), 1080) << "no sleep is no deadline";
  EXPECT_EQ(p.deadline(1080, 30), 1110) << "and starts the pace anew";
  // Asked for before the previous deadline (a sleep cut short): the next
  // deadline follows that one; time never runs backwards.
  EXPECT_EQ(p.deadline(1100, 30), 1140);
  EXPECT_EQ(p.deadline(1100, 30), 1170);
}

}  // namespace
}  // namespace qw::term
