// Reading what the scripted console wrote, screen by screen: a screen as
// runs of one attribute each, for comparing whole screens, and which screens
// show a text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted/scripted.h"

namespace qw::testing {

// A screen as runs of one attribute each, readable for equality checks that
// print well when they fail: "[13]text[7]text".
using Runs = std::vector<Piece>;
std::string show(const Runs& runs);
std::string show(const Screen& screen);

// Index of the first screen at or after `from` that shows `needle`; -1 when none.
int screen_with(const Script& s, std::string_view needle, int from = 0);
// How many of the screens so far show `needle`.
int screens_with(const Script& s, std::string_view needle);

// A scripted console that notes what the screen shows whenever the game
// waits: at each wait for a key and each sleep, the text since the last
// clear. For checking that a line is up while its wait runs, not after.
class WaitLog : public Script {
 public:
  struct Wait {
    bool key;     // a wait for a key; false: a sleep
    long ms;      // the sleep's length
    std::string shown;
  };
  std::vector<Wait> waits_seen;

  void wait_key() override {
    waits_seen.push_back({true, 0, text()});
    Script::wait_key();
  }
  void sleep_ms(long ms) override {
    waits_seen.push_back({false, ms, text()});
    Script::sleep_ms(ms);
  }
};

}  // namespace qw::testing
